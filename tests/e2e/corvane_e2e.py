# Helpers of the end-to-end tests: a copy of Corvane.scr in a folder of its
# own, the probe (corvane-probe.exe under Wine) that starts it and looks at
# its windows, and corvane-host, which plays the host of its preview. Python 3
# standard library only; runs in the Wine session that the test script
# provides (DISPLAY, CORVANE_WINEPREFIX, and CORVANE_WINE_LOADER with
# CORVANE_WINEARCH for 32-bit Wine; 64-bit Wine when they are not set).
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
from contextlib import contextmanager

WINE = os.environ.get("CORVANE_WINE_LOADER") or "/usr/lib/wine/wine64"
WINEARCH = os.environ.get("CORVANE_WINEARCH") or "win64"
# Under 32-bit Wine every instruction of Wine and of the program is emulated:
# every wait for the program lasts this many times longer (CORVANE_E2E_PATIENCE
# sets it). Waits end as soon as their condition holds, so this costs nothing
# when all is well.
PATIENCE = float(os.environ.get("CORVANE_E2E_PATIENCE") or (3 if WINEARCH == "win32" else 1))


def patient_ms(timeout_ms):
    return int(timeout_ms * PATIENCE)
FORM_CLASSES = ("TForm1", "TForm2", "TForm3")
TITLE = "Corvane XE"


