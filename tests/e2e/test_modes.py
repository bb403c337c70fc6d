# For each kind of command line, Corvane.scr comes up with exactly the one
# window class of its mode as its window, the application window is titled
# "Corvane XE", and closing the window ends the process with exit code 0.
# Usage: test_modes.py CORVANE_SCR CORVANE_PROBE_EXE
import sys

import corvane_e2e as e2e

# Raw argument text after the program name (None: no arguments) and the form
# class expected; "{host}" stands for the handle of a host window.
CASES = [
    (None, "TForm3"),
    ("/s", "TForm1"),
    ("/S", "TForm1"),
    ('"/s"', "TForm1"),
    ("/s 123", "TForm1"),
    ("/p {host}", "TForm2"),
    ("/P {host}", "TForm2"),
    ("/c", "TForm3"),
    ("/c:1234", "TForm3"),
    ("/scr", "TForm3"),
    ("-s", "TForm3"),
    ('" /s"', "TForm3"),
    ("x", "TForm3"),
]


def check(probe, pid, raw, expected, host):
    problems = []
    form = probe.await_window(pid, expected)
    if form is None:
        return ["%r: no %s window; windows: %r" % (raw, expected, probe.windows(pid))]
    windows = probe.windows(pid)
    classes = sorted(w.cls for w in e2e.form_windows(windows))
    if classes != [expected]:
        problems.append("%r: form windows %r, expected only %s" % (raw, classes, expected))
    app = e2e.application_window(windows)
    if app is None or app.text != e2e.TITLE:
        problems.append("%r: application window %r" % (raw, app))
    if expected == "TForm2":
        if form.parent != host.hwnd:
            problems.append("%r: preview's parent is %d, not the host %d" % (raw, form.parent, host.hwnd))
        width = lambda r: (r[2] - r[0], r[3] - r[1])
        if width(form.rect) != width(host.rect):
            problems.append("%r: preview %r, host %r" % (raw, form.rect, host.rect))
    return problems + e2e.closed(probe, pid, form, "%r" % raw)


def main():
    scr_path, probe_exe = sys.argv[1], sys.argv[2]
    problems = []
    with e2e.copy_and_probe(scr_path, probe_exe) as (scr, probe):
        answer = probe.one("host", 320, 240)
        host_hwnd = int(answer.split()[1])
        host = e2e.Window(probe.one("describe", host_hwnd))
        # All processes start at once (a Wine start costs a second), then
        # each is looked at and closed in turn.
        pids = [probe.start(scr.exe, None if raw is None else raw.format(host=host_hwnd)) for raw, _ in CASES]
        for pid, (raw, expected) in zip(pids, CASES):
            problems += check(probe, pid, raw, expected, host)
    return e2e.report(problems, "%d cases" % len(CASES))


if __name__ == "__main__":
    sys.exit(main())
