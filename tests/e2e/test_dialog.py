# The settings dialog (no argument, "/c", "/c:1234") with real X input and real
# screenshots: its frame, controls, focus and keys; the check box as the
# settings file says and the file after every way of closing; the preview's
# rotation following the check box at once; the title and credits in white
# over the pattern, and no pattern over the buttons or panels; OK with a
# settings file that cannot be created, and one whose byte cannot be written
# (the test build's injected write failure); the dialog without an engine. The
# window in front when the dialog starts (a window of the probe) is disabled
# while the dialog is open and enabled and in front after it. Every case ends
# with exit code 0 and leaves no process behind.
# Uses the keyboard focus and screenshots of the display: runs alone (RUN_SERIAL).
# Usage: test_dialog.py CORVANE_SCR CORVANE_PROBE_EXE CORVANE_FAULTS_SCR
import os
import re
import shutil
import sys
import tempfile
import time

import corvane_e2e as e2e

SCREEN = (1280, 800)
CLIENT = (353, 328)
OK, CANCEL, CHECK = "OK", "Cancel", "Activate rotation effect"
# Client rectangles (left, top, width, height): the controls, the two panels, the preview.
CONTROL_RECTS = {OK: (160, 295, 89, 26), CANCEL: (256, 295, 89, 26), CHECK: (25, 260, 296, 17)}
PANEL_RECTS = [(8, 8, 337, 233), (8, 247, 337, 42)]
IMAGE = (9, 9, 335, 231)

BM_GETCHECK = 0x00F0
WM_NCHITTEST = 0x0084
HTCLOSE = 20
WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x00040000, 0x00020000, 0x00010000
WS_CAPTION, WS_SYSMENU, WS_EX_DLGMODALFRAME = 0x00C00000, 0x00080000, 0x00000001

# A settings file's modification time long past, so that a write shows.
OLD_NS = 1000000000 * 10 ** 9
DIRECTORY = "directory"  # stored: a directory named Corvane.ini
SAME = "unchanged"       # afterwards: the same bytes and modification time, or still no file


class Session:
    def __init__(self, scr, probe_exe, faults_scr):
        self.scr, self.probe_exe, self.faults_scr = scr, probe_exe, faults_scr
        self.tmp = tempfile.mkdtemp(prefix="corvane-dialog-")
        self.dirs = []  # the folders of every copy started, to look for leftovers

    def run(self, argv, timeout=30):
        """A short-lived program: (exit code, its output)."""
        code, out = e2e.run_captured(argv, self.tmp, timeout)
        return code, out.strip()

    def xdotool(self, *args):
        code, out = self.run(["xdotool"] + [str(a) for a in args])
        if code != 0:
            raise RuntimeError("xdotool %r failed" % (args,))
        return out

    def x_focus(self):
        """The name of the X window with the keyboard focus (Wine names it by its window text)."""
        code, out = self.run(["xdotool", "getwindowfocus", "getwindowname"])
        return out if code == 0 else None

    def screenshot(self):
        path = os.path.join(self.tmp, "shot.rgb")
        self.run(["import", "-window", "root", "-depth", "8", "rgb:" + path])
        with open(path, "rb") as f:
            data = f.read()
        if len(data) != SCREEN[0] * SCREEN[1] * 3:
            raise RuntimeError("screenshot of %d bytes" % len(data))
        return data

    def leftovers(self):
        """Processes still running from a folder of this test."""
        _, out = self.run(["ps", "-eo", "args"])
        marks = [e2e.windows_path(d).lower() for d in self.dirs] + [d for d in self.dirs]
        return [line for line in out.splitlines() if any(m in line.lower() for m in marks)]