def wine_env():
    env = dict(os.environ)
    prefix = env.get("CORVANE_WINEPREFIX")
    if not prefix or not env.get("DISPLAY"):
        raise SystemExit("DISPLAY and CORVANE_WINEPREFIX must come from the Wine session (scripts/wine-session.sh)")
    env.update(WINEPREFIX=prefix, WINEARCH=WINEARCH, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def windows_path(path):
    """The Wine (Z: drive) name of a Unix path."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Window:
    def __init__(self, line):
        f = line.split("\t")
        self.hwnd = int(f[0])
        self.cls = f[1]
        self.text = f[2]
        self.visible = f[3] == "visible"
        self.enabled = f[4] == "enabled"
        self.parent = int(f[5])
        self.owner = int(f[6])
        self.rect = tuple(int(v) for v in f[7].split(","))
        self.pid = int(f[8])

    def __repr__(self):
        return "<%s %r %d %s>" % (self.cls, self.text, self.hwnd, self.rect)


class LineProgram:
    """A Windows console program kept running under Wine: one command line in,
    lines up to "end" out. A program that does not answer within `timeout`
    seconds is killed, and the question raises."""

    def __init__(self, name, args, separator, timeout, env):
        self.name = name
        self.separator = separator
        self.timeout = timeout * PATIENCE
        self.proc = subprocess.Popen([WINE] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, text=True, bufsize=1)

    def read(self, what):
        answer = []
        timer = threading.Timer(self.timeout, self.proc.kill)
        timer.start()
        try:
            while True:
                out = self.proc.stdout.readline()
                if out == "":
                    raise RuntimeError("%s ended during %r" % (self.name, what))
                out = out.rstrip("\r\n")
                if out == "end":
                    return answer
                answer.append(out)
        finally:
            timer.cancel()

    def ask(self, *fields):
        line = self.separator.join(str(f) for f in fields)
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.read(line)

    def one(self, *fields):
        answer = self.ask(*fields)
        if len(answer) != 1:
            raise RuntimeError("%r answered %r" % (fields, answer))
        return answer[0]

    def close(self):
        """Asks the program to quit; kills it when it does not end within ten seconds."""
        try:
            self.ask("quit")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10 * PATIENCE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Probe(LineProgram):
    """corvane-probe.exe, its fields separated by tabs."""

    def __init__(self, probe_exe, timeout=60, extra_env=None):
        env = wine_env()
        env.update(extra_env or {})
        super().__init__("probe", [probe_exe], "\t", timeout, env)
        self.started = []

    def start(self, exe, raw_arguments=None):
        fields = ["start", windows_path(exe)] + ([raw_arguments] if raw_arguments is not None else [])
        answer = self.one(*fields)
        if not answer.startswith("pid "):
            raise RuntimeError("cannot start %s: %s" % (exe, answer))
        pid = int(answer.split()[1])
        self.started.append(pid)
        return pid

    def windows(self, pid):
        return [Window(line) for line in self.ask("windows", pid)]

    def message_windows(self, pid):
        """The process's hidden message-only windows."""
        return [Window(line) for line in self.ask("message-windows", pid)]

    def await_window(self, pid, cls, timeout_ms=15000):
        answer = self.one("await", pid, cls, patient_ms(timeout_ms))
        return None if answer == "timeout" else Window(answer)

    def wait(self, pid, timeout_ms=15000):
        """Exit code of a started process, or None when it is still running."""
        answer = self.one("wait", pid, patient_ms(timeout_ms))
        return int(answer.split()[1]) if answer.startswith("exit ") else None

    def post(self, hwnd, message, wparam=0, lparam=0):
        return self.one("post", hwnd, message, wparam, lparam)

    def children(self, hwnd):
        return [Window(line) for line in self.ask("children", hwnd)]

    def close(self):
        """Ends every process this probe started that still runs, then the probe."""
        try:
            for pid in self.started:
                if self.wait(pid, 0) is None:
                    self.one("kill", pid)
        except Exception:
            pass
        super().close()


def form_windows(windows):
    return [w for w in windows if w.cls in FORM_CLASSES]


def application_window(windows):
    found = [w for w in windows if w.cls == "TApplication"]
    return found[0] if len(found) == 1 else None


def box_texts(probe, box):
    """The texts of a message box's static controls (the icon's is empty)."""
    return [w.text for w in probe.children(box.hwnd) if w.cls.lower() == "static" and w.text]


def error_box(probe, pid, what, timeout_ms=15000):
    """The standard error box the process shows, captioned with the
    program's title: (the box, the texts it shows, problems starting with
    `what`); the box None, with one problem, when none came."""
    box = probe.await_window(pid, "#32770", timeout_ms)
    if box is None:
        return None, [], ["%s: no error box; windows %r" % (what, probe.windows(pid))]
    problems = [] if box.text == TITLE else ["%s: box caption %r" % (what, box.text)]
    return box, box_texts(probe, box), problems


def closed(probe, pid, form, what):
    """Problems unless the process ends with 0 once its form is sent WM_CLOSE."""
    probe.post(form.hwnd, WM_CLOSE)
    code = probe.wait(pid)
    return [] if code == 0 else ["%s: exit code %r after WM_CLOSE" % (what, code)]


def rect(text):
    return tuple(int(v) for v in text.split(","))


class Host(LineProgram):
    """corvane-host.exe, its fields separated by blanks (see corvane-host --help).
    It ties the preview process to itself, so ending it ends the preview too.
    `pid` is the preview's process when it was started."""

    def __init__(self, host_exe, scr, outer, start=True, timeout=60, env=None):
        args = [host_exe, "--scr", windows_path(scr), "--rect", "%d,%d,%d,%d" % outer]
        if not start:
            args.append("--no-start")
        super().__init__("corvane-host", args, " ", timeout, env or wine_env())
        self.started = self.read("start") if start else None
        pid = self.started[0].split() if self.started else []
        self.pid = int(pid[1]) if len(pid) == 2 and pid[0] == "pid" else None

    def geometry(self):
        f = self.one("host").split()
        return int(f[1]), rect(f[3]), rect(f[5])  # handle, outer, client

    def preview(self, timeout_ms=15000):
        """(handle, outer rectangle) of the visible preview child, or None."""
        timeout_ms = patient_ms(timeout_ms)
        deadline = time.monotonic() + timeout_ms / 1000.0
        while True:
            f = self.one("preview", timeout_ms).split()
            if f[0] == "preview" and f[3] == "visible":
                return int(f[1]), rect(f[2])
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    def wait(self, timeout_ms=15000):
        """(exit code, windows seen visible while waiting), or None while it runs."""
        m = re.match(r"exit (\d+) shown (\d+)$", self.one("wait", patient_ms(timeout_ms)))
        return (int(m.group(1)), int(m.group(2))) if m else None

    def close_preview(self, what):
        """Posts WM_CLOSE to the preview and waits for it: a problem text, or None when it ended with exit code 0."""
        got = self.one("close", "post")
        code = self.wait(15000)
        if got != "ok" or code is None or code[0] != 0:
            return "%s: WM_CLOSE answered %r, exit %r" % (what, got, code)
        return None


class SaverCopy:
    """Corvane.scr copied into a fresh folder, so each test has its own settings file."""

    def __init__(self, scr):
        self.dir = tempfile.mkdtemp(prefix="corvane-e2e-")
        self.exe = os.path.join(self.dir, os.path.basename(scr))
        shutil.copy2(scr, self.exe)

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


@contextmanager
def copy_and_probe(scr, probe_exe, extra_env=None):
    """(a SaverCopy of `scr`, a Probe with `extra_env` in its environment),
    both taken away when the block ends: the processes the probe started
    ended, the copy's folder removed."""
    copy = SaverCopy(scr)
    try:
        probe = Probe(probe_exe, extra_env=extra_env)
        try:
            yield copy, probe
        finally:
            probe.close()
    finally:
        copy.remove()


WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
WM_SYSCOMMAND = 0x0112
IDOK = 1


def screen_signature(region, workdir):
    """A hash of the pixels of the X display's rectangle (left, top, right, bottom)."""
    shot = os.path.join(workdir, "shot.png")
    env = dict(os.environ)
    subprocess.run(["import", "-window", "root", shot], env=env, check=True, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    left, top, right, bottom = region
    out = os.path.join(workdir, "sig.txt")
    with open(out, "w") as f:
        subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                        "-format", "%#", "info:"], stdout=f, stderr=subprocess.DEVNULL, check=True, timeout=30)
    with open(out) as f:
        return f.read().strip()


def process_stats(probe, pid):
    """Working set, private bytes, threads, handles, GDI and USER objects of a process (probe "stats")."""
    answer = probe.one("stats", pid)
    if not answer.startswith("stats "):
        raise RuntimeError("stats %d: %s" % (pid, answer))
    keys = ("working_set", "private_bytes", "threads", "handles", "gdi", "user")
    return dict(zip(keys, (int(v) for v in answer.split()[1:])))


def run_captured(argv, workdir, timeout=30):
    """(exit code, output) of a short-lived program in the Wine session's
    environment; its output goes through a file in workdir, never a pipe."""
    out = os.path.join(workdir, "out.txt")
    with open(out, "w") as f:
        code = subprocess.run(argv, stdout=f, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              env=wine_env(), timeout=timeout * PATIENCE).returncode
    with open(out) as f:
        return code, f.read()


def report(problems, counts=""):
    """Prints the problems and a summary line; the test's exit code."""
    for p in problems:
        print("FAIL", p)
    print("%s%d problems" % (counts + ", " if counts else "", len(problems)))
    return 1 if problems else 0
