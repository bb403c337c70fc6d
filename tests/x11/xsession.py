# Helpers of the Linux program's end-to-end tests: virtual X displays on free
# numbers, the XScreenSaver daemon run as an unprivileged user with only our
# programs, screenshots, the frame a screenshot shows (checked word for word
# against corvane-frame), exit codes of processes that are not ours (through
# strace), and a few Xlib calls (through ctypes) to make, destroy and close
# windows. Python 3 standard library only.
import ctypes
import ctypes.util
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import test_saver  # noqa: E402  (the Windows saver's test: its frame finder, rotation off)
import x_server  # noqa: E402

FRAME_PERIOD = 0.040
NOBODY = 65534


def wait_until(condition, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            return value
        time.sleep(step)


def free_display():
    """A display number no server holds now (for a test's own stand-in of a server)."""
    for n in range(160, 400):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    raise SystemExit("no free X display number")


def end_process(proc):
    """Ends a child process that may still run: asked first, killed when it
    has not ended within 10 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Xvfb:
    """A virtual X display on a number the server picks itself; depth 24 unless told otherwise."""

    def __init__(self, size=(1280, 800), depth=24, extra=()):
        # The server takes a free number and says it once it answers clients:
        # two tests starting servers at the same moment never share one.
        try:
            self.proc, self.name = x_server.start_server(
                ["Xvfb", "-screen", "0", "%dx%dx%d" % (size + (depth,)), "-nolisten", "tcp"] + list(extra))
        except RuntimeError as e:
            raise SystemExit(str(e))
        self.number = int(self.name[1:])

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k != "XSCREENSAVER_WINDOW"}
        env["DISPLAY"] = self.name
        env.update(extra)
        return env

    def stop(self):
        end_process(self.proc)


def run(argv, env, timeout=30, stdin=None):
    p = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout, stdin=stdin)
    return p.returncode, p.stdout, p.stderr


def screenshot(display, window="root"):
    """(width, height, RGB bytes) of a window (the whole screen by default)."""
    return ppm(subprocess.run(["import", "-display", display, "-window", str(window), "-depth", "8", "ppm:-"],
                              capture_output=True, timeout=30, check=True).stdout)


def ppm(data):
    """(width, height, RGB bytes) of a binary PPM image of 8-bit channels."""
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not m or m.group(3) != b"255":
        raise RuntimeError("not an 8-bit binary PPM image: %r" % data[:20])
    w, h = int(m.group(1)), int(m.group(2))
    if len(data) < m.end() + 3 * w * h:
        raise RuntimeError("PPM image of %dx%d cut short at %d bytes" % (w, h, len(data)))
    return w, h, data[m.end():m.end() + 3 * w * h]


def blank(shot):
    return len(set(shot[2][::997])) <= 1


def uniform(shot):
    """True when every pixel of the screenshot has the same colour."""
    w, h, data = shot
    return data[:3] * (w * h) == data[:3 * w * h]


def drawn_shot(take, timeout=5.0):
    """A screenshot from take() once it is not of one colour: on a busy machine
    a program's first frame can come late. After `timeout` seconds, the last one
    taken (which the frame check then refuses)."""
    deadline = time.monotonic() + timeout
    shot = take()
    while uniform(shot) and time.monotonic() < deadline:
        time.sleep(0.2)
        shot = take()
    return shot


class Frames:
    """Frames of a fresh process rendered by corvane-frame, and the frame a screenshot shows;
    they are written to a folder of their own, taken away by remove()."""

    def __init__(self, frame_exe):
        self.exe, self.dir = frame_exe, tempfile.mkdtemp(prefix="corvane-frames-")
        self.last = (None, None)  # the frame rendered last: (its key, its words)

    def remove(self):
        for f in os.listdir(self.dir):
            os.remove(os.path.join(self.dir, f))
        os.rmdir(self.dir)

    def words(self, w, h, k, rotation):
        if self.last[0] == (w, h, k, rotation):
            return self.last[1]
        raw = os.path.join(self.dir, "frame-%dx%d-%d-%s.raw" % (w, h, k, rotation))
        subprocess.run([self.exe, "%dx%d" % (w, h), str(k), "--rotation", rotation, raw], check=True,
                       capture_output=True, timeout=60)
        with open(raw, "rb") as f:
            words = f.read()
        os.remove(raw)
        self.last = ((w, h, k, rotation), words)
        return words

    @staticmethod
    def differing(shot, words):
        w, h, data = shot
        rgb = bytearray(len(data))
        rgb[0::3], rgb[1::3], rgb[2::3] = words[2::4], words[1::4], words[0::4]
        if rgb == data:
            return 0
        return sum(1 for i in range(w * h) if data[3 * i:3 * i + 3] != rgb[3 * i:3 * i + 3])

    def find(self, shot, rotation, newest):
        """The frame (0 to `newest`) whose picture the screenshot shows, or None;
        never for a screenshot of one colour (frame 0 is all black). Without rotation on a 1280x800 screen the Windows saver test's finder
        names it from sampled pixels; otherwise frames are rendered from the
        newest one the process can have reached back to the first."""
        w, h, data = shot
        if uniform(shot):
            return None  # frame 0 is all black: a screen where nothing was drawn would match it
        if rotation == "off" and (w, h) == test_saver.SCREEN:
            k = test_saver.find_frame(shot)
            if k is not None:
                return k
        points = [(x, y) for x in range(5, w, max(1, w // 7)) for y in range(3, h, max(1, h // 5))]
        for k in range(newest, -1, -1):
            words = self.words(w, h, k, rotation)
            if all(shot[2][3 * (y * w + x):3 * (y * w + x) + 3] == bytes((words[4 * (y * w + x) + 2],
                   words[4 * (y * w + x) + 1], words[4 * (y * w + x)])) for x, y in points):
                return k
        return None

    def check(self, shot, rotation, newest):
        """None when the screenshot is a frame of the engine, word for word; else what is wrong."""
        return self.match(shot, rotation, newest)[1]

    def match(self, shot, rotation, newest):
        """(the frame the screenshot shows or None, None when it is that frame
        word for word or else what is wrong). Without a frame renderer (exe
        None) nothing is compared."""
        if self.exe is None:
            return None, None
        if uniform(shot):
            return None, "the screenshot is of one colour, #%s: nothing was drawn" % shot[2][:3].hex()
        k = self.find(shot, rotation, newest)
        if k is None:
            return None, "the screenshot shows no frame 0 to %d of the pattern (rotation %s)" % (newest, rotation)
        bad = self.differing(shot, self.words(shot[0], shot[1], k, rotation))
        return k, None if bad == 0 else "%d pixels differ from frame %d (rotation %s)" % (bad, k, rotation)


def process_age(pid):
    """Seconds since the process started."""
    with open("/proc/%d/stat" % pid) as f:
        start_ticks = int(f.read().rsplit(")", 1)[1].split()[19])
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    return uptime - start_ticks / os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """Processor time (user + system) the process has used so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def newest_frame(pid):
    """The highest frame number a process can have shown by now (one every 40 ms from its start)."""
    return int(process_age(pid) / FRAME_PERIOD) + 2


def alive(pid):
    """True while the process exists and is no zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def processes_of(exe):
    """PIDs of live processes whose executable is `exe`."""
    found = []
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % d) == exe and alive(int(d)):
                    found.append(int(d))
            except OSError:
                pass
    return sorted(found)


def catches(pid, sig):
    """Whether the process has a handler of its own for the signal."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) >> (int(sig) - 1) & 1)
    except OSError:
        pass
    return False


def descends_from(pid, ancestor):
    """Whether process `pid` is `ancestor` or was started under it (through
    any number of processes between)."""
    while pid > 1:
        if pid == ancestor:
            return True
        with open("/proc/%d/stat" % pid) as f:
            # The parent follows the command's name, which is in parentheses and may hold anything.
            pid = int(f.read().rsplit(")", 1)[1].split()[1])
    return False


def processes_where(exe, accept, timeout):
    """Waits until live processes of `exe` pass accept(pid) (a process caught while it
    starts or ends, whose details cannot be read, does not); returns those."""
    def ok(pid):
        try:
            return accept(pid)
        except (OSError, ValueError):
            return False
    return wait_until(lambda: [pid for pid in processes_of(exe) if ok(pid)], timeout)


def environ_of(pid):
    with open("/proc/%d/environ" % pid, "rb") as f:
        return dict(e.split(b"=", 1) for e in f.read().split(b"\0") if b"=" in e)


def cmdline_of(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return [a.decode() for a in f.read().split(b"\0")[:-1]]


def shm_segments_of(pid):
    """Shared memory segments that the process created and that still exist."""
    with open("/proc/sysvipc/shm") as f:
        rows = [line.split() for line in f.readlines()[1:]]
    return [r for r in rows if int(r[4]) == pid]


def finish(proc, timeout):
    """Waits for a child process, killing it when it has not ended within `timeout`:
    (ended in time, its output, its standard error, seconds waited)."""
    start = time.monotonic()
    try:
        out, err = proc.communicate(timeout=timeout)
        ended = True
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        ended = False
    return ended, out, err, time.monotonic() - start


def tracer_of(pid):
    """The PID of the process tracing `pid` (0 when none, None when it is gone)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("TracerPid:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return 0


class ExitWatch:
    """The exit code of a process that is not our child, through strace."""

    def __init__(self, pid):
        self.pid = pid
        self.proc = subprocess.Popen(["strace", "-q", "-e", "trace=none", "-e", "signal=none", "-p", str(pid)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        # Attached once the kernel names strace as the process's tracer (or
        # strace gave up: the process is gone, or tracing is not allowed).
        if not wait_until(lambda: tracer_of(pid) == self.proc.pid or self.proc.poll() is not None, 10, 0.01):
            end_process(self.proc)
            raise RuntimeError("strace did not attach to process %d within 10 s" % pid)

    def result(self, timeout):
        """(exit code or None, seconds waited); None when it did not end in time."""
        ended, _, err, took = finish(self.proc, timeout)
        if not ended:
            return None, took
        m = re.search(r"\+\+\+ exited with (\d+) \+\+\+", err)
        return (int(m.group(1)) if m else err.strip()), took


class Program:
    """corvane run by the test: its exit code, standard error, and how long it took to end."""

    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.pid = self.proc.pid

    def end(self, timeout):
        ended, _, err, took = finish(self.proc, timeout)
        return (self.proc.returncode if ended else None), err, took


def ended_cleanly(program, timeout, what):
    """Problems of a Program that should end with code 0 and nothing on standard error."""
    code, err, took = program.end(timeout)
    if code is None:
        return ["%s: still running after %.1f s" % (what, timeout)]
    problems = []
    if code != 0:
        problems.append("%s: exit code %d" % (what, code))
    if err.strip():
        problems.append("%s: standard error %r" % (what, err.strip()[:200]))
    return problems


def as_nobody_when_root(argv):
    """A command line run as the user nobody when we are root (saver daemons run no programs as root)."""
    if os.geteuid() == 0:
        return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + argv
    return argv


THREADLESS_UID = 64301  # no account has it: its processes are counted alone


def without_threads(argv):
    """A command line run (by root) as a user of its own that may have one
    process: the program starts, and every thread it tries to make fails."""
    return ["prlimit", "--nproc=1", "setpriv", "--reuid=%d" % THREADLESS_UID, "--regid=%d" % THREADLESS_UID,
            "--clear-groups"] + argv


def failing_frames_told_once(program, name, seconds=2.0):
    """Problems of a Program (run without_threads) whose every frame fails,
    ended by SIGTERM after `seconds`: it must end with 0, having written the
    failure in one line and, at its end, how often it came again."""
    wait_until(lambda: program.proc.poll() is not None or process_age(program.pid) > seconds, seconds + 10)
    if program.proc.poll() is None:
        program.proc.send_signal(signal.SIGTERM)
    code, err, _ = program.end(10)
    lines = err.strip().splitlines()
    repeats = re.fullmatch(re.escape(name) + r": the failure above came (\d+) more times", lines[-1]) if lines else None
    # A frame every 40 ms: most of them fail again.
    if (code != 0 or len(lines) != 2 or not lines[0].startswith(name + ": Thread creation error")
            or not repeats or int(repeats.group(1)) < seconds / FRAME_PERIOD / 2):
        return ["frames failing for %.0f s: exit %s, standard error %r" % (seconds, code, err.strip()[:300])]
    return []


class Daemon:
    """The XScreenSaver daemon in a display, run as nobody, with only `programs`
    (command lines) in its list; the program files are copied where nobody can run them.
    With `settings` False it starts as for a new user: no ~/.xscreensaver, the
    system's defaults, and the copies' folder first in its PATH."""

    def __init__(self, display, programs, program_files, settings=True):
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="corvane-xss-")
        os.chmod(self.dir, 0o755)
        self.files = {}
        for f in program_files:
            copy = os.path.join(self.dir, os.path.basename(f))
            shutil.copy2(f, copy)
            os.chmod(copy, 0o755)
            self.files[f] = copy
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        self.env = {"DISPLAY": display, "HOME": self.home, "PATH": "/usr/bin:/bin"}
        if settings:
            self.write_settings(programs)
        else:
            self.env["PATH"] = self.dir + ":" + self.env["PATH"]
        self.as_nobody = os.geteuid() == 0
        if self.as_nobody:
            os.chown(self.home, NOBODY, NOBODY)
        self.log = os.path.join(self.home, "log")
        self.proc = None

    def write_settings(self, programs):
        lines = [self.place(p) for p in programs]

        def entry(name, cmd):
            # A program without a name of its own is listed under its description's.
            return ('"%s" ' % name if name else "") + cmd + " \\n\\\n"
        program_list = "".join("  " + entry(name, cmd) for name, cmd in lines)
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("timeout: 0:30:00\ncycle: 0:00:00\nlock: False\nmode: one\nselected: 0\nsplash: False\n"
                    "fade: False\nunfade: False\ndpmsEnabled: False\nprograms: \\\n" + program_list + "\n")
        if os.geteuid() == 0:
            os.chown(os.path.join(self.home, ".xscreensaver"), NOBODY, NOBODY)
        with open("/etc/X11/app-defaults/XScreenSaver") as f:
            defaults = f.read()
        resource = "*programs: " + "".join(entry(name, cmd) for name, cmd in lines) + "\n"
        defaults = re.sub(r"^\*programs:.*?\n\s*\n", lambda m: resource + "\n", defaults, flags=re.S | re.M)
        with open(os.path.join(self.dir, "XScreenSaver"), "w") as f:
            f.write(defaults)
        self.env["XFILESEARCHPATH"] = os.path.join(self.dir, "%N")

    def place(self, program):
        name, cmd = program
        for original, copy in self.files.items():
            cmd = cmd.replace(original, copy)
        return name, cmd

    def user_argv(self, argv):
        return as_nobody_when_root(argv)

    def start(self):
        self.proc = subprocess.Popen(self.user_argv(["xscreensaver", "-no-splash", "-verbose", "--log", self.log]),
                                     env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ok = wait_until(lambda: self.proc.poll() is not None or self.command("-time")[0] == 0, 20, 0.2)
        if not ok or self.proc.poll() is not None:
            why = "ended with %d" % self.proc.returncode if self.proc.poll() is not None else "did not answer in 20 s"
            raise SystemExit("the XScreenSaver daemon %s; its log:\n%s" % (why, self.log_text()))

    def log_text(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError as e:
            return "(no log: %s)" % e

    def command(self, *args):
        return run(["xscreensaver-command"] + list(args), dict(self.env), timeout=20)

    def stop(self):
        if self.proc:
            end_process(self.proc)
        # Programs it started that are still around.
        for copy in self.files.values():
            for pid in processes_of(copy):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
        shutil.rmtree(self.dir, ignore_errors=True)


@contextmanager
def xscreensaver_on_xvfb(programs, program_files, settings=True):
    """The XScreenSaver daemon (its arguments as Daemon's) started in an Xvfb
    display of its own; the daemon and then the display ended when the block ends."""
    display = Xvfb()
    try:
        daemon = Daemon(display.name, programs, program_files, settings)
        try:
            daemon.start()
            yield daemon
        finally:
            daemon.stop()
    finally:
        display.stop()


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


class _XVisualInfo(ctypes.Structure):
    _fields_ = [("visual", ctypes.c_void_p), ("visualid", ctypes.c_ulong), ("screen", ctypes.c_int),
                ("depth", ctypes.c_int), ("c_class", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("colormap_size", ctypes.c_int),
                ("bits_per_rgb", ctypes.c_int)]


class _XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


class XClient:
    """A few Xlib calls of our own: windows to host the program, to destroy
    under it, and the window manager's close request."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XCreateWindow.restype = ctypes.c_ulong
        self.x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                         ctypes.c_ulong, ctypes.POINTER(_XSetWindowAttributes)]
        self.x.XCreateColormap.restype = ctypes.c_ulong
        self.x.XCreateColormap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int]
        self.x.XMatchVisualInfo.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(_XVisualInfo)]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        for name in ("XMapWindow", "XUnmapWindow", "XDestroyWindow"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(_XEvent)]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open display " + display)

    def window(self, width, height, depth=None, x=0, y=0, parent=None):
        """A mapped window on the default visual, or on a TrueColor visual of
        `depth`: a top-level one, or a child of `parent`."""
        root = self.x.XDefaultRootWindow(self.dpy)
        attrs = _XSetWindowAttributes()
        mask = 0
        visual, win_depth = None, 0  # CopyFromParent
        if depth is not None:
            info = _XVisualInfo()
            if not self.x.XMatchVisualInfo(self.dpy, 0, depth, 4, ctypes.byref(info)):
                raise SystemExit("no TrueColor visual of depth %d" % depth)
            visual, win_depth = info.visual, depth
            attrs.colormap = self.x.XCreateColormap(self.dpy, root, info.visual, 0)
            attrs.border_pixel = 0
            attrs.background_pixel = 0
            mask = (1 << 13) | (1 << 3) | (1 << 1)  # CWColormap | CWBorderPixel | CWBackPixel
        w = self.x.XCreateWindow(self.dpy, parent or root, x, y, width, height, 0, win_depth, 1, visual, mask,
                                 ctypes.byref(attrs))
        self.x.XMapWindow(self.dpy, w)
        self.x.XSync(self.dpy, 0)
        return w

    def map(self, window, shown=True):
        """Maps (shown) or unmaps a window, of this client or another."""
        (self.x.XMapWindow if shown else self.x.XUnmapWindow)(self.dpy, window)
        self.x.XSync(self.dpy, 0)

    def destroy(self, window):
        self.x.XDestroyWindow(self.dpy, window)
        self.x.XSync(self.dpy, 0)

    def close_request(self, window, message_type=b"WM_PROTOCOLS"):
        """WM_DELETE_WINDOW, as a window manager sends it when the close button
        is pressed (or the same word in a message of another type)."""
        e = _XEvent()
        e.xclient.type = 33  # ClientMessage
        e.xclient.window = window
        e.xclient.message_type = self.x.XInternAtom(self.dpy, message_type, 0)
        e.xclient.format = 32
        e.xclient.data[0] = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(e))
        self.x.XSync(self.dpy, 0)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def window_by_name(display, name, timeout=10):
    """The id of the first window titled `name`, or None."""
    def look():
        code, out, _ = run(["xdotool", "search", "--name", "^%s$" % re.escape(name)], {"DISPLAY": display})
        return int(out.split()[0]) if code == 0 and out.split() else None
    return wait_until(look, timeout, 0.1)


