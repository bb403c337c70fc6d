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
    with e2e.copy_and_probe(scr_path, probe_exe) as (scr, probe):
        ini = e2e.windows_path(scr.dir + "/Corvane.ini")
        if probe.one("hold", ini) != "held":
            return ["cannot hold the settings file"]
        pid = probe.start(scr.exe, "/s")
        box, texts, problems = e2e.error_box(probe, pid, "create handler failure")
        if box is None:
            return problems
        if not any(t.startswith("Cannot open file") and t.endswith(".") for t in texts):
            problems.append("create handler failure: box text %r" % texts)
        dismiss(probe, box)
        form = probe.await_window(pid, "TForm1")
        if form is None:
            return problems + ["create handler failure: no saver window after the box; windows %r"
                               % probe.windows(pid)]
        problems += e2e.closed(probe, pid, form, "create handler failure")
        probe.one("release", ini)
        return problems


def start_up_failure(faults_path, probe_exe, fault, expect_text):
    with e2e.copy_and_probe(faults_path, probe_exe, {"CORVANE_TEST_FAULT": fault}) as (scr, probe):
        pid = probe.start(scr.exe, "/s")
        box, texts, problems = e2e.error_box(probe, pid, fault)
        if box is None:
            return problems
        if not expect_text(texts):
            problems.append("%s: box text %r" % (fault, texts))
        forms = e2e.form_windows(probe.windows(pid))
        if forms:
            problems.append("%s: form windows %r" % (fault, forms))
        dismiss(probe, box)
        code = probe.wait(pid)
        if code != 0:
            problems.append("%s: exit code %r" % (fault, code))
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
