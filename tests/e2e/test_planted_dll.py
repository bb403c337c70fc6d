# No DLL beside Corvane.scr is loaded but the program itself: a test DLL that
# records its loading is copied beside a copy of Corvane.scr under the name of
# each DLL the program loads at run time, Wine told to prefer such a DLL to
# its own (native before builtin), and the program run in each mode: the
# saver (/s), the preview (/p) in corvane-host and the settings dialog, each
# until its window has come up and been painted. None may record.
# Usage: test_planted_dll.py CORVANE_SCR CORVANE_PROBE_EXE CORVANE_HOST_EXE PLANTED_DLL
import glob
import os
import shutil
import sys
import time

import corvane_e2e as e2e

# The DLLs Corvane.scr loads at run time, from the system folder only.
PLANTED = ["uxtheme", "shcore"]


def planted_env():
    env = e2e.wine_env()
    env["WINEDLLOVERRIDES"] += ";" + ",".join(PLANTED) + "=n,b"
    return env


def painted_pause():
    """Time for the window to paint (the dialog's buttons load the visual styles then)."""
    time.sleep(2 * e2e.PATIENCE)


def run_by_probe(copy, probe_exe, args, cls, loads=None):
    """The program in one mode until its window is painted, then closed; with
    `loads`, that DLL must be in the process, from the system folder."""
    probe = e2e.Probe(probe_exe, extra_env={"WINEDLLOVERRIDES": planted_env()["WINEDLLOVERRIDES"]})
    problems = []
    what = args or "dialog"
    try:
        pid = probe.start(copy.exe, args)
        form = probe.await_window(pid, cls)
        if form is None:
            return ["%s: no %s window; windows %r, exit code %r" % (what, cls, probe.windows(pid), probe.wait(pid, 0))]
        painted_pause()
        if loads:
            modules = [m.split(" ", 1)[1].lower() for m in probe.ask("modules", pid) if m.startswith("module ")]
            if not any(m.endswith("\\system32\\" + loads) for m in modules):
                problems.append("%s: %s is not loaded from the system folder: %r" % (what, loads, modules))
        return problems + e2e.closed(probe, pid, form, what)
    finally:
        probe.close()


def saver(copy, probe_exe, host_exe):
    return run_by_probe(copy, probe_exe, "/s", "TForm1")


def dialog(copy, probe_exe, host_exe):
    # Its buttons are drawn with the visual styles: uxtheme is loaded, from System32.
    return run_by_probe(copy, probe_exe, None, "TForm3", loads="uxtheme.dll")


def preview(copy, probe_exe, host_exe):
    host = e2e.Host(host_exe, copy.exe, (100, 100, 420, 340), env=planted_env())
    try:
        if host.preview() is None:
            return ["/p: no preview in the host; host said %r" % (host.started,)]
        painted_pause()
        problem = host.close_preview("/p")
        return [problem] if problem else []
    finally:
        host.close()


def main():
    scr, probe_exe, host_exe, planted_dll = sys.argv[1:5]
    problems = []
    for mode in (saver, preview, dialog):
        copy = e2e.SaverCopy(scr)
        try:
            for name in PLANTED:
                shutil.copy2(planted_dll, os.path.join(copy.dir, name + ".dll"))
            problems += mode(copy, probe_exe, host_exe)
            for record in sorted(glob.glob(os.path.join(copy.dir, "*.loaded"))):
                with open(record, "rb") as f:
                    command = f.read().decode("utf-16-le", "replace")
                problems.append("%s: %s beside the program was loaded (by %s)"
                                % (mode.__name__, os.path.basename(record)[:-len(".loaded")], command))
        finally:
            copy.remove()
    return e2e.report(problems, "3 modes, %d planted DLLs" % len(PLANTED))


if __name__ == "__main__":
    sys.exit(main())
