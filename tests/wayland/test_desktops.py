# corvane-wayland's idle watch as the README starts it, on headless KWin 5.27
# (KDE Plasma), GNOME Shell 43 and sway 1.7 (1.10 in the Debian 13 stage,
# sway alone): the saver appears by itself on
# every output after the idle time, the same frame word for word, input ends
# it and it comes back at the next idle time; an idle inhibition keeps it
# away and it comes once that is lifted (KWin, sway: a window's Wayland
# inhibitor; GNOME: the session manager's, held by a stand-in of gnome-session);
# waiting, the watch never wakes. On KWin a window that takes
# the keyboard ends the saver (no key goes unseen behind it); on GNOME (no
# layer shell) the saver is a fullscreen window on each of two monitors, with
# no cursor over it (GNOME Shell's picture with the cursor drawn in, seen to
# show one over a plain window), and
# --background says in one line that it needs a layer shell. On
# both, --window has a title bar above its frame (libdecor's on GNOME, and on
# KWin, whose bench has no decoration theme and answers xdg-decoration so).
# Usage: test_desktops.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER FAKE_INPUT IDLE_INHIBITOR
import os
import re
import shlex
import signal
import subprocess
import sys
import time

import desktops
import waysession as ws
from waysession import xs

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
SESSION_MANAGER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "session_manager.py")
PLAIN_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plain_window.py")
IDLE = 5  # seconds, for the README's 300
WINDOW = (960, 600)  # --window's own size
APPEAR_TIMEOUT = IDLE + 20


def readme_line(pattern):
    """The README's line (in a code block) that matches `pattern`, with the
    idle time the tests use and the pattern kept from turning (a frame without
    rotation is named at once from a few pixels)."""
    with open(README) as f:
        for line in f:
            if re.fullmatch(pattern, line.strip()):
                return line.strip().replace("--idle 300", "--idle %d --no-rotation" % IDLE)
    raise SystemExit("the README has no line like %r" % pattern)


def program_argv(line, exe):
    """The line's words, the program found where the build put it (as once installed, on PATH)."""
    words = shlex.split(line)
    return [exe if w == "corvane-wayland" else w for w in words]


def idle_watch_from_autostart(desk, exe, home):
    """Runs the README's GNOME and KDE Plasma line, then the entry it wrote,
    as the session would. (Program, None) or (None, what is wrong)."""
    line = readme_line(r"corvane-wayland --install-autostart --idle 300")
    code, out, err = xs.run(ws.as_user(program_argv(line, exe)), desk.env(HOME=home), timeout=20)
    entry = os.path.join(home, ".config", "autostart", "corvane-wayland.desktop")
    if code != 0 or not os.path.exists(entry):
        return None, "%r: exit %s, %r" % (line, code, (out + err).strip()[:200])
    with open(entry) as f:
        execs = [l[len("Exec="):] for l in f.read().splitlines() if l.startswith("Exec=")]
    argv = shlex.split(execs[0]) if execs else []
    if not argv or argv[0] != os.path.realpath(exe):
        return None, "the autostart entry runs %r" % execs
    return xs.Program(ws.as_user(argv), desk.env(HOME=home)), None


def check_cycle(desk, program, frames, started, cycles=2):
    """The saver appears after the idle time (counted from `started`) on every
    output, exact and the same frame; a key ends it (the desktop is seen
    again, the watch runs on); and again at the next idle time."""
    names = list(desk.outputs)
    for cycle in range(cycles):
        what = "idle time %d" % (cycle + 1)
        if not desk.wait_drawn(names, APPEAR_TIMEOUT):
            return ["%s: no saver on %s within %d s (program %s)" % (what, ", ".join(names), APPEAR_TIMEOUT,
                                                                    program.proc.poll())]
        seen = time.monotonic()
        if seen - started < IDLE - 0.5:
            return ["%s: the saver came after %.1f s, before the idle time" % (what, seen - started)]
        desk.nudge()  # the pointer enters the saver, which hides it
        problem = ws.same_frame_everywhere(desk, program, frames, "off", names,
                                           newest=lambda: int((time.monotonic() - seen + 1.5) / xs.FRAME_PERIOD) + 2)
        if problem:
            return ["%s: %s" % (what, problem)]
        desk.key()
        # Gone well before the next idle time could bring it back.
        if not desk.wait_desktop(names, IDLE - 1):
            return ["%s: a key did not end the saver" % what]
        started = time.monotonic()
        if not xs.alive(program.pid):
            return ["%s: the idle watch ended with the saver" % what]
    return []


def check_no_wakeups(desk, exe):
    """Waiting for its idle time, the watch sleeps: no context switch in 5 s."""
    program = xs.Program(ws.as_user([exe, "--idle", "600"]), desk.env())
    def switches():
        with open("/proc/%d/status" % program.pid) as f:
            return sum(int(l.split()[1]) for l in f if "ctxt_switches" in l)
    with ws.running(program):
        ws.settle(program.pid, 1.5)
        before = switches()
        time.sleep(5)
        woke = switches() - before
        problems = ws.terminated_cleanly(program, "the idle watch, SIGTERM")
    return problems + ([] if woke == 0 else ["waiting, the idle watch woke %d times in 5 s" % woke])


