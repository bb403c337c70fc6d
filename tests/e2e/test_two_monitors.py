# The full-screen saver on a desk of two monitors, a primary of 1280 x 800 at
# 0, 0 and a secondary of 1024 x 768 beside it (Xephyr with two Xinerama heads,
# an X display and a Wine prefix of this test's own): each monitor shows the
# engine's frame at its own size (word for word as corvane-frame makes it),
# both the same frame, the pointer hidden on both; a key on the secondary, a
# click on it and the twelfth mouse-move event, counted over both monitors,
# end it with exit code 0 and no window left; the running flag is set
# meanwhile; after a display change the windows are back over the monitors
# Wine reports, and both pictures follow. Then the same desk at 144 DPI: each
# window covers its monitor in physical pixels and shows the frame at that size.
# With --measure SECONDS it prints instead the processor time of the saver on
# 1280 x 800 alone, on 1024 x 768 alone and on both monitors, measured twice.
# Usage: test_two_monitors.py CORVANE_SCR CORVANE_PROBE_EXE CORVANE_FRAME_EXE WINEPREFIX_DIR [--measure SECONDS]
import contextlib
import os
import sys
import time

import corvane_e2e as e2e
import own_display
import test_saver as saver_test
from test_pause import CpuClock

DESK = [(1280, 800), (1024, 768)]
PRIMARY = (0, 0, 1280, 800)
SECONDARY = (1280, 0, 2304, 768)
WS_EX_TOPMOST = 0x8
WS_EX_APPWINDOW = 0x40000
WS_POPUP = 0x80000000
WS_CAPTION = 0xC00000


def crop(r):
    return (r[2] - r[0], r[3] - r[1], r[0], r[1])


def monitors(probe):
    """(rectangle, primary) of every monitor Wine reports."""
    found = []
    for line in probe.ask("monitors"):
        f = line.split()
        found.append((e2e.rect(f[1]), f[-1] == "primary"))
    return found


def covers_of(probe, pid):
    return [w for w in probe.windows(pid) if w.cls == "TSaverCover"]


def layout_problems(probe, pid, what):
    """The saver maximised over the primary monitor, one visible topmost
    borderless cover over each other monitor, no taskbar entry."""
    problems = []
    reported = monitors(probe)
    primary = [r for r, p in reported if p]
    others = sorted(r for r, p in reported if not p)
    windows = probe.windows(pid)
    form = [w for w in windows if w.cls == "TForm1"]
    if len(primary) != 1 or not form or form[0].rect != primary[0] or not form[0].visible:
        problems.append("%s: saver window %r, primary monitor %r" % (what, form, primary))
    covers = [w for w in windows if w.cls == "TSaverCover"]
    if sorted(w.rect for w in covers) != others or not all(w.visible for w in covers):
        problems.append("%s: covers %r, other monitors %r" % (what, covers, others))
    for w in covers:
        answer = probe.one("client", w.hwnd)
        if not answer.startswith("client "):
            # Listed a moment ago, gone now: the covers are being made again.
            problems.append("%s: cover %r went while it was looked at (%s)" % (what, w, answer))
            continue
        f = answer.split()
        style, exstyle = int(f[3], 16), int(f[5], 16)
        if e2e.rect(f[1]) != w.rect or not style & WS_POPUP or style & WS_CAPTION or not exstyle & WS_EX_TOPMOST:
            problems.append("%s: cover %r is no borderless topmost window over its monitor: %s" % (what, w, f))
        if w.owner == 0 or exstyle & WS_EX_APPWINDOW:
            problems.append("%s: cover %r would have a taskbar entry" % (what, w))
    app = e2e.application_window(windows)
    if app is None or app.visible:
        problems.append("%s: application window (taskbar entry) %r is shown" % (what, app))
    return problems


def crop_shot(desk, r):
    """The part of a screenshot of the desk within rectangle r, as a screenshot of its own."""
    width, _, data = desk
    left, top, right, bottom = r
    rows = [data[3 * (y * width + left):3 * (y * width + right)] for y in range(top, bottom)]
    return right - left, bottom - top, b"".join(rows)


def picture_problems(session, what):
    """Each monitor shows a frame of the engine at its own size, both the same
    frame, in one screenshot of the desk (taken again, up to twice, when it
    fell between the two monitors' paints of one frame)."""
    desk = (SECONDARY[2], PRIMARY[3], 0, 0)
    for _ in range(3):
        shot = session.screenshot(desk)
        monitors_shots = [crop_shot(shot, r) for r in (PRIMARY, SECONDARY)]
        frames = [saver_test.find_frame(s) for s in monitors_shots]
        if None in frames or frames[0] == frames[1]:
            break
    problems = []
    for name, s, k in zip(("primary", "secondary"), monitors_shots, frames):
        if len(set(s[2][i:i + 3] for i in range(0, len(s[2]), 3 * 997))) < 2:
            problems.append("%s: the %s monitor is of one colour" % (what, name))
        elif k is None:
            problems.append("%s: the %s monitor shows no frame of the pattern" % (what, name))
        else:
            mismatch = saver_test.frame_matches(session, s, k)
            if mismatch:
                problems.append("%s: %s monitor: %s" % (what, name, mismatch))
    if None not in frames and frames[0] != frames[1]:
        problems.append("%s: the monitors show frames %d and %d, not one frame" % ((what,) + tuple(frames)))
    return problems


