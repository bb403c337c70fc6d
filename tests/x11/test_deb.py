# The Debian package: installed as a user installs it (apt installing the
# .deb file, which runs dpkg -i), it puts the program and its option
# description where XScreenSaver looks and its freedesktop entry where MATE's
# saver looks; the daemon then runs it by its bare name, from there, and the
# settings program runs it in its preview; `corvane --install-xscreensaver`
# lists it for a new user's running daemon; MATE's saver shows it, chosen in
# its settings, word for word, until a key; removing the package takes the
# files away again. Needs root; leaves the machine as it found it (a corvane
# package installed before the test is left alone).
# Usage: test_deb.py PACKAGE_DIR CORVANE_FRAME
import glob
import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import xsession as xs
from test_xscreensaver_install import new_user

PROGRAM = "/usr/libexec/xscreensaver/corvane"
DESCRIPTION = "/usr/share/xscreensaver/config/corvane.xml"
WAYLAND_PROGRAM = "/usr/bin/corvane-wayland"
DESKTOP_ENTRY = "/usr/share/applications/screensavers/corvane.desktop"
SKIP = 77
# Another apt may hold the lock for a while (other installs on the machine);
# each apt run ends within APT_TIMEOUT whatever happens, both well inside
# the test's own 900 s.
APT = ["apt-get", "-o", "DPkg::Lock::Timeout=300", "-y", "-q"]
APT_TIMEOUT = 360


def apt(*args):
    """(exit code, standard error or output); code None when apt did not end within APT_TIMEOUT."""
    try:
        p = subprocess.run(APT + list(args), capture_output=True, text=True, timeout=APT_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, "apt-get %s did not end within %d s" % (" ".join(args), APT_TIMEOUT)
    return p.returncode, (p.stderr or p.stdout).strip()


def installed():
    p = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "corvane"], capture_output=True, text=True, timeout=60)
    return "install ok installed" in p.stdout


def check_description():
    root = ET.parse(DESCRIPTION).getroot()
    problems = []
    if root.tag != "screensaver" or root.get("name") != "corvane" or root.get("_label") != "Corvane XE":
        problems.append("corvane.xml: root element %s %s" % (root.tag, root.attrib))
    if [c.get("arg") for c in root.findall("command")] != ["--root"]:
        problems.append("corvane.xml: the command is not --root")
    boxes = [(b.get("id"), b.get("arg-unset"), b.get("arg-set")) for b in root.findall("boolean")]
    if boxes != [("rotation", "--no-rotation", None)]:
        problems.append("corvane.xml: check boxes %s" % boxes)
    if not (root.findtext("_description") or "").strip():
        problems.append("corvane.xml: no description")
    return problems


