# Helpers of the Wayland program's end-to-end tests: a compositor's folders
# and environment, headless sway as an
# unprivileged user with outputs of given modes, positions and scales, the
# keyboard and pointer holders, keys, buttons and motion through wtype and
# swaymsg, grim screenshots of one output, and the frame number they show.
# Python 3 standard library only; frames and processes through tests/x11/xsession.py.
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "x11"))
import xsession as xs  # noqa: E402  (frames, processes, deadlines)
import registry_proxy  # noqa: E402  (a display that offers less than the compositor)

END_TIMEOUT = 3.0  # for the program to end after its cue, with room for a loaded machine
# What a compositor shows where no surface is: sway 1.7 grey, sway 1.8 and
# later and labwc black.
EMPTY = (bytes((0x3f, 0x3f, 0x3f)), bytes(3))


def as_user(argv):
    """`argv` run as the user the compositors and their clients run as:
    nobody when we are root (sway refuses root), ourselves otherwise; killed
    should the test be killed. One setpriv: the parent's death signal it
    sets would not outlive a later change of user."""
    prefix = ["setpriv", "--pdeathsig", "SIGKILL"]
    if os.geteuid() == 0:
        prefix += ["--reuid=%d" % xs.NOBODY, "--regid=%d" % xs.NOBODY, "--clear-groups"]
    return prefix + list(argv)


def compositor_folder(name):
    """A folder of a compositor's own, readable by all (its HOME), and in it
    the runtime folder (XDG_RUNTIME_DIR, mode 700) of the user as_user runs
    commands as: (folder, runtime folder). The caller removes the folder."""
    folder = tempfile.mkdtemp(prefix="corvane-%s-" % name)
    os.chmod(folder, 0o755)
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    if os.geteuid() == 0:
        os.chown(runtime, xs.NOBODY, xs.NOBODY)
    return folder, runtime


def compositor_env(folder, runtime, path=None, **extra):
    """The environment of a compositor started in `folder` (its own
    environment only: nothing of ours), `path` its PATH (for what it execs)."""
    env = {"PATH": path or "/usr/bin:/bin", "HOME": folder, "XDG_RUNTIME_DIR": runtime}
    env.update(extra)
    return env


def wlroots_env(folder, runtime, outputs, path=None):
    """The same for a wlroots compositor (sway, labwc): the headless backend
    with `outputs` outputs, the pixman renderer, none of the machine's input devices."""
    return compositor_env(folder, runtime, path, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                          WLR_LIBINPUT_NO_DEVICES="1", WLR_HEADLESS_OUTPUTS=str(outputs))


