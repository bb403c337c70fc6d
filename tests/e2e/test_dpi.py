# The saver on a display scaled to 150 % (144 DPI, Wine's LogPixels in an X
# display and a Wine prefix of this test's own): its window covers the whole
# physical screen and shows the engine's frames at the physical size, word for
# word; and which display-scaling declaration each mode makes: the saver
# per-monitor (v2 tried first), the preview and the dialog none (the test
# build of the program reports what it tried).
# Usage: test_dpi.py CORVANE_SCR CORVANE_TEST_SCR CORVANE_PROBE_EXE CORVANE_FRAME_EXE WINEPREFIX_DIR
import os
import re
import sys
import time

import corvane_e2e as e2e
import own_display
import test_saver as saver_test

DPI = 144
SCREEN = (0, 0) + saver_test.SCREEN


def saver_fills_physical_screen(session):
    problems = []
    session.xdotool("mousemove", "640", "400")
    saver = saver_test.Saver(session, settings=b"\x00")
    try:
        # The probe sees windows in physical pixels, as the screenshots do.
        if saver.probe.one("physical") != "physical":
            return ["the probe cannot see physical pixels"]
        if not saver_test.ready(session, saver, problems, "144 DPI"):
            return problems
        form = saver.form()
        client = saver.probe.one("client", form.hwnd).split()
        if form.rect != SCREEN or e2e.rect(client[1]) != SCREEN:
            problems.append("144 DPI: saver window %r, client %s, expected %r" % (form.rect, client[1], SCREEN))
        awareness = saver.probe.one("dpi-awareness", form.hwnd)
        print("saver window at %d DPI: %s" % (DPI, awareness))
        if not awareness.startswith("awareness per-monitor") or not awareness.endswith("dpi %d" % DPI):
            problems.append("144 DPI: saver window %s" % awareness)
        shot = session.screenshot()
        k = saver_test.find_frame(shot)
        if k is None:
            problems.append("144 DPI: the screen shows no frame of the pattern at its physical size")
        else:
            mismatch = saver_test.frame_matches(session, shot, k)
            if mismatch:
                problems.append("144 DPI: %s" % mismatch)
        session.xdotool("key", "a")
        if saver.exit_code() != 0:
            problems.append("144 DPI: the saver did not end with exit code 0 on a key")
    finally:
        saver.close()
    return problems


# Each mode: its arguments ({host}: a host window's handle), its window class,
# and the whole report of its process: the declarations tried and the
# awareness the system then gives. The saver tries per-monitor v2 first and
# goes down the list only while the system refuses, stopping at the first
# declaration accepted (Wine 8 makes every program per-monitor aware from the
# start and refuses every per-monitor declaration); whatever it declared, it
# must end up per-monitor aware. The others try nothing.
SAVER_REPORT = re.compile(r"tried per-monitor-v2 (accepted|refused, per-monitor (accepted|refused, per-monitor-shcore "
                          r"(accepted|refused, system-aware (accepted|refused))))\nawareness per-monitor$")
NOTHING = re.compile(r"tried nothing\nawareness \S+$")
MODES = [
    ("/s", "TForm1", SAVER_REPORT),
    ("/p {host}", "TForm2", NOTHING),
    ("/c", "TForm3", NOTHING),
]


def declarations_per_mode(session, test_scr):
    problems = []
    copy = e2e.SaverCopy(test_scr)
    report = os.path.join(copy.dir, "dpi.txt")
    probe = e2e.Probe(session.probe_exe, extra_env={"CORVANE_TEST_DPI_REPORT": e2e.windows_path(report)})
    try:
        host = probe.one("host", 320, 240).split()[1]
        for args, cls, expected in MODES:
            if os.path.exists(report):
                os.remove(report)
            pid = probe.start(copy.exe, args.format(host=host))
            form = probe.await_window(pid, cls)
            if form is None:
                problems.append("%s: no %s window" % (args, cls))
                continue
            seen = probe.one("dpi-awareness", form.hwnd)
            probe.post(form.hwnd, e2e.WM_CLOSE)
            code = probe.wait(pid)
            deadline = time.monotonic() + 10
            while not os.path.exists(report) and time.monotonic() < deadline:
                time.sleep(0.1)
            lines = open(report).read().splitlines() if os.path.exists(report) else []
            print("%s: %s; its window as the probe sees it: %s" % (args.split()[0], "; ".join(lines), seen))
            if code != 0 or not expected.match("\n".join(lines)):
                problems.append("%s: exit code %r, report %r, expected %r" % (args, code, lines, expected.pattern))
    finally:
        probe.close()
        copy.remove()
    return problems


def main():
    scr, test_scr, probe_exe, frame_exe, prefix_dir = sys.argv[1:6]
    with own_display.own_desk([saver_test.SCREEN], prefix_dir,
                              [(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", DPI)]):
        session = saver_test.Session(scr, probe_exe, frame_exe)
        _, out = session.run([e2e.WINE, probe_exe, "dpi"])
        if not out.startswith("dpi %d " % DPI):
            return e2e.report(["the bench is not at %d DPI: %s" % (DPI, out.strip())])
        print(out.splitlines()[0])

        def declarations_of_test_build(session):
            return declarations_per_mode(session, test_scr)
        problems = own_display.run_cases(session, (saver_fills_physical_screen, declarations_of_test_build))
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