class Picture:
    """A rectangle of a screenshot: pixel (x, y) relative to its corner as (r, g, b)."""

    def __init__(self, shot, left, top, width, height):
        self.width, self.height = width, height
        self.rows = [shot[3 * ((top + y) * SCREEN[0] + left):3 * ((top + y) * SCREEN[0] + left + width)]
                     for y in range(height)]

    def at(self, x, y):
        row = self.rows[y]
        return (row[3 * x], row[3 * x + 1], row[3 * x + 2])

    def colours(self, left, top, width, height, skip=None):
        """The set of colours in a sub-rectangle, leaving out the rectangle `skip`."""
        seen = set()
        for y in range(top, top + height):
            for x in range(left, left + width):
                if skip and skip[0] <= x < skip[0] + skip[2] and skip[1] <= y < skip[1] + skip[3]:
                    continue
                seen.add(self.at(x, y))
        return seen


def file_state(path):
    if os.path.isdir(path):
        return DIRECTORY
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read(), os.stat(path).st_mtime_ns


def await_true(check, timeout=10.0):
    deadline = time.monotonic() + timeout * e2e.PATIENCE
    while True:
        if check():
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)


class Dialog:
    """Corvane.scr in a folder of its own, started by a probe whose own window is in front."""

    def __init__(self, t, arguments=None, stored=None, hold_first=False, scr=None, env=None):
        self.t = t
        self.copy = e2e.SaverCopy(scr or t.scr)
        t.dirs.append(self.copy.dir)
        self.ini = os.path.join(self.copy.dir, "Corvane.ini")
        if stored == DIRECTORY:
            os.mkdir(self.ini)
        elif stored is not None:
            with open(self.ini, "wb") as f:
                f.write(stored)
            os.utime(self.ini, ns=(OLD_NS, OLD_NS))
        self.before = file_state(self.ini)
        self.probe = e2e.Probe(t.probe_exe, extra_env=env)
        self.held = False
        self.owner = int(self.probe.one("host", 300, 200).split()[1])
        self.owner_in_front = await_true(lambda: self.foreground() == self.owner)
        if hold_first:
            self.hold()
        self.pid = self.probe.start(self.copy.exe, arguments)
        self.form = None
        self.controls = {}
        self.client = None

    def hold(self):
        self.held = self.probe.one("hold", e2e.windows_path(self.ini)) == "held"
        return self.held

    def release(self):
        if self.held:
            self.probe.one("release", e2e.windows_path(self.ini))
            self.held = False

    def foreground(self):
        return int(self.probe.one("foreground").split()[1])

    def come_up(self):
        """Waits for the dialog on screen with the keyboard focus; problems, or none."""
        self.form = self.probe.await_window(self.pid, "TForm3")
        if self.form is None:
            return ["no dialog; windows %r" % self.probe.windows(self.pid)]
        if not self.owner_in_front:
            return ["the probe's window was not in front before the start"]

        def shown():
            self.form = e2e.Window(self.probe.one("describe", self.form.hwnd))
            return self.form.visible and self.t.x_focus() == "Settings"

        if not await_true(shown):
            return ["the dialog is not shown with the keyboard focus (X focus %r)" % self.t.x_focus()]
        for w in self.probe.children(self.form.hwnd):
            if w.text in CONTROL_RECTS:
                self.controls[w.text] = w
        if sorted(self.controls) != sorted(CONTROL_RECTS):
            return ["controls %r" % self.probe.children(self.form.hwnd)]
        m = re.match(r"client (-?\d+),(-?\d+),(-?\d+),(-?\d+) style (\S+) exstyle (\S+)$",
                     self.probe.one("client", self.form.hwnd))
        self.client = tuple(int(v) for v in m.group(1, 2, 3, 4))
        self.style, self.exstyle = int(m.group(5), 16), int(m.group(6), 16)
        return []

    def checked(self):
        return self.probe.one("send", self.controls[CHECK].hwnd, BM_GETCHECK, 0, 0) == "result 1"

    def focused(self):
        """The name of the control with the focus, else the focus window's handle."""
        focus = int(self.probe.one("focus", self.form.hwnd).split()[1])
        for name, w in self.controls.items():
            if w.hwnd == focus:
                return name
        return focus

    def owner_window(self):
        return e2e.Window(self.probe.one("describe", self.owner))

    def click(self, name):
        r = self.controls[name].rect
        self.t.xdotool("mousemove", (r[0] + r[2]) // 2, (r[1] + r[3]) // 2, "click", 1)

    def click_close_box(self):
        """A click on the close box, found where the window itself says it is."""
        r = self.form.rect
        for y in range(r[1] + 4, r[1] + 30, 3):
            for x in range(r[2] - 2, r[2] - 60, -1):
                if self.probe.one("send", self.form.hwnd, WM_NCHITTEST, 0, (y << 16) | x) == "result %d" % HTCLOSE:
                    self.t.xdotool("mousemove", x - 4, y, "click", 1)
                    return []
        return ["no close box on the title bar"]

    def image(self, shot):
        return Picture(shot, self.client[0] + IMAGE[0], self.client[1] + IMAGE[1], IMAGE[2], IMAGE[3])

    def await_pattern(self):
        """Waits until the preview shows the pattern in many colours (the
        first frames, with a small phase, have few); problems, or none."""
        if await_true(lambda: len(self.image(self.t.screenshot()).colours(0, 0, IMAGE[2], IMAGE[3])) >= 500):
            return []
        return ["the preview shows no pattern"]

    def client_picture(self, shot):
        return Picture(shot, self.client[0], self.client[1], CLIENT[0], CLIENT[1])

    def do(self, step):
        """One step of a case: input, or a look at the focus or the check box."""
        kind, arg = step
        if kind == "key":
            self.t.xdotool("key", arg)
        elif kind == "click":
            self.click(arg)
        elif kind == "double":
            # Two presses 60 ms apart on the box itself: a double click.
            r = self.controls[arg].rect
            self.t.xdotool("mousemove", r[0] + 8, (r[1] + r[3]) // 2, "click", "--repeat", 2, "--delay", 60, 1)
        elif kind == "closebox":
            return self.click_close_box()
        elif kind == "focus":
            if not await_true(lambda: self.focused() == arg, 3.0):
                return ["focus on %r, expected %r" % (self.focused(), arg)]
        elif kind == "ticked":
            if not await_true(lambda: self.checked() == arg, 3.0):
                return ["check box %s, expected %s" % (self.checked(), arg)]
        return []

    def opened(self, ticked):
        """What holds for every dialog once it is up."""
        problems = []
        if self.checked() != ticked:
            problems.append("check box ticked %s at the start, expected %s" % (self.checked(), ticked))
        if self.focused() != OK:
            problems.append("focus on %r at the start, expected OK" % self.focused())
        if self.owner_window().enabled:
            problems.append("the window that was in front is enabled while the dialog is open")
        return problems

    def finish(self):
        """Exit code 0, no windows left, the owner enabled and in front."""
        code = self.probe.wait(self.pid)
        if code != 0:
            return ["exit code %r, expected 0; windows %r" % (code, self.probe.windows(self.pid))]
        problems = []
        if self.probe.windows(self.pid):
            problems.append("windows left after the exit")
        if not self.owner_window().enabled:
            problems.append("the owner window is still disabled after the dialog")
        if not await_true(lambda: self.foreground() == self.owner, 3.0):
            problems.append("the owner window is not in front after the dialog (foreground %d)" % self.foreground())
        return problems

    def file_after(self, expected):
        now = file_state(self.ini)
        if expected == SAME:
            return [] if now == self.before else ["settings file %r, expected untouched %r" % (now, self.before)]
        if now in (None, DIRECTORY) or now[0] != expected:
            return ["settings file %r, expected %r" % (now, expected)]
        if now[1] == OLD_NS:
            return ["settings file not written (modification time unchanged)"]
        return []

    def close(self):
        self.release()
        self.probe.close()
        self.copy.remove()


# Ways of closing, one dialog each: what, arguments, stored settings file,
# steps, check box at the start, settings file afterwards.
CLOSING = [
    ("no file, OK clicked", None, None, [("click", OK)], True, b"\x01"),
    ("0x00, OK clicked, unchanged", "/c", b"\x00", [("click", OK)], False, b"\x00"),
    ("ten bytes from 0x00, Space on OK", "/c:1234", b"\x00" + b"\x01" * 9, [("key", "space")], False, b"\x00"),
    ("0x31, OK clicked", "/c", b"\x31", [("click", OK)], True, b"\x01"),
    ("0xFF, Enter", "/c:1234", b"\xff", [("key", "Return")], True, b"\x01"),
    ("0x00, Esc with the focus on OK", None, b"\x00", [("focus", OK), ("key", "Escape")], False, SAME),
    ("0x01, Enter on Cancel", "/c", b"\x01", [("key", "Tab"), ("focus", CANCEL), ("key", "Return")], True, SAME),
    ("0x00, Space on the check box, Enter there", None, b"\x00",
     [("key", "Tab"), ("key", "Tab"), ("focus", CHECK), ("key", "space"), ("ticked", True), ("key", "Return")],
     False, b"\x01"),
    ("0x01, Esc with the focus on the check box", "/c", b"\x01",
     [("key", "shift+Tab"), ("focus", CHECK), ("key", "Escape")], True, SAME),
    ("0x31, box clicked off, Cancel clicked", None, b"\x31",
     [("click", CHECK), ("ticked", False), ("click", CANCEL)], True, SAME),
    ("0x00, double click on the box, OK", None, b"\x00",
     [("double", CHECK), ("ticked", False), ("click", OK)], False, b"\x00"),
    ("no file, close box", "/c", None, [("closebox", None)], True, SAME),
    ("0x00, close box after ticking", None, b"\x00", [("click", CHECK), ("ticked", True), ("closebox", None)],
     False, SAME),
    ("0x01, Alt+F4", "/c:1234", b"\x01", [("key", "alt+F4")], True, SAME),
]


def closing(t, case):
    what, arguments, stored, steps, ticked, after = case
    d = Dialog(t, arguments, stored)
    try:
        problems = d.come_up()
        if not problems:
            problems += d.opened(ticked)
            for step in steps:
                problems += d.do(step)
            problems += d.finish()
            problems += d.file_after(after)
    finally:
        d.close()
    return ["%s: %s" % (what, p) for p in problems]


# Text lines over the preview: the top of each line's 19-pixel slot (the
# title's is larger) in image coordinates; every line is centred on x = 167.
TEXT_SLOTS = [(14, 38), (60, 79), (79, 98), (117, 136), (136, 155), (174, 193)]
TEXT_CENTRE = 167
WHITE = (255, 255, 255)


def text_rows(y):
    return any(top - 2 <= y < bottom + 2 for top, bottom in TEXT_SLOTS)


def asymmetry(picture):
    """The share of pixel pairs mirrored about the diagonal through the image
    centre (u and v exchanged) that differ, away from the text. Without
    rotation the pattern is symmetric so; with rotation its centre has moved."""
    hw, hh = picture.width // 2, picture.height // 2
    pairs = differ = 0
    for y in range(0, picture.height, 2):
        for x in range(hw - hh, hw + hh + 1, 2):
            x2, y2 = hw + (y - hh), hh + (x - hw)
            if (x, y) == (x2, y2) or text_rows(y) or text_rows(y2):
                continue
            pairs += 1
            differ += picture.at(x, y) != picture.at(x2, y2)
    return differ / float(pairs)


def credits_problems(picture):
    """White text only in the slots of the title and the five credit lines,
    each line present and centred."""
    problems = []
    white = [(x, y) for y in range(picture.height) for x in range(picture.width) if picture.at(x, y) == WHITE]
    stray = [(x, y) for x, y in white if not any(top <= y < bottom for top, bottom in TEXT_SLOTS)]
    if stray:
        problems.append("%d white pixels outside the text lines, first %r" % (len(stray), stray[:5]))
    for top, bottom in TEXT_SLOTS:
        line = [(x, y) for x, y in white if top <= y < bottom]
        if not line:
            problems.append("no white text in rows %d to %d" % (top, bottom - 1))
            continue
        first = min(y for _, y in line)
        centre = (min(x for x, _ in line) + max(x for x, _ in line)) / 2.0
        if first > top + 8:
            problems.append("line at %d: its text starts at row %d" % (top, first))
        if abs(centre - TEXT_CENTRE) > 4:
            problems.append("line at %d: centred on %.1f, expected %d" % (top, centre, TEXT_CENTRE))
    return problems


def surround_problems(picture):
    """Around the preview only the dialog's own plain colours: margins and
    the option panel in the face colour, the preview panel's sunken edge, the
    buttons with their glyphs (a green check mark, a red cross)."""
    problems = []
    face = picture.at(0, 0)
    plain = [
        ("left margin", (0, 0, 8, CLIENT[1])),
        ("top margin", (0, 0, CLIENT[0], 8)),
        ("right margin", (345, 0, 8, CLIENT[1])),
        ("between the panels", (0, 241, CLIENT[0], 6)),
        ("below the panels", (0, 289, CLIENT[0], 6)),
        ("left of the buttons", (0, 289, 160, 39)),
        ("between the buttons", (249, 295, 7, 26)),
        ("bottom margin", (0, 321, CLIENT[0], 7)),
    ]
    for what, r in plain:
        seen = picture.colours(*r)
        if seen != {face}:
            problems.append("%s: colours %r, expected only the face %r" % (what, sorted(seen)[:6], face))
    option = picture.colours(9, 248, 335, 40, skip=CONTROL_RECTS[CHECK])
    if option != {face}:
        problems.append("option panel: colours %r, expected only the face" % sorted(option)[:6])
    # Sunken: the top and left edges in one colour, the bottom and right ones in another.
    shadow, light = picture.colours(8, 8, 336, 1), picture.colours(8, 240, 337, 1)
    for what, seen in (("top edge", shadow), ("left edge", picture.colours(8, 8, 1, 232)),
                       ("bottom edge", light), ("right edge", picture.colours(344, 8, 1, 233))):
        if len(seen) != 1 or seen == {face}:
            problems.append("preview panel's %s: colours %r, expected one edge colour" % (what, sorted(seen)[:6]))
    if len(shadow) == 1 and len(light) == 1 and sum(min(shadow)) >= sum(min(light)):
        problems.append("the preview panel's edge is not sunken (top %r, bottom %r)" % (min(shadow), min(light)))
    for name, glyph in ((OK, (0, 128, 0)), (CANCEL, (192, 0, 0))):
        seen = picture.colours(*CONTROL_RECTS[name])
        if glyph not in seen:
            problems.append("%s button: no glyph in %r" % (name, glyph))
        if len(seen) > 64:
            problems.append("%s button: %d colours, the pattern shows through" % (name, len(seen)))
    return problems


def layout_and_picture(t):
    """Frame, place, controls, tab order, themed controls, no taskbar entry;
    the picture; clicks on the preview do nothing; Esc closes."""
    d = Dialog(t, "/c", b"\x00")
    problems = []
    try:
        problems = d.come_up()
        if problems:
            return ["layout: " + p for p in problems]
        problems += d.opened(False)
        if d.form.text != "Settings":
            problems.append("caption %r" % d.form.text)
        size = (d.client[2] - d.client[0], d.client[3] - d.client[1])
        if size != CLIENT:
            problems.append("client area %r, expected %r" % (size, CLIENT))
        outer = d.form.rect
        centred = ((SCREEN[0] - (outer[2] - outer[0])) // 2, (SCREEN[1] - (outer[3] - outer[1])) // 2)
        if abs(outer[0] - centred[0]) > 1 or abs(outer[1] - centred[1]) > 1:
            problems.append("window at %r, not centred (%r)" % (outer[:2], centred))
        if (d.style & (WS_CAPTION | WS_SYSMENU)) != (WS_CAPTION | WS_SYSMENU) or \
                d.style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX) or not d.exstyle & WS_EX_DLGMODALFRAME:
            problems.append("style 0x%08X exstyle 0x%08X: not a fixed dialog frame with only a close box"
                            % (d.style, d.exstyle))
        for name, (left, top, width, height) in CONTROL_RECTS.items():
            r = d.controls[name].rect
            got = (r[0] - d.client[0], r[1] - d.client[1], r[2] - r[0], r[3] - r[1])
            if got != (left, top, width, height):
                problems.append("%s at %r, expected %r" % (name, got, (left, top, width, height)))
        panels = sorted((w.rect[0] - d.client[0], w.rect[1] - d.client[1], w.rect[2] - w.rect[0], w.rect[3] - w.rect[1])
                        for w in d.probe.children(d.form.hwnd) if w.cls == "TPanel")
        if panels != PANEL_RECTS:
            problems.append("panels %r, expected %r" % (panels, PANEL_RECTS))
        app = e2e.application_window(d.probe.windows(d.pid))
        if app is None or app.visible:
            problems.append("application window (taskbar entry) %r is shown" % app)
        comctl = [m for m in d.probe.ask("modules", d.pid) if m.lower().endswith("\\comctl32.dll")]
        if not comctl or not all("common-controls_6595b64144ccf1df_6." in m.lower() for m in comctl):
            problems.append("common controls 6 not in use: %r" % comctl)
        for key, expected in (("Tab", CANCEL), ("Tab", CHECK), ("Tab", OK), ("shift+Tab", CHECK), ("shift+Tab", CANCEL)):
            d.t.xdotool("key", key)
            problems += ["%s: %s" % (key, p) for p in d.do(("focus", expected))]

        problems += d.await_pattern()
        shot = t.screenshot()
        problems += credits_problems(d.image(shot))
        problems += surround_problems(d.client_picture(shot))
        if not await_true(lambda: d.image(t.screenshot()).rows != d.image(shot).rows, 5.0):
            problems.append("the preview does not change")

        # Clicks and a drag over the preview do nothing.
        left, top = d.client[0] + IMAGE[0], d.client[1] + IMAGE[1]
        t.xdotool("mousemove", left + 100, top + 100, "click", 1, "click", 3, "mousedown", 1,
                  "mousemove", left + 200, top + 150, "mouseup", 1)
        time.sleep(0.5)
        if d.probe.wait(d.pid, 0) is not None or d.checked() or d.focused() != CANCEL:
            problems.append("input over the preview changed something (check box %s, focus %r)"
                            % (d.checked(), d.focused()))
        d.t.xdotool("key", "Escape")
        problems += d.finish()
        problems += d.file_after(SAME)
    finally:
        d.close()
    return ["layout: " + p for p in problems]


def shots_asymmetry(t, d, count, gap=0.15):
    values = []
    for _ in range(count):
        values.append(asymmetry(d.image(t.screenshot())))
        time.sleep(gap)
    return values


def rotation_follows_check_box(t):
    """Stored 0x00: no rotation; ticking the box turns the preview at the next
    frame, clearing it stops that; Cancel leaves the file as it was."""
    d = Dialog(t, None, b"\x00")
    problems = []
    try:
        problems = d.come_up()
        if problems:
            return ["rotation: " + p for p in problems]
        problems += d.opened(False)
        problems += d.await_pattern()
        off = shots_asymmetry(t, d, 3)
        if max(off) > 0.01:
            problems.append("rotation shows with the box cleared: asymmetry %r" % off)
        d.click(CHECK)
        on = shots_asymmetry(t, d, 3)
        print("asymmetry of the preview: box cleared %r, ticked %r" % (off, on))
        if not d.checked():
            problems.append("a click does not tick the box")
        if on[0] < 0.3 or max(on) < 0.5:
            problems.append("ticking the box does not turn the preview at once: asymmetry %r" % on)
        d.click(CHECK)
        off = shots_asymmetry(t, d, 3)
        if d.checked():
            problems.append("a second click does not clear the box")
        if max(off) > 0.01:
            problems.append("clearing the box does not stop the rotation at once: asymmetry %r" % off)
        d.click(CHECK)
        d.click(CANCEL)
        problems += d.finish()
        problems += d.file_after(SAME)
    finally:
        d.close()
    return ["rotation: " + p for p in problems]


def animates(t, d, rows=None):
    """True when the preview (or its first `rows` rows) changes within 5 s."""
    first = d.image(t.screenshot()).rows[:rows]
    return await_true(lambda: d.image(t.screenshot()).rows[:rows] != first, 5.0)


def box_of(d):
    box = d.probe.await_window(d.pid, "#32770")
    if box is None:
        return None, []
    return box, e2e.box_texts(d.probe, box)


def dismiss_box_by_key(t, d, box):
    """Return pressed in the error box, once it is the active window with the
    keyboard focus on one of its buttons."""
    buttons = [w.hwnd for w in d.probe.children(box.hwnd) if w.cls.lower() == "button"]

    def box_has_focus():
        said = d.probe.one("focus", box.hwnd).split()
        return said[0] == "focus" and int(said[3]) == box.hwnd and int(said[1]) in buttons

    if not await_true(box_has_focus):
        return ["the error box is not the active window with the focus on a button (%s)"
                % d.probe.one("focus", box.hwnd)]
    if not await_true(lambda: t.x_focus() == e2e.TITLE, 3.0):
        # With no window manager Wine moves the X focus itself when one of its
        # windows becomes active. Under load it has been seen to leave it on
        # the dialog although the box was active with its OK button focused;
        # a window manager gives the focus to the window that asks for it, so
        # the test does that here.
        print("the X focus stayed on %r; given to the box as a window manager would" % t.x_focus())
        t.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(e2e.TITLE), "windowfocus", "--sync")
        if not await_true(lambda: t.x_focus() == e2e.TITLE, 3.0):
            return ["the error box cannot take the X focus (X focus %r)" % t.x_focus()]
    t.xdotool("key", "Return")
    if not await_true(lambda: not [w for w in d.probe.windows(d.pid) if w.cls == "#32770"]):
        return ["Return does not close the error box"]
    return []


# Settings files that cannot be created: what, how, words of the system's reason.
# (A read-only file is no such case here: Wine lets root write it.) And one
# that is created but whose byte does not reach it, as on a full disk: the
# test build's first write fails, the next one works.
UNWRITABLE = [
    ("a directory named Corvane.ini", DIRECTORY, ("access", "denied")),
    ("the file held open by another process", "held", ("sharing",)),
    ("a write that fails after the file was created", "write", None),
]
WRITE_ERROR = "Stream write error."


def cannot_save(t, case):
    """OK: the error box with the create message; the dialog stays open and
    animating with its check box as it was; then OK again once the file is
    free (held) or Cancel (directory)."""
    what, how, reason = case
    if how == "write":
        d = Dialog(t, "/c", b"\x31", scr=t.faults_scr, env={"CORVANE_TEST_FAULT": "write"})
    else:
        d = Dialog(t, "/c", DIRECTORY if how == DIRECTORY else b"\x31")
    problems = []
    try:
        problems = d.come_up()
        if problems:
            return ["%s: %s" % (what, p) for p in problems]
        problems += d.opened(True)
        if how == "held" and not d.hold():
            return ["%s: cannot hold the settings file" % what]
        d.click(OK)
        box, texts = box_of(d)
        if box is None:
            problems.append("no error box; exit code %r" % d.probe.wait(d.pid, 0))
            return ["%s: %s" % (what, p) for p in problems]
        if box.text != e2e.TITLE:
            problems.append("box caption %r" % box.text)
        m = re.match(r'Cannot create file "(.*)"\. ([^.].*[^.])\.$', texts[0]) if len(texts) == 1 else None
        if how == "write":
            if texts != [WRITE_ERROR]:
                problems.append("box text %r, expected %r" % (texts, WRITE_ERROR))
        elif not m or m.group(1) != e2e.windows_path(d.ini) or not all(w in m.group(2).lower() for w in reason):
            problems.append("box text %r, expected 'Cannot create file \"%s\". <%s>.'"
                            % (texts, e2e.windows_path(d.ini), " ".join(reason)))
        # The box covers the lower part of the preview; the rows above it go on.
        covered = max(0, box.rect[1] - d.client[1] - IMAGE[1])
        if covered < 40 or not animates(t, d, covered):
            problems.append("the preview does not animate while the box is shown")
        problems += dismiss_box_by_key(t, d, box)
        if d.probe.wait(d.pid, 0) is not None:
            return ["%s: %s" % (what, p) for p in problems + ["the dialog closed after the failed save"]]
        if not d.checked():
            problems.append("the check box changed after the failed save")
        if not animates(t, d):
            problems.append("the preview does not animate after the box")
        if d.focused() != OK:
            problems.append("focus on %r after the box, expected OK" % d.focused())
        if d.owner_window().enabled:
            problems.append("the owner window is enabled while the dialog is still open")
        if how in ("held", "write"):
            d.release()
            d.click(OK)
            problems += d.finish()
            problems += d.file_after(b"\x01")
        else:
            d.click(CANCEL)
            problems += d.finish()
            problems += d.file_after(SAME)
    finally:
        d.close()
    return ["%s: %s" % (what, p) for p in problems]


def without_engine(t):
    """The settings file held open at the start: the open error box, then a
    dialog without a preview whose check box and OK do nothing harmful; OK
    closes without writing."""
    d = Dialog(t, None, b"\x31", hold_first=True)
    problems = []
    try:
        if not d.held:
            return ["without engine: cannot hold the settings file"]
        box, texts = box_of(d)
        expected = 'Cannot open file "%s". ' % e2e.windows_path(d.ini)
        if box is None or len(texts) != 1 or not texts[0].startswith(expected):
            return ["without engine: box %r %r, expected %r..." % (box, texts, expected)]
        if d.owner_window().enabled:
            problems.append("the owner window is enabled while the box is shown")
        problems += dismiss_box_by_key(t, d, box)
        up = d.come_up()
        if up:
            return ["without engine: " + p for p in problems + up]
        problems += d.opened(False)
        time.sleep(0.5)  # ticks that would crash without an engine
        shot = t.screenshot()
        if len(d.image(shot).colours(0, 0, IMAGE[2], IMAGE[3])) > 2:
            problems.append("a picture in the preview without an engine")
        d.click(CHECK)
        problems += d.do(("ticked", True))
        time.sleep(0.3)
        d.click(OK)
        problems += d.finish()
        d.release()
        problems += d.file_after(SAME)
    finally:
        d.close()
    return ["without engine: " + p for p in problems]


def main():
    t = Session(*sys.argv[1:4])
    problems = []
    try:
        t.xdotool("mousemove", 5, 5)
        problems += layout_and_picture(t)
        problems += rotation_follows_check_box(t)
        for case in CLOSING:
            problems += closing(t, case)
        for case in UNWRITABLE:
            problems += cannot_save(t, case)
        problems += without_engine(t)
        left = t.leftovers()
        if left:
            problems.append("processes left behind: %r" % left)
    finally:
        shutil.rmtree(t.tmp, ignore_errors=True)
    return e2e.report(problems, "%d closing cases, %d unwritable cases" % (len(CLOSING), len(UNWRITABLE)))


if __name__ == "__main__":
    sys.exit(main())