def client_env(folder, runtime, display, **extra):
    """The environment of a client of the compositor started in `folder`,
    whose socket is `display`: our PATH, its HOME and runtime folder."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "XDG_RUNTIME_DIR": runtime,
           "WAYLAND_DISPLAY": display}
    env.update(extra)
    return env


def display_socket(runtime):
    """The name of the socket (WAYLAND_DISPLAY) a compositor has made in its
    runtime folder; None before it has made one."""
    sockets = [s for s in glob.glob(os.path.join(runtime, "wayland-*")) if not s.endswith(".lock")]
    return os.path.basename(sockets[0]) if sockets else None


def clients_running(runtime, exe):
    """PIDs of the live processes of `exe` that were started for the
    compositor whose runtime folder is `runtime` (whoever started them: an
    idle daemon's commands are orphans)."""
    def ours(pid):
        try:
            return xs.environ_of(pid).get(b"XDG_RUNTIME_DIR") == runtime.encode()
        except OSError:
            return False
    return [pid for pid in xs.processes_of(os.path.realpath(exe)) if ours(pid)]


class Output:
    """One headless output: its mode (physical pixels), position and scale."""

    def __init__(self, width, height, x=0, y=0, scale=1):
        self.width, self.height, self.x, self.y, self.scale = width, height, x, y, scale

    def config(self, name):
        return "output %s mode %dx%d position %d %d scale %g scale_filter nearest" % (
            name, self.width, self.height, self.x, self.y, self.scale)


class Sway:
    """Headless sway (pixman renderer) in a runtime folder of its own, run as
    nobody when we are root (sway refuses root), with `outputs` named
    HEADLESS-1, HEADLESS-2, ... and, unless told otherwise, a virtual keyboard
    (wtype) and pointer (our holder) on its seat before any client comes;
    `config_lines` added to its config, `path` its PATH (for what it execs)."""

    def __init__(self, outputs, pointer_holder, holders=True, config_lines=(), path=None):
        self.outputs = {"HEADLESS-%d" % (i + 1): o for i, o in enumerate(outputs)}
        self.dir, self.runtime = compositor_folder("sway")
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write("xwayland disable\ndefault_border none\ndefault_floating_border none\n"
                    "focus_follows_mouse no\n")
            for name, output in self.outputs.items():
                f.write(output.config(name) + "\n")
            for line in config_lines:
                f.write(line + "\n")
        self._start("sway", as_user(["sway", "--config", config]),
                    wlroots_env(self.dir, self.runtime, len(outputs), path), pointer_holder if holders else None)

    def _start(self, name, argv, env, pointer_holder):
        """Starts the compositor (its log `name`.log in its folder) and waits
        until it answers with its outputs as asked and, with a pointer
        holder, a virtual keyboard and pointer on its seat; stopped again
        when any of that fails."""
        self.log = open(os.path.join(self.dir, name + ".log"), "w")
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.holders = []
        try:
            self._wait_ready()
            if pointer_holder:
                self._hold_devices(pointer_holder)
        except BaseException:
            self.stop()
            raise

    def _wait_ready(self):
        def ready():
            if self.proc.poll() is not None:
                return True
            display = display_socket(self.runtime)
            ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            if not display or not ipc:
                return False
            self.display, self.swaysock = display, ipc[0]
            return self.swaymsg("-t", "get_version", check=False)[0] == 0
        if not xs.wait_until(ready, 20, 0.05) or self.proc.poll() is not None:
            raise SystemExit("sway did not start: " + self.log_text()[-2000:])
        # Every output in the mode, place and scale asked for.
        def configured():
            found = {o["name"]: o for o in self.outputs_now()}
            return all(n in found and found[n]["current_mode"]["width"] == o.width
                       and found[n]["current_mode"]["height"] == o.height and found[n]["scale"] == o.scale
                       and (found[n]["rect"]["x"], found[n]["rect"]["y"]) == (o.x, o.y)
                       for n, o in self.outputs.items())
        if not xs.wait_until(configured, 10, 0.05):
            raise SystemExit("sway's outputs are not as configured: %s" % json.dumps(self.outputs_now()))

    def _hold_devices(self, pointer_holder):
        env = self.env()
        self.holders = [subprocess.Popen(["wtype", "-s", "3600000"], env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL),
                        subprocess.Popen([pointer_holder], env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, text=True)]
        # wl_seat capabilities: pointer 1, keyboard 2.
        if not xs.wait_until(lambda: all(s["capabilities"] & 3 == 3 for s in self.seats()), 10, 0.05):
            ended = [h.args[0] for h in self.holders if h.poll() is not None]
            raise SystemExit("the seat has no keyboard and pointer (ended: %s): %s" % (ended, self.seats()))

    def env(self, **extra):
        """The environment of a client of this compositor."""
        env = client_env(self.dir, self.runtime, self.display, SWAYSOCK=self.swaysock)
        env.update(extra)
        return env

    def clients_running(self, exe):
        return clients_running(self.runtime, exe)

    def log_text(self):
        with open(self.log.name) as f:
            return f.read()

    def swaymsg(self, *args, check=True):
        """(exit code, output) of swaymsg; an error unless it succeeded when `check`."""
        code, out, err = xs.run(["swaymsg", "-s", self.swaysock] + list(args), self.env(), timeout=20)
        if check and code != 0:
            raise RuntimeError("swaymsg %s: %s %s" % (" ".join(args), out.strip(), err.strip()))
        return code, out

    def query(self, kind):
        return json.loads(self.swaymsg("-r", "-t", kind)[1])

    def version(self):
        """sway's (major, minor)."""
        v = self.query("get_version")
        return v["major"], v["minor"]

    def offers_fractional_scale(self):
        """Whether clients get wp_fractional_scale_v1 (sway 1.9 and later)."""
        return self.version() >= (1, 9)

    def can_unplug(self):
        """Whether a headless output can be removed (sway 1.8 and later)."""
        return self.version() >= (1, 8)

    def outputs_now(self):
        return self.query("get_outputs")

    def seats(self):
        return self.query("get_seats")

    def views(self):
        """Every window (node with an app id) in sway's tree."""
        found, nodes = [], [self.query("get_tree")]
        while nodes:
            node = nodes.pop()
            if node.get("app_id") is not None:
                found.append(node)
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    # Input, delivered to whatever has the focus or lies under the cursor.
    def key(self, name="space"):
        code, _, err = xs.run(["wtype", "-k", name], self.env(), timeout=20)
        if code != 0:
            raise RuntimeError("wtype -k %s: %s" % (name, err.strip()))

    def click(self, button="button1"):
        self.swaymsg("seat", "seat0", "cursor", "press", button)
        self.swaymsg("seat", "seat0", "cursor", "release", button)

    def move(self, dx, dy):
        self.swaymsg("seat", "seat0", "cursor", "move", str(dx), str(dy))

    def hide_cursor(self):
        """No cursor in screenshots, for surfaces that take no pointer (sway
        hides it after 100 ms without input). A seat command at run time
        takes the devices off the seat unless it attaches them again."""
        self.swaymsg('seat seat0 hide_cursor 100, seat seat0 attach "*"')
        time.sleep(0.4)
        if not all(s["capabilities"] & 3 == 3 for s in self.seats()):
            raise SystemExit("the seat lost its keyboard or pointer: %s" % self.seats())

    def nudge(self):
        """One small motion, so that the pointer enters the surface under it
        (a saver hides it then), and time for the client to answer."""
        self.move(1, 1)
        time.sleep(0.3)

    @contextmanager
    def proxied(self, name, versions, decoration_mode=None):
        """For the length of the block, a registry_proxy.RegistryProxy (which
        see for `versions` and `decoration_mode`) in front of this sway, at a
        display named `name` (its `path`)."""
        path = os.path.join(self.runtime, "wayland-" + name)
        proxy = registry_proxy.RegistryProxy(path, os.path.join(self.runtime, self.display), versions,
                                             decoration_mode)
        try:
            yield proxy
        finally:
            proxy.close()

    def screenshot(self, output):
        """(width, height, RGB bytes) of one output in physical pixels, as grim
        copies it (never resampled: no -s)."""
        data = subprocess.run(["grim", "-o", output, "-t", "ppm", "-"], env=self.env(), capture_output=True,
                              timeout=30, check=True).stdout
        return xs.ppm(data)

    def wait_drawn(self, names, timeout=20):
        """Waits until a client has drawn on every output in `names`: a small
        square of each shows something other than black (the first frame)
        and the compositor's empty output. False when that did not come within `timeout`."""
        def drawn(name):
            o = self.outputs[name]
            region = "%d,%d 8x8" % (o.x + o.width // o.scale // 4, o.y + o.height // o.scale // 4)
            data = subprocess.run(["grim", "-g", region, "-t", "ppm", "-"], env=self.env(), capture_output=True,
                                  timeout=30, check=True).stdout
            rgb = xs.ppm(data)[2]
            return any(rgb[i:i + 3] not in EMPTY for i in range(0, len(rgb), 3))
        return xs.wait_until(lambda: all(drawn(name) for name in names), timeout, 0.1)

    def wait_desktop(self, names, timeout):
        """Waits until a small square of each output in `names` shows an
        empty output again (nothing drawn on it: grey or black)."""
        def empty(name):
            o = self.outputs[name]
            region = "%d,%d 8x8" % (o.x + int(o.width / o.scale) // 3, o.y + int(o.height / o.scale) // 3)
            data = subprocess.run(["grim", "-g", region, "-t", "ppm", "-"], env=self.env(), capture_output=True,
                                  timeout=30, check=True).stdout
            rgb = xs.ppm(data)[2]
            return any(rgb == colour * (len(rgb) // 3) for colour in EMPTY)
        return xs.wait_until(lambda: all(empty(n) for n in names), timeout, 0.1)

    def kill(self):
        """The compositor killed outright, as a crash would end it."""
        self.proc.kill()
        self.proc.wait()

    def stop(self):
        for holder in self.holders:
            xs.end_process(holder)
        xs.end_process(self.proc)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


@contextmanager
def session(outputs, pointer_holder, holders=True, **options):
    sway = Sway(outputs, pointer_holder, holders, **options)
    try:
        yield sway
    finally:
        sway.stop()


def crop(shot, x, y, w, h):
    """The rectangle of a screenshot, as a screenshot of its own."""
    width, _, data = shot
    rows = [data[3 * ((y + r) * width + x):3 * ((y + r) * width + x + w)] for r in range(h)]
    return w, h, b"".join(rows)


def find_frame(shot, frames, size, newest, rotation="on"):
    """(x, y, frame) where a frame of the engine of `size` (1 to `newest`:
    frame 0 is all black) shows word for word in a screenshot, or None."""
    width, height, data = shot
    w, h = size
    for k in range(newest, 0, -1):
        words = frames.words(w, h, k, rotation)
        rgb = bytearray(len(words) // 4 * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = words[2::4], words[1::4], words[0::4]
        rgb = bytes(rgb)
        first = rgb[:3 * w]
        at = data.find(first)
        while at >= 0:
            if at % 3 == 0:
                x, y = (at // 3) % width, (at // 3) // width
                if x + w <= width and y + h <= height and crop(shot, x, y, w, h)[2] == rgb:
                    return x, y, k
            at = data.find(first, at + 1)
    return None


def window_frame(program, shoot, frames, size, tries=10):
    """(name, shot, x, y, frame) where a frame of the engine of `size` shows
    word for word in one of the screenshots `shoot()` gives ({name: shot}),
    taken while the program is held; or None. The first frames may come
    before the window has its size: it looks again a few times."""
    for attempt in range(tries):
        if attempt:
            time.sleep(0.5)
        with held(program.pid):
            newest = xs.newest_frame(program.pid)
            shots = shoot()
        for name, shot in shots.items():
            at = find_frame(shot, frames, size, newest)
            if at:
                return (name, shot) + at
        if program.proc.poll() is not None:
            return None
    return None


def title_bar_problem(shot, x, y, width, desktop=None):
    """None when a window's content at (x, y), `width` wide, has a title bar
    above it: 12 pixels up, a row of one colour across most of the width
    (not a patterned background) that, where `desktop` (the same screen with no
    window) is given, differs from it (not a plain one). Else what is wrong."""
    if y < 12:
        return "no room for a title bar above the window at (%d, %d)" % (x, y)
    band = crop(shot, x, y - 12, width, 1)[2]
    colours = {}
    for i in range(0, len(band), 3):
        colours[band[i:i + 3]] = colours.get(band[i:i + 3], 0) + 1
    if max(colours.values()) < 0.75 * width:
        return "no title bar above the window at (%d, %d): the row above has %d colours" % (x, y, len(colours))
    if desktop is not None:
        behind = crop(desktop, x, y - 12, width, 1)[2]
        same = sum(1 for i in range(0, len(band), 3) if band[i:i + 3] == behind[i:i + 3])
        if same > 0.25 * width:
            return "no title bar above the window at (%d, %d): the row above is the desktop's" % (x, y)
    return None


@contextmanager
def held(pid, settle=0.15):
    """The program stopped (SIGSTOP) while the compositor shows what it last
    committed, so that screenshots of several outputs see one moment."""
    os.kill(pid, signal.SIGSTOP)
    try:
        time.sleep(settle)
        yield
    finally:
        os.kill(pid, signal.SIGCONT)


def settle(pid, seconds=0.8):
    """Waits until the process has run for `seconds` (its first frames are up)."""
    xs.wait_until(lambda: xs.process_age(pid) > seconds, 10)


def same_frame_everywhere(sway, program, frames, rotation, names, attempts=3, newest=None):
    """None when every output in `names` shows a frame of the engine, word for
    word at the output's physical size, and all the same frame; else what is
    wrong. Once the program has drawn, it is held while the outputs are shot;
    a try that went wrong is made again after a pause (shots caught across one
    tick's commits, a machine too loaded to let it answer the pointer), a
    lasting difference is a fault. `newest` (a function of no argument) gives
    the highest frame the program can show now, where its age does not (a
    saver shown long after the program started)."""
    if not sway.wait_drawn(names):
        if program.proc.poll() is not None:
            return "the program ended with code %d before it had drawn" % program.proc.returncode
        return "nothing drawn on %s within 20 s" % ", ".join(names)
    problem = None
    for attempt in range(attempts):
        if attempt:
            time.sleep(0.5)
        problem = shown_frames(sway, program, frames, rotation, names, newest)
        if problem is None:
            return None
    return problem


def shown_frames(sway, program, frames, rotation, names, newest=None):
    with held(program.pid):
        newest = newest() if newest else xs.newest_frame(program.pid)
        shots = {name: sway.screenshot(name) for name in names}
    shown = {}
    for name, shot in shots.items():
        o = sway.outputs[name]
        if shot[:2] != (o.width, o.height):
            return "%s: screenshot of %dx%d, the output is %dx%d" % (name, shot[0], shot[1], o.width, o.height)
        # The frame the first output shows, tried first on the others.
        k = next(iter(shown.values()), None)
        if k is not None and frames.differing(shot, frames.words(o.width, o.height, k, rotation)) == 0:
            shown[name] = k
            continue
        shown[name], problem = frames.match(shot, rotation, newest)
        if problem:
            return "%s (%dx%d): %s" % (name, o.width, o.height, problem)
    if len(set(shown.values())) != 1:
        return "the outputs show different frames: %s" % shown
    return None


@contextmanager
def running(program):
    """A Program for the length of the block: killed should the block leave it
    running (a check that stopped before asking it to end)."""
    try:
        yield program
    finally:
        if program.proc.poll() is None:
            program.proc.kill()
            program.end(5)


def terminated_cleanly(program, what, timeout=END_TIMEOUT):
    """Problems of a Program sent SIGTERM: it must end in time, with code 0
    and nothing on standard error."""
    if program.proc.poll() is None:
        os.kill(program.pid, signal.SIGTERM)
    return xs.ended_cleanly(program, timeout, what)


def still_running(program, what, wait=0.5):
    time.sleep(wait)
    if program.proc.poll() is not None:
        code, err, _ = program.end(1)
        return ["%s ended it (code %s, %r)" % (what, code, err.strip()[:200])]
    return []


def main(checks):
    """Runs a test script's checks, each (name, function of the program, Frames
    and the pointer holder giving a list of problems), and reports them."""
    program_exe, frame_exe, holder = sys.argv[1:4]
    frames = xs.Frames(frame_exe)
    results = []
    try:
        for name, check in checks:
            results.append((name, "; ".join(check(program_exe, frames, holder))))
    finally:
        frames.remove()
    return xs.report(results)
