# corvane-wayland as the saver on headless labwc (the Raspberry Pi's
# compositor): on two outputs of different sizes, and on outputs of scales
# 1.5 and 1.25, every output shows the engine's frame at its physical size,
# word for word, all the same frame; a key, a button or the twelfth motion end
# it with 0. The idle watch started by the README's line in labwc's autostart
# file shows the saver on both outputs after the idle time, exact, a key ends
# it and it comes back. Outputs set with wlr-randr, input from wtype and wlrctl, the
# seat's devices read with wayland-info. Runs where labwc is installed.
# Usage: test_labwc.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import os
import re
import shutil
import signal
import sys
import time

import test_desktops as desks
import waysession as ws
from waysession import xs

TWO = [ws.Output(1280, 800), ws.Output(1024, 768, 1280, 0)]
FRACTIONAL = [ws.Output(1920, 1200, scale=1.5), ws.Output(1600, 1000, 1280, 0, scale=1.25)]


class Labwc(ws.Sway):
    """Headless labwc (pixman renderer) as nobody in a runtime folder of its
    own, its outputs HEADLESS-1, ... set as asked, a virtual keyboard and
    pointer on its seat. Screenshots, keys and the drawn-check as sway's."""

    def __init__(self, outputs, pointer_holder, autostart=(), path=None):
        self.outputs = {"HEADLESS-%d" % (i + 1): o for i, o in enumerate(outputs)}
        self.dir, self.runtime = ws.compositor_folder("labwc")
        # A configuration folder of its own: labwc's defaults, no user's
        # files, and `autostart` lines run by sh at its start (with PATH `path`).
        config = os.path.join(self.dir, "config")
        os.mkdir(config)
        if autostart:
            with open(os.path.join(config, "autostart"), "w") as f:
                f.write("".join(line + "\n" for line in autostart))
        self._start("labwc", ws.as_user(["labwc", "--config-dir", config]),
                    ws.wlroots_env(self.dir, self.runtime, len(outputs), path), pointer_holder)

    def _wait_ready(self):
        def ready():
            if self.proc.poll() is not None:
                return True
            display = ws.display_socket(self.runtime)
            if not display:
                return False
            self.display = display
            return xs.run(["wlr-randr"], self.env(), timeout=20)[0] == 0
        if not xs.wait_until(ready, 20, 0.05) or self.proc.poll() is not None:
            raise SystemExit("labwc did not start: " + self.log_text()[-2000:])
        for name, o in self.outputs.items():
            code, _, err = xs.run(["wlr-randr", "--output", name, "--custom-mode", "%dx%d" % (o.width, o.height),
                                   "--pos", "%d,%d" % (o.x, o.y), "--scale", "%g" % o.scale], self.env(), timeout=20)
            if code != 0:
                raise SystemExit("wlr-randr could not set %s: %s" % (name, err.strip()))

        def configured():
            text = xs.run(["wlr-randr"], self.env(), timeout=20)[1]
            for name, o in self.outputs.items():
                block = re.search(r"^%s .*?(?=^\S|\Z)" % re.escape(name), text, re.S | re.M)
                if not block or not re.search(r"%dx%d px(, [\d.]+ Hz)? \(.*current" % (o.width, o.height), block.group(0)):
                    return False
                if not re.search(r"Position: %d,%d" % (o.x, o.y), block.group(0)):
                    return False
                if not re.search(r"Scale: %f" % o.scale, block.group(0)):
                    return False
            return True
        if not xs.wait_until(configured, 10, 0.1):
            raise SystemExit("labwc's outputs are not as asked: %s" % xs.run(["wlr-randr"], self.env())[1])

    def seats(self):
        """The seat's capabilities as wayland-info tells them: [{"capabilities": bits}]."""
        text = xs.run(["wayland-info", "-i", "wl_seat"], self.env(), timeout=20)[1]
        caps = re.search(r"capabilities:([^\n]*)", text)
        words = caps.group(1).split() if caps else []
        return [{"capabilities": (1 if "pointer" in words else 0) | (2 if "keyboard" in words else 0)}]

    def env(self, **extra):
        return ws.client_env(self.dir, self.runtime, getattr(self, "display", ""), **extra)

    def wlrctl(self, *args):
        code, _, err = xs.run(["wlrctl"] + list(args), self.env(), timeout=20)
        if code != 0:
            raise RuntimeError("wlrctl %s: %s" % (" ".join(args), err.strip()))

    def click(self, button="left"):
        self.wlrctl("pointer", "click", button)

    def move(self, dx, dy):
        self.wlrctl("pointer", "move", str(dx), str(dy))


def ending_input(labwc, name):
    if name == "key":
        labwc.key("space")
    elif name == "button":
        labwc.click()
    else:
        for _ in range(12):
            labwc.move(10, 10)


def check_saver(program_exe, frames, holder):
    problems = []
    for outputs, ending, what in [(TWO, "key", "two outputs"),
                                  (FRACTIONAL, "button", "scales 1.5 and 1.25"),
                                  (TWO, "motion", "two outputs, motion")]:
        labwc = Labwc(outputs, holder)
        try:
            p = xs.Program([program_exe], labwc.env())
            ws.settle(p.pid)
            labwc.nudge()
            if ending != "motion":
                problem = ws.same_frame_everywhere(labwc, p, frames, "on", list(labwc.outputs))
                if problem:
                    problems.append("%s: %s" % (what, problem))
            problems += ws.still_running(p, "%s: one small motion" % what, 0.2)
            if p.proc.poll() is None:
                ending_input(labwc, ending)
                problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "%s: a %s" % (what, ending))
        finally:
            labwc.stop()
    return problems


def check_idle_watch(program_exe, frames, holder):
    """The README's labwc line in labwc's autostart file: the idle watch
    shows the saver on both outputs after the idle time, the same frame word
    for word; a key ends it and it comes back at the next idle time."""
    exe = os.path.realpath(program_exe)
    line = desks.readme_line(r"corvane-wayland --idle 300 &")
    labwc = Labwc(TWO, holder, autostart=[line], path=os.path.dirname(exe) + ":/usr/bin:/bin")
    try:
        watches = xs.wait_until(lambda: labwc.clients_running(exe), 10, 0.1)
        if not watches:
            return ["labwc did not run %r from its autostart file" % line]
        program = xs.Program(["true"], {})  # a stand-in: the watch is labwc's
        program.pid = watches[0]
        problems = desks.check_cycle(labwc, program, frames, time.monotonic() - xs.process_age(program.pid))
        os.kill(program.pid, signal.SIGTERM)
        if not xs.wait_until(lambda: not xs.alive(program.pid), ws.END_TIMEOUT):
            problems.append("the idle watch outlived SIGTERM")
        return problems
    finally:
        labwc.stop()


if __name__ == "__main__":
    if not shutil.which("labwc"):
        print("SKIP: labwc is not installed")
        sys.exit(0)
    sys.exit(ws.main([
        ("every output shows the same frame at its physical size (two outputs, scales 1.5 and 1.25); "
         "a key, a button, twelve motions end it with 0", check_saver),
        ("the idle watch from labwc's autostart file: the saver after the idle time, exact, a key ends it, again",
         check_idle_watch),
    ]))