def check_inhibitor(desk, exe, inhibitor, home):
    """While `inhibitor` (a command that says "inhibiting" once it holds an
    idle inhibition, and lifts it on SIGTERM) runs, the saver stays away; once
    it is gone the saver comes."""
    holder = subprocess.Popen(ws.as_user(inhibitor), env=desk.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    try:
        if holder.stdout.readline().strip() != "inhibiting":
            return ["the idle inhibitor did not start: %s" % holder.stderr.read()[:300]]
        with ws.running(xs.Program(ws.as_user([exe, "--idle", str(IDLE)]), desk.env(HOME=home))) as program:
            time.sleep(2 * IDLE + 2)
            if desk.wait_drawn(list(desk.outputs), 0):
                return ["the saver came while idling was inhibited"]
            xs.end_process(holder)
            if not desk.wait_drawn(list(desk.outputs), APPEAR_TIMEOUT):
                return ["no saver within %d s once the inhibition was lifted" % APPEAR_TIMEOUT]
            return ws.terminated_cleanly(program, "the idle watch, SIGTERM")
    finally:
        xs.end_process(holder)


def check_window_decorated(desk, exe, frames):
    """--window shows the engine's frame word for word at its own size under
    a title bar (the compositor's through xdg-decoration, or libdecor's where
    it draws none), and SIGTERM ends it with 0."""
    with ws.running(xs.Program(ws.as_user([exe, "--window"]), desk.env())) as program:
        ws.settle(program.pid, 2.0)
        found = ws.window_frame(program, lambda: {name: desk.screenshot(name) for name in desk.outputs},
                                frames, WINDOW)
        if not found:
            return ["--window: no frame 1..%d of %dx%d shows word for word on %s (program %s)"
                    % (xs.newest_frame(program.pid), WINDOW[0], WINDOW[1], ", ".join(desk.outputs),
                       program.proc.poll())]
        name, shot, x, y, _ = found
        problem = ws.title_bar_problem(shot, x, y, WINDOW[0], desk.baseline[name])
        return (["--window on %s: %s" % (name, problem)] if problem else []) + \
            ws.terminated_cleanly(program, "--window, SIGTERM")


def idle_watch_checks(desk, exe, frames, inhibitor=None):
    problems = []
    home = desk.home
    # Idle time counts from the last input (GNOME's since the bench's own set-up).
    desk.move(1, 1)
    started = time.monotonic()
    program, problem = idle_watch_from_autostart(desk, exe, home)
    if problem:
        return [problem]
    with ws.running(program):
        problems += check_cycle(desk, program, frames, started)
        problems += ws.terminated_cleanly(program, "the idle watch, SIGTERM")
    problems += check_no_wakeups(desk, exe)
    return problems + (check_inhibitor(desk, exe, inhibitor, home) if inhibitor else [])


def check_kwin(program_exe, frames, holder, fake_input, inhibitor):
    desk = desktops.KWin(fake_input=fake_input)
    try:
        problems = idle_watch_checks(desk, program_exe, frames, [inhibitor])
        problems += check_window_decorated(desk, program_exe, frames)
        # A window opened over the saver takes the keyboard: the saver ends.
        with ws.running(xs.Program(ws.as_user([program_exe]), desk.env())) as saver:
            if not desk.wait_drawn(list(desk.outputs), 20):
                return problems + ["the saver did not draw"]
            window = subprocess.Popen(ws.as_user([program_exe, "--window"]), env=desk.env(),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                problems += xs.ended_cleanly(saver, ws.END_TIMEOUT + 2, "a window took the keyboard from the saver")
            finally:
                xs.end_process(window)
        return problems
    finally:
        desk.stop()


def cursor_pixels(desk):
    """How many pixels GNOME Shell's picture of every monitor with the cursor
    drawn in has that the same picture without it lacks."""
    drawn, bare = desk.whole(True), desk.whole(False)
    if drawn[:2] != bare[:2]:
        raise RuntimeError("pictures of %dx%d and %dx%d" % (drawn[:2] + bare[:2]))
    a, b = drawn[2], bare[2]
    return sum(a[i:i + 3] != b[i:i + 3] for i in range(0, len(a), 3))


def check_cursor_hidden(desk, program_exe):
    """The pointer over the saver's fullscreen windows shows no cursor: GNOME
    Shell's picture with the cursor drawn in is the picture without it (the
    saver stopped, so that both see one frame). The same pictures over a plain
    window on each monitor differ: the call does draw a cursor."""
    problems = []
    names = list(desk.outputs)
    plain = subprocess.Popen(ws.as_user([sys.executable, PLAIN_WINDOW]), env=desk.env(), stdout=subprocess.PIPE,
                             stderr=desk.log, text=True)
    try:
        if plain.stdout.readline().strip() != "shown" or not desk.wait_drawn(names, 20):
            return ["the plain windows did not show (%s)" % plain.poll()]
        desk.nudge()
        if cursor_pixels(desk) == 0:
            problems.append("over a plain window, the picture with the cursor drawn in shows none: "
                            "this check cannot see a cursor")
    finally:
        xs.end_process(plain)
    if not desk.wait_desktop(names, 10):
        return problems + ["the plain windows stayed after SIGTERM"]
    with ws.running(xs.Program(ws.as_user([program_exe, "--no-rotation"]), desk.env())) as saver:
        if not desk.wait_drawn(names, 20):
            return problems + ["the saver did not draw"]
        desk.nudge()  # the pointer enters the saver, which hides it
        with ws.held(saver.pid):
            shown = cursor_pixels(desk)
        if shown:
            problems.append("over the saver, the picture with the cursor drawn in differs in %d pixels: "
                            "a cursor shows" % shown)
        problems += ws.terminated_cleanly(saver, "the saver after the cursor pictures, SIGTERM")
    return problems


def check_gnome(program_exe, frames, holder, fake_input, inhibitor):
    desk = desktops.GnomeShell()
    try:
        # Mutter offers no Wayland idle inhibitor; GNOME's inhibition is the
        # session manager's: a stand-in of gnome-session holds one.
        problems = idle_watch_checks(desk, program_exe, frames, [sys.executable, SESSION_MANAGER])
        problems += check_window_decorated(desk, program_exe, frames)
        problems += check_cursor_hidden(desk, program_exe)
        # The background has no stand-in without a layer shell: it says so.
        code, out, err = xs.run(ws.as_user([program_exe, "--background"]), desk.env(), timeout=20)
        lines = err.strip().splitlines()
        if code != 1 or len(lines) != 1 or "layer shell" not in lines[0]:
            problems.append("--background without a layer shell: exit %s, standard error %r" % (code, err[:300]))
        return problems
    finally:
        desk.stop()


class SwayDesk(ws.Sway):
    """sway with what the desktop checks ask of a bench: a home folder of nobody's."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        if os.geteuid() == 0:
            os.chown(self.home, xs.NOBODY, xs.NOBODY)

    def env(self, **extra):
        if hasattr(self, "home"):
            extra.setdefault("HOME", self.home)
        return super().env(**extra)


def check_sway(program_exe, frames, holder, fake_input, inhibitor):
    exe_dir = os.path.dirname(os.path.realpath(program_exe))
    two = [ws.Output(1280, 800), ws.Output(1024, 768, 1280, 0)]
    problems = []
    # The README's sway line, in sway's own config.
    line = readme_line(r"exec corvane-wayland --idle 300")
    desk = SwayDesk(two, holder, config_lines=[line], path=exe_dir + ":/usr/bin:/bin")
    try:
        watches = xs.wait_until(lambda: desk.clients_running(program_exe), 10, 0.1)
        if not watches:
            return ["sway did not run %r" % line]
        program = xs.Program(["true"], {})  # a stand-in: the watch is sway's child
        program.pid = watches[0]
        problems += check_cycle(desk, program, frames, time.monotonic() - xs.process_age(program.pid))
        problems += check_inhibitor(desk, program_exe, [inhibitor], desk.home)
    finally:
        desk.stop()
    # The Hyprland and labwc lines, run as those compositors run them (sh).
    for pattern, how in ((r"exec-once = corvane-wayland --idle 300", "hyprland"),
                         (r"corvane-wayland --idle 300 &", "labwc")):
        line = readme_line(pattern)
        command = line.split("=", 1)[1].strip() if how == "hyprland" else line
        with ws.session([ws.Output(1280, 800)], holder) as sway:
            env = sway.env(PATH=exe_dir + ":/usr/bin:/bin")
            shell = subprocess.Popen(ws.as_user(["sh", "-c", command]), env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                if not sway.wait_drawn(list(sway.outputs), APPEAR_TIMEOUT):
                    problems.append("%s's line %r: no saver within %d s" % (how, line, APPEAR_TIMEOUT))
            finally:
                for pid in sway.clients_running(program_exe):
                    os.kill(pid, signal.SIGTERM)
                xs.end_process(shell)
    return problems


def main():
    program_exe, frame_exe, holder, fake_input, inhibitor = sys.argv[1:6]
    frames = xs.Frames(frame_exe)
    wanted = sys.argv[6:] or ["kwin", "gnome", "sway"]
    checks = [("KWin: the idle watch from its autostart entry; inhibited; a window taking the keyboard ends the saver;"
               " the window's title bar", "kwin", check_kwin),
              ("GNOME Shell: the idle watch from its autostart entry, fullscreen windows on two monitors; "
               "the session manager's inhibition; the window's title bar; no cursor over the saver; no background", "gnome",
               check_gnome),
              ("sway: the idle watch from the sway config; inhibited; the Hyprland and labwc lines", "sway",
               check_sway)]
    results = []
    try:
        for name, key, check in checks:
            if key in wanted:
                started = time.monotonic()
                problems = check(program_exe, frames, holder, fake_input, inhibitor)
                print("(%s took %.0f s)" % (key, time.monotonic() - started))
                results.append((name, "; ".join(problems)))
    finally:
        frames.remove()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
