# The full-screen saver ("/s") with real X input and real screenshots: it
# covers the screen, shows the engine's frames (compared word for word with
# corvane-frame), sets the screen-saver running flag while it runs, and ends
# with exit code 0 on a key press, a button press or the twelfth mouse move,
# but not on Tab, key or button releases or the wheel; without an engine (its
# settings file held open) it shows the error box and still closes on input.
# Uses the whole X display and the system-wide flag: runs alone (RUN_SERIAL).
# Usage: test_saver.py CORVANE_SCR CORVANE_PROBE_EXE CORVANE_FRAME_EXE
import ctypes
import ctypes.util
import os
import sys
import tempfile
import time
from fractions import Fraction

import corvane_e2e as e2e

SCREEN = (1280, 800)
SCALE = Fraction(13421773, 2 ** 27)  # the 32-bit float nearest to 0.1

# Input that ends the saver: xdotool arguments.
CLOSING_INPUT = [
    ["key", "a"],
    ["key", "F5"],
    ["key", "shift"],
    ["key", "ctrl"],
    ["key", "alt"],
    ["click", "1"],
    ["click", "3"],
    ["click", "2"],
    ["click", "--repeat", "2", "--delay", "50", "1"],
]

# Input that leaves it running: xdotool arguments, run after `before` was
# done ahead of the saver's start (a key or button pressed before it came up;
# the key's auto-repeat is off meanwhile, as a repeat is a press).
HARMLESS_INPUT = [
    (None, ["key", "Tab"]),
    (["keydown", "b"], ["keyup", "b"]),
    (["mousedown", "1"], ["mouseup", "1"]),
    (None, ["click", "4"]),
    (None, ["click", "5"]),
]


class Session:
    def __init__(self, scr_path, probe_exe, frame_exe):
        self.scr_path, self.probe_exe, self.frame_exe = scr_path, probe_exe, frame_exe
        self.env = e2e.wine_env()
        self.tmp = tempfile.mkdtemp(prefix="corvane-saver-")

    def run(self, argv, timeout=30):
        """A short-lived program: (exit code, its output)."""
        code, out = e2e.run_captured(argv, self.tmp, timeout)
        return code, out

    def xdotool(self, *args):
        code, out = self.run(["xdotool"] + list(args))
        if code != 0:
            raise RuntimeError("xdotool %r failed" % (args,))
        return out.strip()

    def flag(self):
        # Wine keeps a process's system parameters once read, so each look
        # comes from a fresh process.
        _, out = self.run([e2e.WINE, self.probe_exe, "screensaver-running"])
        return out.split("\n")[0].strip()

    def autorepeat(self, on):
        """Switches the display's key auto-repeat (no xset here: libX11 itself)."""
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise RuntimeError("cannot open the display")
        for name in ("XAutoRepeatOn", "XAutoRepeatOff", "XCloseDisplay"):
            getattr(x11, name).argtypes = [ctypes.c_void_p]
        (x11.XAutoRepeatOn if on else x11.XAutoRepeatOff)(display)
        x11.XCloseDisplay(display)

    def screenshot(self, region=None):
        """Root window pixels as (width, height, RGB bytes)."""
        path = os.path.join(self.tmp, "shot.rgb")
        args = ["import", "-window", "root"]
        if region:
            args += ["-crop", "%dx%d+%d+%d" % region, "+repage"]
        self.run(args + ["-depth", "8", "rgb:" + path])
        with open(path, "rb") as f:
            data = f.read()
        w, h = (region[0], region[1]) if region else SCREEN
        if len(data) != w * h * 3:
            raise RuntimeError("screenshot of %d bytes" % len(data))
        return w, h, data

    def await_frames(self, count, timeout=20.0):
        """True once the picture has changed `count` times (new frames painted),
        False when it stays still for `timeout` seconds."""
        region = (32, 32, 600, 300)
        last = self.screenshot(region)[2]
        deadline = time.monotonic() + timeout * e2e.PATIENCE
        while count > 0:
            if time.monotonic() > deadline:
                return False
            now = self.screenshot(region)[2]
            if now != last:
                count -= 1
                last = now
            else:
                time.sleep(0.02)
        return True


