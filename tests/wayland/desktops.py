# The bench of headless KDE Plasma (KWin 5.27, its virtual backend) and GNOME
# Shell 43 (headless, virtual monitors): each as nobody with a runtime folder
# and a session bus of its own; screenshots and GNOME's input through the
# D-Bus agent (desktop_agent.py, inside the session), KWin's input through
# the fake-input client; programs run as the session's user. The same calls as
# waysession.Sway, so that the frame checks take either.
# Python 3 standard library; the agent needs python3-dbus.
import json
import os
import shutil
import subprocess
import sys
import time

import waysession as ws
from waysession import xs

HERE = os.path.dirname(os.path.abspath(__file__))
KEY_SPACE, KEY_SHIFT, BUTTON_LEFT = 57, 42, 272  # evdev codes


class Desktop:
    """What KWin and GNOME Shell share: the folder, the session bus, the
    compositor's process and the agent."""

    def __init__(self, name):
        self.dir, self.runtime = ws.compositor_folder(name)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home, 0o755)
        if os.geteuid() == 0:
            os.chown(self.home, xs.NOBODY, xs.NOBODY)
        self.display = "wayland-corvane"
        self.bus_address = "unix:path=%s/bus" % self.runtime
        self.procs, self.agent, self.baseline = [], None, {}
        self.log = open(os.path.join(self.dir, "desktop.log"), "w")

    def base_env(self):
        return {"PATH": "/usr/bin:/bin", "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
                "DBUS_SESSION_BUS_ADDRESS": self.bus_address, "LANG": "C.UTF-8"}

    def env(self, **extra):
        """The environment of a client of this compositor."""
        env = self.base_env()
        env["PATH"] = os.environ.get("PATH", "/usr/bin:/bin")
        env["WAYLAND_DISPLAY"] = self.display
        env.update(extra)
        return env

    def start(self, argv, env, log=True):
        proc = subprocess.Popen(ws.as_user(argv), env=env, stdin=subprocess.DEVNULL,
                                stdout=self.log if log else subprocess.DEVNULL, stderr=subprocess.STDOUT)
        self.procs.append(proc)
        return proc

    def start_bus(self):
        self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + self.bus_address],
                   self.base_env())
        if not xs.wait_until(lambda: os.path.exists(self.bus_address[len("unix:path="):]), 10):
            raise SystemExit("the session bus did not start")

    def wait_socket(self, compositor, timeout):
        socket = os.path.join(self.runtime, self.display)
        if not xs.wait_until(lambda: os.path.exists(socket) or compositor.poll() is not None, timeout, 0.1) \
                or compositor.poll() is not None:
            raise SystemExit("the compositor did not start: " + self.log_text()[-3000:])

    def start_agent(self):
        self.agent = subprocess.Popen(ws.as_user([sys.executable, os.path.join(HERE, "desktop_agent.py")]),
                                      env=self.base_env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=self.log, text=True)
        if "ready" not in json.loads(self.agent.stdout.readline() or "{}"):
            raise SystemExit("the D-Bus agent did not start: " + self.log_text()[-2000:])

    def ask(self, *words):
        self.agent.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.agent.stdin.flush()
        answer = json.loads(self.agent.stdout.readline() or '{"error": "the agent has ended"}')
        if "error" in answer:
            raise RuntimeError("%s: %s" % (words[0], answer["error"]))
        return answer["ok"]

    def shot_path(self, suffix):
        path = os.path.join(self.home, "shot" + suffix)
        if os.path.exists(path):
            os.remove(path)
        return path

    def remember_desktop(self):
        """What each output shows with no client: the picture a saver must differ from."""
        self.baseline = {name: self.screenshot(name) for name in self.outputs}

    def shows_desktop(self, name):
        """True when the output shows what it showed with no client (at its centre)."""
        o = self.outputs[name]
        return self.area(name, o.width // 3, o.height // 3, 8, 8) == ws.crop(self.baseline[name], o.width // 3,
                                                                                 o.height // 3, 8, 8)[2]

    def area(self, name, x, y, w, h):
        return ws.crop(self.screenshot(name), x, y, w, h)[2]

    def wait_drawn(self, names, timeout=20):
        """Waits until a client has drawn on every output in `names`: a small
        square of each shows neither black (the first frame) nor the desktop."""
        def drawn(name):
            o = self.outputs[name]
            rgb = self.area(name, o.width // 3, o.height // 3, 8, 8)
            base = ws.crop(self.baseline[name], o.width // 3, o.height // 3, 8, 8)[2] if self.baseline else b""
            return rgb != base and any(rgb[i:i + 3] != bytes(3) for i in range(0, len(rgb), 3))
        return xs.wait_until(lambda: all(drawn(name) for name in names), timeout, 0.2)

    def wait_desktop(self, names, timeout=5):
        return xs.wait_until(lambda: all(self.shows_desktop(name) for name in names), timeout, 0.1)

    def clients_running(self, exe):
        return ws.clients_running(self.runtime, exe)

    def nudge(self):
        self.move(1, 1)
        time.sleep(0.3)

    def log_text(self):
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def stop(self):
        if self.agent:
            self.agent.stdin.close()
            xs.end_process(self.agent)
        for proc in reversed(self.procs):
            xs.end_process(proc)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class KWin(Desktop):
    """kwin_wayland --virtual: outputs Virtual-0, Virtual-1 side by side, all of
    one size. The packaged binary carries a file capability this kind of
    machine may refuse: a plain copy (without it) runs."""

    def __init__(self, count=2, width=1280, height=800, fake_input=None):
        super().__init__("kwin")
        try:
            self.outputs = {"Virtual-%d" % i: ws.Output(width, height, i * width, 0) for i in range(count)}
            kwin = os.path.join(self.dir, "kwin_wayland")
            shutil.copyfile(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", kwin)
            os.chmod(kwin, 0o755)
            self.start_bus()
            env = self.base_env()
            env.update({"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1", "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1",
                        "QT_QPA_PLATFORM": "wayland", "XDG_SESSION_TYPE": "wayland"})
            self.compositor = self.start([kwin, "--virtual", "--width", str(width), "--height", str(height),
                                          "--output-count", str(count), "--socket", self.display, "--no-lockscreen",
                                          "--no-global-shortcuts", "--no-kactivities"], env)
            self.wait_socket(self.compositor, 30)
            self.start_agent()
            # The fake input, before any client, so that the seat has a keyboard and pointer.
            self.input = subprocess.Popen(ws.as_user([fake_input]), env=self.env(), stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=self.log, text=True)
            if self.input.stdout.readline().strip() != "ready":
                raise SystemExit("the fake input did not start: " + self.log_text()[-2000:])
            # The desktop settles (its first frames) before it is remembered.
            xs.wait_until(lambda: self._screens_answer(), 20, 0.2)
            self.remember_desktop()
        except BaseException:
            self.stop()
            raise

    def _screens_answer(self):
        try:
            return all(self.screenshot(name)[:2] == (o.width, o.height) for name, o in self.outputs.items())
        except RuntimeError:
            return False

    def send(self, command):
        self.input.stdin.write(command + "\n")
        self.input.stdin.flush()
        if self.input.stdout.readline().strip() != "ok":
            raise RuntimeError("fake input: %s refused" % command)

    def key(self, name="space"):
        self.send("key %d" % KEY_SPACE)

    def click(self, button="button1"):
        self.send("button %d" % BUTTON_LEFT)

    def move(self, dx, dy):
        self.send("motion %d %d" % (dx, dy))

    def screenshot(self, name):
        path = self.shot_path(".ppm")
        self.ask("kwin-shot", name, path)
        with open(path, "rb") as f:
            return xs.ppm(f.read())

    def area(self, name, x, y, w, h):
        o = self.outputs[name]
        path = self.shot_path(".ppm")
        self.ask("kwin-area", o.x + x, o.y + y, w, h, path)
        with open(path, "rb") as f:
            return xs.ppm(f.read())[2]

    def stop(self):
        if getattr(self, "input", None):
            self.input.stdin.close()
            xs.end_process(self.input)
        super().stop()


class GnomeShell(Desktop):
    """gnome-shell --headless with virtual monitors (Meta-0, Meta-1, ...), a
    system bus of its own and, in a mount namespace of its own, no
    /run/systemd (without a running logind it must not look there)."""

    def __init__(self, monitors=((1280, 800), (1024, 768))):
        super().__init__("gnome")
        try:
            self.start_bus()
            system_conf = os.path.join(self.dir, "system.conf")
            self.system_bus = "unix:path=%s/system_bus" % self.runtime
            with open(system_conf, "w") as f:
                f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"'
                        ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                        "<busconfig><type>system</type><listen>%s</listen><auth>EXTERNAL</auth>"
                        '<policy context="default"><allow user="*"/><allow own="*"/>'
                        '<allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/></policy>'
                        "</busconfig>\n" % self.system_bus)
            self.start(["dbus-daemon", "--config-file=" + system_conf, "--nofork", "--nopidfile"], self.base_env())
            xs.wait_until(lambda: os.path.exists(self.system_bus[len("unix:path="):]), 10)
            env = self.base_env()
            env.update({"XDG_SESSION_TYPE": "wayland", "DBUS_SYSTEM_BUS_ADDRESS": self.system_bus,
                        "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
            argv = ["gnome-shell", "--wayland", "--headless", "--no-x11", "--wayland-display=" + self.display]
            for w, h in monitors:
                argv += ["--virtual-monitor", "%dx%d" % (w, h)]
            hide = "mount -t tmpfs tmpfs /run/systemd 2>/dev/null; exec \"$@\""
            self.compositor = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "sh", "-c", hide, "sh"] + ws.as_user(argv),
                env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
            self.procs.append(self.compositor)
            self.wait_socket(self.compositor, 60)
            self.start_agent()
            if not xs.wait_until(self._monitors, 30, 0.3):
                raise SystemExit("GNOME Shell shows no monitors: " + self.log_text()[-2000:])
            # It opens the Overview once its start is over, a while after it
            # answers: left when it has stayed left for three seconds.
            if not xs.wait_until(self._overview_left, 40, 0):
                raise SystemExit("GNOME Shell stays in the Overview")
            self.ask("gnome-input")
            # The very first event of a kind only makes its virtual device:
            # the keyboard and pointer are there before any client, and the
            # start's notification is dismissed.
            for _ in range(2):
                self.move(1, 1)
                self.ask("key", KEY_SHIFT)
            time.sleep(1.5)
            self.remember_desktop()
        except BaseException:
            self.stop()
            raise

    def _overview_left(self):
        for _ in range(6):
            if self.ask("gnome-overview-off"):
                return False
            time.sleep(0.5)
        return True

    def _monitors(self):
        try:
            found = self.ask("gnome-monitors")
        except RuntimeError:
            return False
        self.outputs = {name: ws.Output(w, h, x, y) for name, x, y, w, h in sorted(found)}
        return bool(found)

    def key(self, name="space"):
        self.ask("key", KEY_SPACE)

    def click(self, button="button1"):
        self.ask("button", BUTTON_LEFT)

    def move(self, dx, dy):
        self.ask("motion", dx, dy)

    def screenshot(self, name):
        o = self.outputs[name]
        return self._shot(o.x, o.y, o.width, o.height)

    def area(self, name, x, y, w, h):
        o = self.outputs[name]
        return self._shot(o.x + x, o.y + y, w, h)[2]

    def whole(self, cursor):
        """Every monitor in one picture, the cursor drawn in or left out."""
        path = self.shot_path(".png")
        self.ask("gnome-whole", 1 if cursor else 0, path)
        return self._read(path)

    def _shot(self, x, y, w, h):
        path = self.shot_path(".png")
        self.ask("gnome-shot", x, y, w, h, path)
        return self._read(path)

    def _read(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, timeout=30,
                              check=True).stdout
        return xs.ppm(data)
