# Injected platform faults in a running program (test build CorvaneFaults.scr,
# armed by CORVANE_TEST_FAULT), and proof that the shipped Corvane.scr has none
# of the injection:
#  - the engine's timer cannot be armed at start: the standard error box says
#    "Not enough timers available.", the saver window still comes up, and the
#    process ends with code 0 after the window is closed;
#  - a worker cannot be started in the middle of the animation: one box with
#    "Thread creation error: ...", and after OK the animation goes on.
# Usage: test_faults.py CORVANE_SCR CORVANE_FAULTS_SCR CORVANE_PROBE_EXE
import sys
import tempfile
import time

import corvane_e2e as e2e

FAULT_VARIABLE = "CORVANE_TEST_FAULT"


def shipped_has_no_injection(scr_path, faults_path):
    def holds(path, text):
        data = open(path, "rb").read()
        return text.encode("ascii") in data or text.encode("utf-16-le") in data

    problems = []
    # The test build shows the check can see the plan when it is there.
    if not holds(faults_path, FAULT_VARIABLE):
        problems.append("the test build lacks %s: the check below proves nothing" % FAULT_VARIABLE)
    for marker in (FAULT_VARIABLE, "TakeThreadStartFault", "FailTimerArming"):
        if holds(scr_path, marker):
            problems.append("shipped %s holds %r" % (scr_path, marker))
    return problems


def boxes(probe, pid):
    return [w for w in probe.windows(pid) if w.cls == "#32770"]


def timer_cannot_be_armed(faults_path, probe_exe):
    with e2e.copy_and_probe(faults_path, probe_exe, {FAULT_VARIABLE: "timer"}) as (scr, probe):
        pid = probe.start(scr.exe, "/s")
        box, texts, problems = e2e.error_box(probe, pid, "timer")
        if box is None:
            return problems
        if texts != ["Not enough timers available."]:
            problems.append("timer: box text %r" % texts)
        probe.post(box.hwnd, e2e.WM_COMMAND, e2e.IDOK, 0)
        form = probe.await_window(pid, "TForm1")
        if form is None:
            return problems + ["timer: no saver window after the box; windows %r" % probe.windows(pid)]
        time.sleep(1)
        if boxes(probe, pid):
            problems.append("timer: a second box %r" % boxes(probe, pid))
        return problems + e2e.closed(probe, pid, form, "timer")


def worker_start_fails_while_running(faults_path, probe_exe):
    # Two or more workers a frame: start number 60 fails in the first two seconds.
    with e2e.copy_and_probe(faults_path, probe_exe, {FAULT_VARIABLE: "thread-start:60"}) as (scr, probe):
        work = tempfile.mkdtemp(prefix="corvane-faults-")
        try:
            pid = probe.start(scr.exe, "/s")
            form = probe.await_window(pid, "TForm1")
            if form is None:
                return ["thread: no saver window; windows %r" % probe.windows(pid)]
            box, texts, problems = e2e.error_box(probe, pid, "thread", 20000)
            if box is None:
                return problems
            if len(texts) != 1 or not texts[0].startswith("Thread creation error: ") or not texts[0].endswith("."):
                problems.append("thread: box text %r" % texts)
            probe.post(box.hwnd, e2e.WM_COMMAND, e2e.IDOK, 0)
            deadline = time.time() + 10
            while boxes(probe, pid) and time.time() < deadline:
                time.sleep(0.1)
            if boxes(probe, pid):
                return problems + ["thread: box still there after OK"]
            # The animation goes on: the middle of the screen keeps changing.
            region = (540, 300, 740, 500)
            signatures = set()
            for _ in range(4):
                signatures.add(e2e.screen_signature(region, work))
                time.sleep(0.3)
            if len(signatures) < 2:
                problems.append("thread: the picture no longer changes after OK")
            if boxes(probe, pid):
                problems.append("thread: another box %r" % boxes(probe, pid))
            if probe.wait(pid, 0) is not None:
                problems.append("thread: the process ended by itself")
            return problems + e2e.closed(probe, pid, form, "thread")
        finally:
            e2e.shutil.rmtree(work, ignore_errors=True)


def main():
    scr_path, faults_path, probe_exe = sys.argv[1:4]
    problems = shipped_has_no_injection(scr_path, faults_path)
    problems += timer_cannot_be_armed(faults_path, probe_exe)
    problems += worker_start_fails_while_running(faults_path, probe_exe)
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