@contextlib.contextmanager
def ready_saver(session, problems, what, settings=None):
    """The saver started with the pointer on the primary monitor, or None (the
    problem noted) when it does not cover the screen and animate; closed after."""
    session.xdotool("mousemove", "640", "400")
    saver = saver_test.Saver(session, settings=settings)
    try:
        yield saver if saver_test.ready(session, saver, problems, what) else None
    finally:
        saver.close()


def ended(saver, what):
    """Exit code 0 and no window left."""
    code = saver.exit_code()
    if code != 0:
        return ["%s: exit code %r, expected 0" % (what, code)]
    left = saver.probe.windows(saver.pid)
    return ["%s: windows left after exit: %r" % (what, left)] if left else []


def pointer_problems(session, where, expect_shown):
    x, y = where
    session.xdotool("mousemove", str(x), str(y))
    deadline = time.monotonic() + 5
    while (own_display.pointer_pixels() > 0) != expect_shown and time.monotonic() < deadline:
        time.sleep(0.05)
    if (own_display.pointer_pixels() > 0) != expect_shown:
        return ["the pointer at %d,%d is %s" % (x, y, "hidden" if expect_shown else "shown")]
    return []


def picture_covers_flag_and_key(session):
    # Over the bare desktop the pointer shows (the check can see it).
    problems = pointer_problems(session, (1700, 300), True)
    with ready_saver(session, problems, "two monitors", settings=b"\x00") as saver:
        if saver is None:
            return problems
        problems += layout_problems(saver.probe, saver.pid, "at start")
        if saver.probe.one("foreground") != "foreground %d" % saver.form().hwnd:
            problems.append("the saver window is not the foreground window")
        if session.flag() != "running 1":
            problems.append("running flag not set while the saver runs")
        problems += picture_problems(session, "at start")
        problems += pointer_problems(session, (640, 400), False)
        problems += pointer_problems(session, (1700, 300), False)
        # Two mouse movements are far fewer than the twelve that end the saver.
        if not (saver.running() and session.await_frames(2) and saver.running()):
            return problems + ["a second mouse movement ended the saver"]
        cover = covers_of(saver.probe, saver.pid)[0]
        # The keyboard on the secondary monitor's window (its thread makes it active a moment later).
        saver.probe.one("activate", cover.hwnd)
        deadline = time.monotonic() + 10
        while saver.probe.one("foreground") != "foreground %d" % cover.hwnd and time.monotonic() < deadline:
            time.sleep(0.1)
        if session.xdotool("getwindowfocus", "getwindowname") != "Cover":
            problems.append("the secondary monitor's window did not take the keyboard")
        session.xdotool("key", "a")
        problems += ended(saver, "key a on the secondary monitor")
        if session.flag() != "running 0":
            problems.append("running flag still set after exit")
    return problems


def click_on_secondary(session):
    problems = []
    with ready_saver(session, problems, "click") as saver:
        if saver is None:
            return problems
        if len(covers_of(saver.probe, saver.pid)) != 1:
            return ["click: no cover over the secondary monitor"]
        session.xdotool("mousemove", "1700", "400", "click", "1")
        problems += ended(saver, "click on the secondary monitor")
    return problems


def moves_over_both_monitors(session):
    """The first mouse-move event comes when the saver appears under the
    pointer (on the primary); five more movements there, then six on the
    secondary: the eleventh event leaves the saver running, the twelfth ends it."""
    problems = []
    with ready_saver(session, problems, "moves") as saver:
        if saver is None:
            return problems
        points = [(200 + 60 * i, 200 + 40 * i) for i in range(5)] + [(1400 + 80 * i, 150 + 60 * i) for i in range(6)]
        for n, (x, y) in enumerate(points, start=2):
            session.xdotool("mousemove", str(x), str(y))
            if n < 12 and not (saver.running() and session.await_frames(2) and saver.running()):
                return problems + ["mouse-move event %d (at %d,%d) ended the saver" % (n, x, y)]
        problems += ended(saver, "twelfth mouse-move event, on the secondary monitor")
    return problems