def window_size(display, window):
    code, out, _ = run(["xwininfo", "-display", display, "-id", str(window)], {"DISPLAY": display})
    w = re.search(r"Width: (\d+)", out)
    h = re.search(r"Height: (\d+)", out)
    return (int(w.group(1)), int(h.group(1))) if w and h else None


def report(results):
    """Prints one line per check and returns the exit code: 0 when all passed."""
    failed = 0
    for name, problem in results:
        print(("FAIL %s: %s" % (name, problem)) if problem else ("ok   %s" % name))
        failed += bool(problem)
    print("%d of %d checks failed" % (failed, len(results)))
    return 1 if failed else 0


class MateSaver:
    """MATE's screen saver in a display, as nobody (when root) with a HOME, a
    D-Bus session bus and dconf settings of its own: one theme (a desktop
    entry's id, "screensavers-<file name>"), no lock."""

    def __init__(self, display, theme):
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="corvane-mate-")
        os.chmod(self.dir, 0o755)
        self.as_nobody = os.geteuid() == 0
        runtime = os.path.join(self.dir, "run")
        os.mkdir(runtime, 0o700)
        if self.as_nobody:
            for d in (self.dir, runtime):
                os.chown(d, NOBODY, NOBODY)
        self.env = {"DISPLAY": display, "HOME": self.dir, "PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": runtime,
                    "XDG_CONFIG_HOME": os.path.join(self.dir, "config"), "GSETTINGS_BACKEND": "dconf"}
        self.bus = subprocess.Popen(self.user_argv(["dbus-daemon", "--session", "--nofork", "--print-address=1"]),
                                    env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.proc = None
        try:
            for key, value in (("mode", "single"), ("themes", "['%s']" % theme), ("lock-enabled", "false")):
                code, _, err = run(self.user_argv(["gsettings", "set", "org.mate.screensaver", key, value]), self.env)
                if code != 0:
                    raise SystemExit("gsettings set %s: %s" % (key, err.strip()))
        except BaseException:
            self.stop()  # the session bus it started goes with it
            raise

    def user_argv(self, argv):
        return as_nobody_when_root(argv)

    def start(self):
        self.proc = subprocess.Popen(self.user_argv(["mate-screensaver", "--no-daemon"]), env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: self.command("--query")[0] == 0, 20, 0.2):
            raise SystemExit("mate-screensaver did not answer")

    def command(self, *args):
        return run(self.user_argv(["mate-screensaver-command"] + list(args)), self.env, timeout=20)

    def stop(self):
        for proc in (self.proc, self.bus):
            if proc:
                end_process(proc)
        shutil.rmtree(self.dir, ignore_errors=True)
