# No frames while nobody can see them, under Wine, by the processor time that
# Linux counts for the Wine process of each program (/proc/PID/stat): the
# preview in corvane-host (the shipped Corvane.scr): the host window hidden,
# then minimised: the preview's processor time stops growing (nothing within
# the clock's grain); shown again each time: it grows again (frames again:
# this Wine does not draw a child window of another process, so the preview's
# picture cannot be read from the screen); closing it while paused ends it
# with exit code 0.
# The display's power: Wine never sends its reports, and how the program turns
# them into a pause is proven in process (the Windows backend's unit test and
# the pause on the headless backend). Here the shipped saver and preview show
# that they listen for the real ones: each has the hidden report window, named
# after the setting the system agreed to report; the saver draws meanwhile
# and a key press ends it with exit code 0.
# Prints the processor time per minute, running and paused, of every case.
# With --measure SECONDS it measures a 1280 x 800 preview for that long in
# each state, twice, then how soon it draws again once its host is shown
# (eight times after hiding, eight after minimising, beside the same wait
# while it runs), and prints only the figures.
# The saver covers the display and takes the keyboard: runs alone.
# Usage: test_pause.py CORVANE_SCR HOST_EXE PROBE_EXE [--measure SECONDS]
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "soak"))

import corvane_e2e as e2e  # noqa: E402
from process_watch import linux_pid_of  # noqa: E402

WINDOW = 2.0  # seconds of each measurement in the test
SETTLE = 0.4  # seconds for a frame in flight to end after a change
SCREEN = (1280, 800)
SAVER_REGION = (440, 200, 840, 600)
# The hidden window that receives the system's display power reports, and
# the reports Wine agrees to send (it accepts the first the program asks for).
REPORT_WINDOW = "TDisplayPowerWindow"
REPORT_SOURCE = "console display state"


