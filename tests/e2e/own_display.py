# An X display and a Wine prefix of a test's own, for tests that need another
# desk than the Wine session's one (two monitors, a scaled display): X
# servers that pick free display numbers themselves, and a prefix kept in the
# build folder, made once, with the session's settings (Wine places and
# focuses its own windows) and any registry values the test adds. Sets
# DISPLAY and CORVANE_WINEPREFIX in this process's environment, so every
# helper of corvane_e2e works in it; and what the mouse pointer looks like
# (libX11 and libXfixes through ctypes). Python 3 standard library only.
import contextlib
import ctypes
import os
import subprocess
import time

import corvane_e2e as e2e
from x_server import start_server as _start_server

WINESERVER = "/usr/lib/wine/wineserver"


class OwnDisplay:
    """Xvfb alone (`monitors` is one size) or Xephyr with one Xinerama head
    per monitor, side by side, nested in an Xvfb that nobody looks at (Wine
    reports Xinerama heads as monitors once RandR is off)."""

    def __init__(self, monitors):
        self.procs = []
        env = dict(os.environ)
        width = sum(w for w, _ in monitors)
        height = max(h for _, h in monitors)
        host, self.display = _start_server(
            ["Xvfb", "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"], env)
        self.procs.append(host)
        if len(monitors) > 1:
            env["DISPLAY"] = self.display
            args = ["Xephyr", "+xinerama", "-extension", "RANDR", "-nolisten", "tcp", "-noreset"]
            for w, h in monitors:
                args += ["-screen", "%dx%d" % (w, h)]
            try:
                nested, self.display = _start_server(args, env)
            except Exception:
                self.stop()
                raise
            self.procs.append(nested)
        os.environ["DISPLAY"] = self.display

    def stop(self):
        for proc in reversed(self.procs):
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self.procs = []


def _wine(args, env, timeout=120):
    subprocess.run([e2e.WINE] + args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=timeout, check=False)


class OwnPrefix:
    """A Wine prefix at `path`, made on first use, with registry values
    (key, name, type, data) set before each run. Its wineserver is ended
    first (it may have served another X display) and at the end."""

    def __init__(self, path, values=()):
        self.path = os.path.abspath(path)
        os.environ["CORVANE_WINEPREFIX"] = self.path
        self.env = e2e.wine_env()
        subprocess.run([WINESERVER, "-k"], env=self.env, stderr=subprocess.DEVNULL, check=False)
        if not os.path.exists(os.path.join(self.path, "system.reg")):
            os.makedirs(self.path, exist_ok=True)
            _wine(["wineboot", "-i"], self.env, timeout=300)
            subprocess.run([WINESERVER, "-w"], env=self.env, check=False, timeout=120)
        settings = [(r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N")] + list(values)
        for key, name, kind, data in settings:
            _wine(["reg", "add", key, "/v", name, "/t", kind, "/d", str(data), "/f"], self.env)
        # Wine reads some values (the DPI) once per wineserver: a fresh one
        # serves the test, kept alive for its whole run.
        subprocess.run([WINESERVER, "-k"], env=self.env, stderr=subprocess.DEVNULL, check=False)
        subprocess.run([WINESERVER, "-w"], env=self.env, stderr=subprocess.DEVNULL, check=False, timeout=60)
        subprocess.Popen([WINESERVER, "-p"], env=self.env).wait(timeout=30)
        # Wine's services start now, detached from the tests' pipes.
        _wine(["wineboot"], self.env)

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, stderr=subprocess.DEVNULL, check=False)


@contextlib.contextmanager
def own_desk(monitors, prefix_path, values=()):
    """An OwnDisplay of `monitors` and an OwnPrefix at `prefix_path` with
    `values`, for the length of a with block; both ended after it."""
    display = OwnDisplay(monitors)
    prefix = None
    try:
        prefix = OwnPrefix(prefix_path, values)
        yield
    finally:
        if prefix:
            prefix.stop()
        display.stop()


def run_cases(session, cases):
    """Runs each case (a function of the session that returns its problems)
    in turn, printing how long each took; the problems of all."""
    problems = []
    for case in cases:
        started = time.monotonic()
        problems += case(session)
        print("%s: %.1f s" % (case.__name__, time.monotonic() - started))
    return problems


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort), ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)), ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_pixels(display=None):
    """How many pixels of the mouse pointer, as the X server now draws it, are
    not transparent: 0 when the window under it hides the pointer."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    handle = x11.XOpenDisplay((display or os.environ["DISPLAY"]).encode())
    if not handle:
        raise RuntimeError("cannot open the display")
    try:
        image = xfixes.XFixesGetCursorImage(handle)
        if not image:
            raise RuntimeError("no cursor image")
        c = image.contents
        shown = sum(1 for i in range(c.width * c.height) if c.pixels[i] >> 24)
        x11.XFree(image)
        return shown
    finally:
        x11.XCloseDisplay(handle)
