# Bad input at scale, end to end: command lines of extreme length, with stray
# quotes, control characters and letters outside ASCII, each giving the mode
# that the first argument names (anything unknown: the settings dialog); and
# preview handles that are negative, too large, malformed or that belong to
# windows of another process. No case may crash, hang or end with a code
# other than 0. (Handles 0 and stale ones: test_preview.py.)
# Usage: test_bad_input.py CORVANE_SCR CORVANE_PROBE_EXE CORVANE_HOST_EXE
import sys
import time

import corvane_e2e as e2e

LONG = 30000  # characters; a Windows command line holds at most 32767

# Raw argument text after the program name and the form class it must bring
# up; "{host}" stands for the decimal handle of a host window of the probe.
COMMAND_LINES = [
    ("x" * LONG, "TForm3"),
    ("/s " + "y" * LONG, "TForm1"),
    ("/p {host} " + "z" * LONG, "TForm2"),
    ("/c " + '"' * LONG, "TForm3"),
    ("/s" + "/s" * (LONG // 2), "TForm3"),
    (" \x01\x02\x1f" * (LONG // 4) + "/s", "TForm1"),
    # Quotes: removed wherever they stand, empty pairs before an argument
    # skipped, an unterminated one running to the end of the line.
    ('"/s', "TForm1"),
    ('"/"s', "TForm1"),
    ('/"s"', "TForm1"),
    ('"" "" /p "{host}"', "TForm2"),
    ('"/s x"', "TForm3"),
    ('/s"  "', "TForm3"),
    # Control characters: codes 1 to 32 separate, 127 does not.
    ("\x01/s\x1f", "TForm1"),
    ("\r/p\x0b{host}\x0c", "TForm2"),
    ("\x7f/s", "TForm3"),
    ("/s\x7f", "TForm3"),
    # Letters outside ASCII are not lowered, and no look-alike counts.
    ("/\u0455", "TForm3"),         # Cyrillic dze, looks like s
    ("/\u017f", "TForm3"),         # long s, which Unicode case folding maps to s
    ("/\uff33", "TForm3"),         # fullwidth S
    ("/\uff30 {host}", "TForm3"),  # fullwidth P
    ("/s\u00a0", "TForm3"),        # no-break space is no separator
    ("\u00c9cran \u00e9teint", "TForm3"),
    ("/\U0001F600", "TForm3"),
    ("\u65e5\u672c\u8a9e /s", "TForm3"),
]

INVALID = "''%s'' is not a valid integer value."

# The preview's second argument ("{host}": a host window of corvane-host,
# "{hosthex}": its handle in hexadecimal) and what must follow:
#   "child": the preview runs as a child of the host window;
#   "quiet": the process ends at once with code 0, showing no window;
#   "box": the error box with the text given, then a stray pop-up that ends on WM_CLOSE.
HANDLES = [
    ("-1", "quiet", None),
    ("-2147483648", "quiet", None),
    ("-{host}", "quiet", None),
    ("2147483647", "quiet", None),
    ("4294967295", "box", INVALID % "4294967295"),
    ("18446744073709551615", "box", INVALID % "18446744073709551615"),
    ("99999999999999999999", "box", INVALID % "99999999999999999999"),
    ("-99999999999999999999", "box", INVALID % "-99999999999999999999"),
    ("{host}x", "box", INVALID % "{host}x"),
    ("1e3", "box", INVALID % "1e3"),
    ("0x{hosthex}", "child", None),
    ("${hosthex}", "child", None),
    ("+{host}", "child", None),
    ("000{host}", "child", None),
]


def command_lines(probe, scr):
    problems = []
    host = int(probe.one("host", 320, 240).split()[1])
    # All at once (a Wine start costs a second), then each looked at and closed.
    pids = [probe.start(scr.exe, raw.format(host=host)) for raw, _ in COMMAND_LINES]
    for pid, (raw, expected) in zip(pids, COMMAND_LINES):
        what = "%r" % (raw if len(raw) < 40 else raw[:20] + "...(%d characters)" % len(raw))
        form = probe.await_window(pid, expected)
        if form is None:
            problems.append("%s: no %s; exit %r, windows %r" % (what, expected, probe.wait(pid, 0), probe.windows(pid)))
            continue
        windows = probe.windows(pid)
        others = sorted(w.cls for w in e2e.form_windows(windows) if w.cls != expected)
        if others or any(w.cls == "#32770" for w in windows):
            problems.append("%s: more windows than %s: %r" % (what, expected, windows))
        if expected == "TForm2" and form.parent != host:
            problems.append("%s: the preview's parent is %d, not the host %d" % (what, form.parent, host))
        problems += e2e.closed(probe, pid, form, what)
    print("%d command lines tried" % len(COMMAND_LINES))
    return problems


def handles(host_exe, scr):
    problems = []
    host = e2e.Host(host_exe, scr, (700, 200, 160, 120), start=False)
    try:
        handle = host.geometry()[0]
        for pattern, outcome, message in HANDLES:
            text = pattern.format(host=handle, hosthex="%X" % handle)
            what = "/p %s" % text
            host.one("start-with", text)
            if outcome == "quiet":
                code = host.wait(15000)
                if code != (0, 0):
                    problems.append("%s: exit code and windows shown %r, expected (0, 0)" % (what, code))
                continue
            if outcome == "child":
                if host.preview() is None:
                    problems.append("%s: no preview in the host; windows %r" % (what, host.ask("windows")))
            else:
                box = host.ask("box", 15000)
                want = ["box " + e2e.TITLE, "text " + message.format(host=handle)]
                if box != want:
                    problems.append("%s: error box %r, expected %r" % (what, box, want))
                    host.one("kill")
                    host.wait()
                    continue
                host.one("dismiss")
                if host.one("top", 15000).split()[0] != "top":
                    problems.append("%s: no window after the box" % what)
            problem = host.close_preview(what)
            if problem:
                problems.append(problem)
    finally:
        host.close()
    print("%d preview handles tried" % len(HANDLES))
    return problems


def foreign_windows(probe, scr, dialog_scr):
    """The preview in windows of another program that is no screen-saver host:
    the hidden application window of a running settings dialog, and a control
    inside that dialog. It becomes their child, as large as they are, and
    ends with code 0 when the other program ends and takes its windows along."""
    problems = []
    dialog = probe.start(dialog_scr.exe)
    form = probe.await_window(dialog, "TForm3")
    if form is None:
        return ["no settings dialog to lend its windows"]
    app = e2e.application_window(probe.windows(dialog))
    controls = [w for w in probe.children(form.hwnd) if w.rect[2] > w.rect[0] and w.rect[3] > w.rect[1]]
    targets = [("the hidden application window of another program", app)]
    if controls:
        targets.append(("a %s control of another program" % controls[0].cls, controls[0]))
    previews = []
    for what, target in targets:
        pid = probe.start(scr.exe, "/p %d" % target.hwnd)
        preview = probe.await_window(pid, "TForm2")
        previews.append(pid)
        if preview is None:
            problems.append("%s: no preview; exit %r" % (what, probe.wait(pid, 0)))
            continue
        size = lambda r: (r[2] - r[0], r[3] - r[1])
        # Another process can see the window before its create handler has
        # given it its parent and both sides of its size: wait until it settles.
        deadline = time.monotonic() + 5 * e2e.PATIENCE
        while (preview.parent != target.hwnd or size(preview.rect) != size(target.rect)) and time.monotonic() < deadline:
            time.sleep(0.1)
            now = [w for w in probe.windows(pid) if w.cls == "TForm2"]
            if now:
                preview = now[0]
        if preview.parent != target.hwnd or size(preview.rect) != size(target.rect):
            problems.append("%s: preview %r with parent %d, expected a child of %r" % (what, preview, preview.parent,
                                                                                     target))
    probe.post(form.hwnd, e2e.WM_CLOSE)
    if probe.wait(dialog, 15000) != 0:
        problems.append("the settings dialog lending its windows did not end with 0")
    for pid, (what, _) in zip(previews, targets):
        code = probe.wait(pid, 15000)
        if code != 0:
            problems.append("%s: the preview ended with %r when the other program ended" % (what, code))
    print("%d windows of another program tried" % len(targets))
    return problems


def main():
    scr_path, probe_exe, host_exe = sys.argv[1:4]
    scr, dialog_scr = e2e.SaverCopy(scr_path), e2e.SaverCopy(scr_path)
    probe = e2e.Probe(probe_exe)
    problems = []
    try:
        problems += command_lines(probe, scr)
        problems += handles(host_exe, scr.exe)
        problems += foreign_windows(probe, scr, dialog_scr)
    finally:
        probe.close()
        scr.remove()
        dialog_scr.remove()
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