def await_true(check, timeout=15.0):
    deadline = time.monotonic() + timeout
    while not check():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class CpuClock:
    """Processor time (user + system) of the Wine process running a program copy."""

    def __init__(self, exe_path):
        self.linux_pid = None
        await_true(lambda: self._find(exe_path))
        if self.linux_pid is None:
            raise RuntimeError("no Linux process runs %s" % exe_path)

    def _find(self, exe_path):
        self.linux_pid = linux_pid_of(exe_path)
        return self.linux_pid is not None

    def seconds(self):
        with open("/proc/%d/stat" % self.linux_pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / float(os.sysconf("SC_CLK_TCK"))

    def over(self, seconds):
        """Processor seconds used in the next `seconds` of wall time, and that time."""
        c0, t0 = self.seconds(), time.monotonic()
        time.sleep(seconds)
        c1, t1 = self.seconds(), time.monotonic()
        return c1 - c0, t1 - t0


def per_minute(used, wall):
    return used * 60.0 / wall


class Figures:
    def __init__(self):
        self.lines = []

    def add(self, what, used, wall):
        self.lines.append("%-58s %6.2f s per minute (%4.1f %% of one core)" %
                          (what, per_minute(used, wall), 100.0 * used / wall))


def judge(problems, figures, what, running, paused):
    """Paused: the processor time stops growing next to running."""
    figures.add(what + ", running", *running)
    figures.add(what + ", paused", *paused)
    run_rate = running[0] / running[1]
    if run_rate < 0.02:
        problems.append("%s: hardly any processor time while running (%.3f s in %.1f s)" % ((what,) + running))
    # Unseen, nothing runs: no more than the clock's grain (one tick in the
    # window), and under a hundredth of the running rate.
    hz = os.sysconf("SC_CLK_TCK")
    if round(paused[0] * hz) > max(1, running[0] * hz * paused[1] / running[1] / 100):
        problems.append("%s: processor time grows while paused: %.3f s in %.1f s (running %.3f s in %.1f s)"
                        % ((what,) + paused + running))


def judge_resumed(problems, clock, window, running, what):
    """Resumed: after a moment to settle, the processor time grows again at a
    good part of its running rate."""
    time.sleep(SETTLE)
    again = clock.over(window)
    if again[0] / again[1] < running[0] / running[1] / 4:
        problems.append("%s: no frames (processor time %.3f s in %.1f s, before %.3f s in %.1f s)"
                        % ((what,) + again + running))


def until_next_tick(clock, action=None, timeout=5.0):
    """Seconds from just before `action` (when given) until the process has
    used one clock tick of processor time more than it had then; None when it
    has not within `timeout`."""
    base = clock.seconds()
    start = time.monotonic()
    if action:
        action()
    while time.monotonic() - start < timeout:
        if clock.seconds() > base:
            return time.monotonic() - start
        time.sleep(0.001)
    return None


def resume_times(scr, host_exe, figures, outer, cycles=8):
    """How soon the preview draws again once its host comes back: the time
    from asking the host to show itself again (after hiding or minimising it)
    to the preview's next clock tick of processor time, `cycles` times each;
    beside it, in the same run, the same wait from any moment while it runs
    (what the clock's grain and the frames' pace alone give), and how long the
    host takes to answer that it is shown. The difference between the first
    two is the time the preview takes to wake and arm its timer, plus the
    timer's one interval before the first frame."""
    problems = []
    copy = e2e.SaverCopy(scr)
    host = e2e.Host(host_exe, copy.exe, outer)
    try:
        if host.preview() is None:
            return ["resume: no visible preview"]
        clock = CpuClock(copy.exe)
        for command in ("hide", "minimise"):
            resumed, running, answered = [], [], []

            def show():
                start = time.monotonic()
                host.one("show")
                answered.append(time.monotonic() - start)

            for _ in range(cycles):
                time.sleep(SETTLE)
                running.append(until_next_tick(clock))
                host.one(command)
                time.sleep(SETTLE)
                resumed.append(until_next_tick(clock, show))
            if None in resumed or None in running:
                problems.append("resume after %s: no processor time within 5 s (%r, running %r)"
                                % (command, resumed, running))
                continue
            figures.lines.append("preview %dx%d, shown again after %-9s next tick in %s ms (median %.0f); "
                                 "running: %s ms (median %.0f); the host's answer to show: median %.0f ms"
                                 % (outer[2], outer[3], command + ":", milliseconds(resumed),
                                    statistics.median(resumed) * 1000, milliseconds(running),
                                    statistics.median(running) * 1000, statistics.median(answered) * 1000))
    finally:
        host.close()
        copy.remove()
    return problems


def milliseconds(seconds):
    return " ".join("%.0f" % (s * 1000) for s in sorted(seconds))


def changing(region, work, samples=3, gap=0.3):
    """Whether the picture in the region changes over a few screenshots."""
    seen = set()
    for _ in range(samples):
        seen.add(e2e.screen_signature(region, work))
        time.sleep(gap)
    return len(seen) > 1


def host_hidden_or_minimised(scr, host_exe, probe_exe, work, figures, window=WINDOW, outer=(100, 100, 640, 480),
                             commands=("hide", "minimise")):
    """The shipped preview, listening for the display's power, paused by its
    host window hidden and minimised (`commands`, in turn, each undone after)."""
    problems = []
    copy = e2e.SaverCopy(scr)
    host = e2e.Host(host_exe, copy.exe, outer)
    probe = e2e.Probe(probe_exe)
    try:
        shown = host.preview()
        if shown is None:
            return ["host: no visible preview"]
        problems += listens_for_display_power(probe, host.pid, "preview")
        clock = CpuClock(copy.exe)
        expectations = {"hide": "state hidden normal", "minimise": "state visible iconic"}
        for command, expected in ((c, expectations[c]) for c in commands):
            running = clock.over(window)
            state = host.one(command)
            if state != expected:
                problems.append("host %s: %r, expected %r" % (command, state, expected))
            time.sleep(SETTLE)
            paused = clock.over(window)
            judge(problems, figures, "preview %dx%d, host %s" % (outer[2], outer[3],
                                                                 "hidden" if command == "hide" else "minimised"),
                  running, paused)
            if host.wait(0) is not None:
                problems.append("host %s: the preview ended" % command)
                return problems
            state = host.one("show")
            if state != "state visible normal":
                problems.append("host show: %r" % state)
            judge_resumed(problems, clock, window, running, "host shown again after %s" % command)
        # Closing is unaffected by the pause.
        host.one("minimise")
        time.sleep(SETTLE)
        # Closing is unaffected by the pause.
        trouble = host.close_preview("closing while the host is minimised")
        if trouble:
            problems.append(trouble)
        elif host.one("show") != "state visible normal":
            problems.append("host show after closing: not restored")
    finally:
        probe.close()
        host.close()
        copy.remove()
    return problems


def listens_for_display_power(probe, pid, what):
    """Problems unless the process has its report window, registered for the reports."""
    found = [w for w in probe.message_windows(pid) if w.cls == REPORT_WINDOW]
    if len(found) != 1:
        return ["%s: %d display power report windows, expected 1" % (what, len(found))]
    if found[0].text != REPORT_SOURCE:
        return ["%s: the report window receives %r, expected %r" % (what, found[0].text, REPORT_SOURCE)]
    return []


def saver_listens(scr, probe_exe, work):
    """The shipped saver listens for the display's power, draws, and ends on a key."""
    problems = []
    with e2e.copy_and_probe(scr, probe_exe) as (copy, probe):
        e2e_run(["xdotool", "mousemove", "640", "400"], work)
        pid = probe.start(copy.exe, "/s")
        if probe.await_window(pid, "TForm1") is None:
            return ["saver: no window; windows %r" % probe.windows(pid)]
        problems += listens_for_display_power(probe, pid, "saver")
        if not await_true(lambda: changing(SAVER_REGION, work, 2), 20):
            problems.append("saver: the picture does not change")
        e2e_run(["xdotool", "key", "a"], work)
        code = probe.wait(pid)
        if code != 0:
            problems.append("saver: key press: exit code %r" % code)
    return problems


def e2e_run(argv, work):
    code, _ = e2e.run_captured(argv, work)
    if code != 0:
        raise RuntimeError("%r failed" % (argv,))


def main():
    args = sys.argv[1:]
    measure = None
    if "--measure" in args:
        at = args.index("--measure")
        measure = float(args[at + 1])
        del args[at:at + 2]
    scr, host_exe, probe_exe = args[:3]
    work = tempfile.mkdtemp(prefix="corvane-pause-")
    figures = Figures()
    problems = []
    try:
        if measure:
            problems += host_hidden_or_minimised(scr, host_exe, probe_exe, work, figures, measure, (0, 0) + SCREEN,
                                                 ("hide", "minimise", "hide", "minimise"))
            problems += resume_times(scr, host_exe, figures, (0, 0) + SCREEN)
        else:
            problems += host_hidden_or_minimised(scr, host_exe, probe_exe, work, figures)
            problems += saver_listens(scr, probe_exe, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for line in figures.lines:
        print(line)
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