def run_installed(frames):
    """The daemon and the settings program run the installed program by its bare name."""
    problems = []
    display = xs.Xvfb()
    daemon = xs.Daemon(display.name, [("", "corvane --root")], [])
    try:
        daemon.start()
        daemon.command("-select", "1")
        pids = xs.wait_until(lambda: xs.processes_of(PROGRAM), 15)
        if len(pids) != 1:
            return ["activation started %d processes of %s" % (len(pids), PROGRAM)]
        pid = pids[0]
        xs.wait_until(lambda: xs.process_age(pid) > 1.8, 10)
        problem = frames.check(xs.screenshot(display.name), "on", xs.newest_frame(pid))
        if problem:
            problems.append("installed, activated: " + problem)
        watch = xs.ExitWatch(pid)
        subprocess.run(["xdotool", "key", "a"], env={"DISPLAY": display.name}, check=True, timeout=30)
        code, took = watch.result(10)
        if code != 0:
            problems.append("installed, after a key: exit %r" % (code,))
        settings = subprocess.Popen(daemon.user_argv(["xscreensaver-settings"]), env=daemon.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            pids = xs.processes_where(PROGRAM, lambda pid: "--window-id" in xs.cmdline_of(pid), 30)
            if len(pids) != 1:
                problems.append("the settings program did not run the installed program in its preview")
            else:
                pid = pids[0]
                window = int(xs.environ_of(pid)[b"XSCREENSAVER_WINDOW"], 0)
                xs.wait_until(lambda: xs.process_age(pid) > 1.0, 10)
                if xs.blank(xs.screenshot(display.name, window)):
                    problems.append("the preview of the installed program is blank")
        finally:
            settings.terminate()
            settings.wait(10)
    finally:
        daemon.stop()
        display.stop()
    return problems


def run_in_mate(frames):
    """MATE's saver, its theme set to our entry, runs the program full screen; a key ends it."""
    code, out, err = xs.run(["desktop-file-validate", DESKTOP_ENTRY], {"PATH": "/usr/bin:/bin"})
    problems = [] if code == 0 and "error:" not in out + err else ["desktop-file-validate: " + (out + err).strip()]
    display = xs.Xvfb()
    mate = None
    try:
        mate = xs.MateSaver(display.name, "screensavers-corvane")
        mate.start()
        mate.command("--activate")
        pids = xs.wait_until(lambda: xs.processes_of(PROGRAM), 15)
        if len(pids) != 1:
            return problems + ["activation started %d processes of %s" % (len(pids), PROGRAM)]
        pid = pids[0]
        if xs.cmdline_of(pid)[1:] != ["--root"]:
            problems.append("MATE ran %s" % xs.cmdline_of(pid))
        xs.wait_until(lambda: xs.process_age(pid) > 1.5, 10)
        problem = frames.check(xs.screenshot(display.name), "on", xs.newest_frame(pid))
        if problem:
            problems.append(problem)
        watch = xs.ExitWatch(pid)
        subprocess.run(["xdotool", "key", "a"], env={"DISPLAY": display.name}, check=True, timeout=30)
        code, _ = watch.result(10)
        if code != 0:
            problems.append("after a key: exit %r" % (code,))
        if "is active" in mate.command("--query")[1]:
            problems.append("the saver is still active after a key")
        problems += ["preferences: " + p for p in mate_preview(mate, frames)]
    finally:
        if mate:
            mate.stop()
        display.stop()
    return problems


def mate_preview(mate, frames):
    """MATE's preferences program runs the chosen theme in its preview area; closing it ends the program with 0."""
    prefs = subprocess.Popen(mate.user_argv(["mate-screensaver-preferences"]), env=mate.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pids = xs.processes_where(PROGRAM, lambda pid: b"XSCREENSAVER_WINDOW" in xs.environ_of(pid), 30)
        if len(pids) != 1:
            return ["the preview started %d processes of %s" % (len(pids), PROGRAM)]
        pid = pids[0]
        window = int(xs.environ_of(pid)[b"XSCREENSAVER_WINDOW"], 0)
        xs.wait_until(lambda: xs.process_age(pid) > 1.0, 10)
        problems = []
        problem = frames.check(xs.screenshot(mate.display, window), "on", xs.newest_frame(pid))
        if problem:
            problems.append(problem)
        watch = xs.ExitWatch(pid)
        xs.end_process(prefs)
        code, _ = watch.result(10)
        if code != 0:
            problems.append("after the preferences closed the preview ended with %r, not 0" % (code,))
        return problems
    finally:
        xs.end_process(prefs)


def installed_for_new_user(frames):
    """corvane --install-xscreensaver, then the running daemon runs the installed program."""
    display = xs.Xvfb()
    daemon = xs.Daemon(display.name, [], [], settings=False)
    try:
        daemon.start()
        return new_user(daemon, frames, PROGRAM)
    finally:
        daemon.stop()
        display.stop()


def main():
    package_dir, frame_exe = sys.argv[1:3]
    # The Wayland program is in the package when the build made it.
    wayland = len(sys.argv) > 3 and sys.argv[3] == "1"
    if os.geteuid() != 0:
        print("skipped: installing a package needs root")
        return SKIP
    if installed():
        print("skipped: a corvane package is installed already; the test would replace and remove it")
        return SKIP
    debs = glob.glob(os.path.join(package_dir, "corvane_*_*.deb"))
    if len(debs) != 1:
        print("FAIL: expected one corvane_<version>_<arch>.deb in %s, found %s" % (package_dir, debs))
        return 1
    frames = xs.Frames(frame_exe)
    results = []
    start = time.monotonic()
    code, text = apt("install", "--no-install-recommends", os.path.abspath(debs[0]))
    try:
        problem = None if code == 0 and installed() else "apt install ./%s: %s" % (
            os.path.basename(debs[0]), text[-300:])
        results.append(("apt install ./corvane_<version>_<arch>.deb (%.0f s)" % (time.monotonic() - start), problem))
        if not problem:
            missing = [f for f in (PROGRAM, DESCRIPTION, DESKTOP_ENTRY) if not os.path.isfile(f)]
            if not os.access(PROGRAM, os.X_OK):
                missing.append(PROGRAM + " (not executable)")
            results.append(("the program and its description where XScreenSaver looks",
                            "missing: %s" % missing if missing else None))
            if wayland:
                run = subprocess.run([WAYLAND_PROGRAM, "--help"], capture_output=True, text=True, timeout=30)
                results.append(("corvane-wayland in /usr/bin runs",
                                None if run.returncode == 0 and "--background" in run.stdout
                                else "exit %d: %s" % (run.returncode, run.stderr.strip()[-200:])))
            if not missing:
                results.append(("corvane.xml: name, command, rotation box, description",
                                "; ".join(check_description())))
                results.append(("XScreenSaver runs it by name from there; the settings program previews it",
                                "; ".join(run_installed(frames))))
                results.append(("corvane --install-xscreensaver: a new user's running daemon runs it; "
                                "uninstall removes the file", "; ".join(installed_for_new_user(frames))))
                results.append(("MATE's saver runs it from its desktop entry: frames, a key ends it; its preferences preview it",
                                "; ".join(run_in_mate(frames))))
    finally:
        if installed():
            code, text = apt("remove", "corvane")
            left = [f for f in (PROGRAM, DESCRIPTION, DESKTOP_ENTRY, WAYLAND_PROGRAM) if os.path.exists(f)]
            results.append(("apt remove corvane takes the files away",
                            None if code == 0 and not left and not installed()
                            else "exit %s, left %s: %s" % (code, left, text[-200:])))
        frames.remove()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