def display_change(session):
    """Another program moves the saver and its cover off their monitors; after
    a display change both are back, and the picture fills the primary again."""
    problems = []
    with ready_saver(session, problems, "display change", settings=b"\x00") as saver:
        if saver is None:
            return problems
        probe = saver.probe
        form = saver.form()
        cover = covers_of(probe, saver.pid)[0]
        probe.one("move", form.hwnd, 100, 100, 900, 600)
        probe.one("move", cover.hwnd, 1400, 100, 1900, 500)
        if not session.await_frames(2):
            return problems + ["display change: no frames after the move"]
        answer = probe.one("display-change", saver.pid)
        if not answer.startswith("sent") or answer.split()[1] == "0":
            return problems + ["display change: %s" % answer]
        deadline = time.monotonic() + 20
        while layout_problems(probe, saver.pid, "") and time.monotonic() < deadline:
            time.sleep(0.1)
        problems += layout_problems(probe, saver.pid, "after the display change")
        if not session.await_frames(2):
            problems.append("display change: the picture stopped")
        problems += picture_problems(session, "after the display change")
        # The saver or the cover made last is the active window now: the key
        # reaches the saver through it.
        active = probe.one("foreground")
        ours = ["foreground %d" % w.hwnd for w in [saver.form()] + covers_of(probe, saver.pid)]
        if active not in ours:
            problems.append("display change: the active window (%s) is none of the saver's %r" % (active, ours))
        session.xdotool("key", "Escape")
        problems += ended(saver, "key after the display change")
    return problems


def at_144_dpi(session):
    """Scaled to 150 %: the saver's windows still cover each monitor in
    physical pixels and show the frame at that size."""
    problems = []
    with ready_saver(session, problems, "144 DPI", settings=b"\x00") as saver:
        if saver is None:
            return problems
        # The probe sees windows and monitors in physical pixels, as the screenshots do.
        if saver.probe.one("physical") != "physical":
            return problems + ["144 DPI: the probe cannot see physical pixels"]
        if monitors(saver.probe) != [(PRIMARY, True), (SECONDARY, False)]:
            return problems + ["144 DPI: the monitors are %r in physical pixels" % monitors(saver.probe)]
        problems += layout_problems(saver.probe, saver.pid, "144 DPI")
        problems += picture_problems(session, "144 DPI")
        session.xdotool("key", "a")
        problems += ended(saver, "144 DPI: key a")
    return problems


def bench_problems(session, dpi):
    """Problems unless Wine reports the two monitors at the given DPI."""
    probe = e2e.Probe(session.probe_exe)
    try:
        desk = monitors(probe)
    finally:
        probe.close()
    _, out = session.run([e2e.WINE, session.probe_exe, "dpi"])
    if desk != [(PRIMARY, True), (SECONDARY, False)]:
        return ["the bench has monitors %r, expected %r and %r" % (desk, PRIMARY, SECONDARY)]
    if not out.startswith("dpi %d " % dpi):
        return ["the bench is not at %d DPI: %s" % (dpi, out.strip())]
    return []


def desk_cases(scr, probe_exe, frame_exe, prefix_dir, dpi, cases):
    """The cases on the two monitors at that DPI (the same prefix, set anew)."""
    with own_display.own_desk(DESK, prefix_dir, [(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", dpi)]):
        session = saver_test.Session(scr, probe_exe, frame_exe)
        return bench_problems(session, dpi) or own_display.run_cases(session, cases)


def measure(scr, probe_exe, frame_exe, prefix_dir, seconds):
    """The saver's processor time on each monitor alone and on both, twice
    each: clock ticks per 10 s of wall time and per frame (frames counted by
    the pictures at both ends; on a busy machine the saver renders fewer than
    25 a second, and the cost of a frame is what compares)."""
    problems = []
    for desk in ([DESK[0]], [DESK[1]], DESK):
        name = " + ".join("%dx%d" % m for m in desk)
        primary = (desk[0][0], desk[0][1], 0, 0)
        with own_display.own_desk(desk, prefix_dir, [(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", 96)]):
            session = saver_test.Session(scr, probe_exe, frame_exe)
            with ready_saver(session, problems, name, settings=b"\x00") as saver:
                if saver is None:
                    continue
                clock = CpuClock(saver.copy.exe)
                hz = os.sysconf("SC_CLK_TCK")
                figures = []
                for _ in range(2):
                    first = saver_test.find_frame(session.screenshot(primary))
                    used, wall = clock.over(seconds)
                    last = saver_test.find_frame(session.screenshot(primary))
                    if first is None or last is None or last <= first:
                        problems.append("%s: no frames counted (%r, %r)" % (name, first, last))
                        continue
                    figures.append("%.1f ticks per 10 s, %d frames, %.3f ticks per frame"
                                   % (used * hz * 10 / wall, last - first, used * hz / (last - first)))
                print("saver on %-20s %s (%d ticks a second)" % (name, "; ".join(figures), hz))
                session.xdotool("key", "a")
                problems += ended(saver, name)
    return problems


def main():
    scr, probe_exe, frame_exe, prefix_dir = sys.argv[1:5]
    if "--measure" in sys.argv:
        return e2e.report(measure(scr, probe_exe, frame_exe, prefix_dir,
                                  float(sys.argv[sys.argv.index("--measure") + 1])))
    problems = desk_cases(scr, probe_exe, frame_exe, prefix_dir, 96,
                          (picture_covers_flag_and_key, click_on_secondary, moves_over_both_monitors, display_change))
    problems += desk_cases(scr, probe_exe, frame_exe, prefix_dir, 144, (at_144_dpi,))
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
