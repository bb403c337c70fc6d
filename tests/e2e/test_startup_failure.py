# Failures during start-up show the standard error box, captioned "Corvane XE",
# and the process still ends with exit code 0:
#  - the create handler fails (the shipped Corvane.scr with its settings file
#    held open by another process): box with the file error, then the saver
#    window runs as the main window;
#  - the window cannot be made when the loop starts (test build with an
#    injected fault): box with the message, no window, exit 0;
#  - the same with a failure that is no Exception: box without text, exit 0.
# Usage: test_startup_failure.py CORVANE_SCR CORVANE_FAULTS_SCR CORVANE_PROBE_EXE
import sys

import corvane_e2e as e2e


def dismiss(probe, box):
    probe.post(box.hwnd, e2e.WM_COMMAND, e2e.IDOK, 0)


def create_handler_failure(scr_path, probe_exe):
    problems = []
    scr = e2e.SaverCopy(scr_path)
    probe = e2e.Probe(probe_exe)
    ini = e2e.windows_path(scr.dir + "/Corvane.ini")
    try:
        if probe.one("hold", ini) != "held":
            return ["cannot hold the settings file"]
        pid = probe.start(scr.exe, "/s")
        box = probe.await_window(pid, "#32770")
        if box is None:
            return ["create handler failure: no error box; windows %r" % probe.windows(pid)]
        texts = e2e.box_texts(probe, box)
        if box.text != e2e.TITLE:
            problems.append("box caption %r" % box.text)
        if not any(t.startswith("Cannot open file") and t.endswith(".") for t in texts):
            problems.append("box text %r" % texts)
        dismiss(probe, box)
        form = probe.await_window(pid, "TForm1")
        if form is None:
            return problems + ["no saver window after the box; windows %r" % probe.windows(pid)]
        probe.post(form.hwnd, e2e.WM_CLOSE)
        code = probe.wait(pid)
        if code != 0:
            problems.append("exit code %r" % code)
        probe.one("release", ini)
    finally:
        probe.close()
        scr.remove()
    return problems


def start_up_failure(faults_path, probe_exe, fault, expect_text):
    problems = []
    scr = e2e.SaverCopy(faults_path)
    probe = e2e.Probe(probe_exe, extra_env={"CORVANE_TEST_FAULT": fault})
    try:
        pid = probe.start(scr.exe, "/s")
        box = probe.await_window(pid, "#32770")
        if box is None:
            return ["%s: no error box; windows %r" % (fault, probe.windows(pid))]
        if box.text != e2e.TITLE:
            problems.append("%s: box caption %r" % (fault, box.text))
        texts = e2e.box_texts(probe, box)
        if not expect_text(texts):
            problems.append("%s: box text %r" % (fault, texts))
        forms = e2e.form_windows(probe.windows(pid))
        if forms:
            problems.append("%s: form windows %r" % (fault, forms))
        dismiss(probe, box)
        code = probe.wait(pid)
        if code != 0:
            problems.append("%s: exit code %r" % (fault, code))
    finally:
        probe.close()
        scr.remove()
    return problems


def main():
    scr_path, faults_path, probe_exe = sys.argv[1:4]
    problems = create_handler_failure(scr_path, probe_exe)
    problems += start_up_failure(faults_path, probe_exe, "window",
                                 lambda texts: len(texts) == 1 and texts[0].startswith("Error creating window"))
    problems += start_up_failure(faults_path, probe_exe, "window-foreign", lambda texts: texts == [])
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