class Saver:
    """One Corvane.scr /s in a folder of its own, with its probe."""

    def __init__(self, session, settings=None, hold_settings=False):
        self.s = session
        self.copy = e2e.SaverCopy(session.scr_path)
        self.ini = os.path.join(self.copy.dir, "Corvane.ini")
        if settings is not None:
            with open(self.ini, "wb") as f:
                f.write(settings)
        self.probe = e2e.Probe(session.probe_exe)
        self.held = hold_settings and self.probe.one("hold", e2e.windows_path(self.ini)) == "held"
        self.pid = self.probe.start(self.copy.exe, "/s")

    def form(self):
        return self.probe.await_window(self.pid, "TForm1")

    def running(self):
        return self.probe.wait(self.pid, 0) is None

    def exit_code(self, timeout_ms=15000):
        return self.probe.wait(self.pid, timeout_ms)

    def close(self):
        if self.held:
            self.probe.one("release", e2e.windows_path(self.ini))
        self.probe.close()
        self.copy.remove()


def word(phase, u, v):
    """The pixel word of (u, v) for a phase, rotation off, as the engine computes it."""
    n, d = u * u + v * v, abs(u + v)
    if d == 0:
        return 0
    q = abs(phase) * SCALE * n / d  # exact; the engine rounds it to 64 significant bits
    if q.numerator // q.denominator == 0:
        return 0
    shift = 63 - ((q.numerator // q.denominator).bit_length() - 1)
    scaled = q * (Fraction(2) ** shift)
    m, rest = divmod(scaled.numerator, scaled.denominator)
    if 2 * rest > scaled.denominator or (2 * rest == scaled.denominator and m % 2):
        m += 1
    return int(Fraction(m) / (Fraction(2) ** shift)) & 0xFFFFFFFF


def phase_of_frame(k):
    p = (88 * k) & 0xFFFF
    return p - 0x10000 if p >= 0x8000 else p


def rgb_at(shot, x, y):
    w, _, data = shot
    i = (y * w + x) * 3
    return data[i] << 16 | data[i + 1] << 8 | data[i + 2]


def find_frame(shot, frame_size=None, step=(173, 131)):
    """The frame number (1 to 4096) whose picture, rotation off, the screenshot
    shows: a whole frame at its size, or the top-left part of a frame of
    `frame_size`; tested at points `step` apart."""
    width, height = shot[0], shot[1]
    hw, hh = (frame_size[0] // 2, frame_size[1] // 2) if frame_size else (width // 2, height // 2)
    points = [(x, y) for x in range(37, width, step[0]) for y in range(23, height, step[1]) if x - hw + y - hh]
    seen = [rgb_at(shot, x, y) for x, y in points]
    for k in range(1, 4097):
        p = phase_of_frame(k)
        if all(word(p, x - hw, y - hh) & 0xFFFFFF == c for (x, y), c in zip(points, seen)):
            return k
    return None


def frame_matches(session, shot, k):
    """The screenshot against corvane-frame's frame k at the screenshot's size, every pixel."""
    return part_of_frame_matches(session.frame_exe, session.tmp, shot, k)


def part_of_frame_matches(frame_exe, tmp, shot, k, frame_size=None):
    """The screenshot against corvane-frame's frame k, every pixel: the whole
    frame at the screenshot's size, or the top-left part of one of `frame_size`."""
    width, height, data = shot
    fw, fh = frame_size or (width, height)
    raw = os.path.join(tmp, "frame.raw")
    code, _ = e2e.run_captured([e2e.WINE, frame_exe, "%dx%d" % (fw, fh), str(k), "--rotation", "off",
                                e2e.windows_path(raw)], tmp, timeout=60)
    if code != 0:
        return "corvane-frame failed with %d" % code
    with open(raw, "rb") as f:
        words = f.read()
    bad = sum(1 for y in range(height) for x in range(width)
              if data[3 * (y * width + x):3 * (y * width + x) + 3] !=
              bytes((words[4 * (y * fw + x) + 2], words[4 * (y * fw + x) + 1], words[4 * (y * fw + x)])))
    return None if bad == 0 else "%d pixels differ from frame %d" % (bad, k)


def ready(session, saver, problems, what):
    """Waits for the saver to cover the screen and animate; False when it does not."""
    form = saver.form()
    if form is None:
        problems.append("%s: no saver window; windows %r" % (what, saver.probe.windows(saver.pid)))
        return False
    if not session.await_frames(2):
        problems.append("%s: the picture does not change; exit code %r" % (what, saver.exit_code(0)))
        return False
    return True


def picture_flag_and_key(session):
    """Covers the screen, the frames are the engine's, the flag is set; a key ends it."""
    problems = []
    session.xdotool("mousemove", "640", "400")
    saver = Saver(session, settings=b"\x00")
    try:
        if not ready(session, saver, problems, "picture"):
            return problems
        windows = saver.probe.windows(saver.pid)
        form = [w for w in windows if w.cls == "TForm1"][0]
        if form.rect != (0, 0) + SCREEN or not form.visible:
            problems.append("saver window %r visible=%s, expected the whole screen" % (form.rect, form.visible))
        app = e2e.application_window(windows)
        if app is None or app.visible:
            problems.append("application window (taskbar entry) %r is shown" % app)
        if saver.probe.one("foreground") != "foreground %d" % form.hwnd:
            problems.append("saver window is not the foreground window")
        if session.xdotool("getwindowfocus", "getwindowname") != "Form1":
            problems.append("the saver's X window has no keyboard focus")
        if session.flag() != "running 1":
            problems.append("running flag not set while the saver runs")
        first = session.screenshot()
        if not session.await_frames(1):
            problems.append("the picture stopped changing")
        second = session.screenshot()
        if first[2] == second[2]:
            problems.append("the picture did not change between screenshots")
        for shot in (first, second):
            k = find_frame(shot)
            if k is None:
                problems.append("screenshot shows no frame of the pattern")
                continue
            mismatch = frame_matches(session, shot, k)
            if mismatch:
                problems.append(mismatch)
        session.xdotool("key", "a")
        code = saver.exit_code()
        if code != 0:
            problems.append("key a: exit code %r" % code)
        elif saver.probe.windows(saver.pid):
            problems.append("windows left after exit")
        if session.flag() != "running 0":
            problems.append("running flag still set after exit")
    finally:
        saver.close()
    return problems


def closing_input(session, args):
    problems = []
    session.xdotool("mousemove", "640", "400")
    saver = Saver(session)
    try:
        if not ready(session, saver, problems, " ".join(args)):
            return problems
        session.xdotool(*args)
        code = saver.exit_code()
        if code != 0:
            problems.append("%s: exit code %r, expected 0" % (" ".join(args), code))
    finally:
        saver.close()
    return problems


def harmless_input_then_moves(session):
    """Tab, releases and the wheel leave it running and do not count as moves;
    eleven mouse-move events leave it running, the twelfth ends it. The first
    event is the one the system sends when the window appears under the
    pointer, so ten movements of the pointer leave it running and the
    eleventh ends it."""
    problems = []
    session.xdotool("mousemove", "640", "400")
    session.autorepeat(False)
    for before, _ in HARMLESS_INPUT:
        if before:
            session.xdotool(*before)
    saver = Saver(session)
    try:
        if not ready(session, saver, problems, "harmless input"):
            return problems
        for _, args in HARMLESS_INPUT:
            session.xdotool(*args)
            if not (saver.running() and session.await_frames(2) and saver.running()):
                return problems + ["%s ended the saver" % " ".join(args)]
        for move in range(2, 13):
            session.xdotool("mousemove", str(100 + 40 * move), str(100 + 25 * move))
            if move < 12:
                if not (saver.running() and session.await_frames(2) and saver.running()):
                    return problems + ["mouse-move event %d ended the saver" % move]
        code = saver.exit_code()
        if code != 0:
            problems.append("twelfth mouse-move event: exit code %r, expected 0" % code)
    finally:
        session.autorepeat(True)
        saver.close()
    return problems


def without_engine(session):
    """Settings file held open: the error box, then a window that still closes on a click."""
    problems = []
    saver = Saver(session, hold_settings=True)
    try:
        if not saver.held:
            return ["cannot hold the settings file"]
        box = saver.probe.await_window(saver.pid, "#32770")
        if box is None:
            return ["no error box; windows %r" % saver.probe.windows(saver.pid)]
        saver.probe.post(box.hwnd, e2e.WM_COMMAND, e2e.IDOK, 0)
        form = saver.form()
        if form is None:
            return ["no saver window after the box"]
        time.sleep(0.5)  # time for ticks and paints that would crash without an engine
        if not saver.running():
            return ["saver without engine ended by itself, exit code %r" % saver.exit_code(0)]
        shot = session.screenshot((64, 64, 600, 300))
        if any(shot[2]):
            problems.append("saver without engine is not black")
        if session.flag() != "running 1":
            problems.append("running flag not set by the saver without engine")
        session.xdotool("mousemove", "300", "300", "click", "1")
        code = saver.exit_code()
        if code != 0:
            problems.append("saver without engine: exit code %r after a click" % code)
        if session.flag() != "running 0":
            problems.append("running flag still set after the saver without engine")
    finally:
        saver.close()
    return problems


def main():
    session = Session(*sys.argv[1:4])
    problems = picture_flag_and_key(session)
    for args in CLOSING_INPUT[1:]:
        problems += closing_input(session, args)
    problems += harmless_input_then_moves(session)
    problems += without_engine(session)
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
