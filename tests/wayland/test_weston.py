# corvane-wayland --window on headless Weston, which draws no decorations
# (no xdg-decoration, as GNOME): the window shows the engine's frame word for
# word at its size under a title bar that libdecor draws; Esc ends it with 0.
# Screenshots through weston-screenshooter (Weston started with --debug).
# Runs where Weston 14 or later is installed (the Debian 13 stage).
# Usage: test_weston.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

import waysession as ws
from waysession import xs

WINDOW = (960, 600)  # the window's own size


class Weston:
    """Headless Weston (pixman) as nobody, its screenshooter allowed."""

    def __init__(self):
        self.dir, self.runtime = ws.compositor_folder("weston")
        if os.geteuid() == 0:
            # Its HOME is nobody's too.
            os.chown(self.dir, xs.NOBODY, xs.NOBODY)
        self.log = open(os.path.join(self.dir, "weston.log"), "w")
        argv = ws.as_user(["weston", "--backend=headless", "--renderer=pixman", "--width=1280", "--height=800",
                           "--socket=wayland-1", "--debug", "--no-config"])
        self.proc = subprocess.Popen(argv, env=ws.compositor_env(self.dir, self.runtime), stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        if not xs.wait_until(lambda: self.proc.poll() is not None
                             or xs.run(["wayland-info", "-i", "wl_compositor"], self.env(), timeout=20)[0] == 0,
                             20, 0.1) or self.proc.poll() is not None:
            self.stop()
            raise SystemExit("weston did not start")

    def env(self, **extra):
        return ws.client_env(self.dir, self.runtime, "wayland-1", **extra)

    def screenshot(self):
        """(width, height, RGB bytes) of the whole screen."""
        shots = os.path.join(self.dir, "shots")
        shutil.rmtree(shots, ignore_errors=True)
        os.mkdir(shots)
        subprocess.run(["weston-screenshooter"], cwd=shots, env=self.env(), capture_output=True, timeout=30,
                       check=True)
        png = glob.glob(os.path.join(shots, "*.png"))[0]
        return xs.ppm(subprocess.run(["convert", png, "-depth", "8", "ppm:-"], capture_output=True, timeout=30,
                                     check=True).stdout)

    def stop(self):
        xs.end_process(self.proc)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def check_window(program_exe, frames, holder):
    weston = Weston()
    try:
        p = xs.Program([program_exe, "--window"], weston.env())
        # The screen's centre lies in the window wherever Weston puts it: wait
        # until a frame after the first (all black) is up there.
        def drawn():
            centre = ws.crop(weston.screenshot(), 636, 396, 8, 8)[2]
            return any(centre)
        xs.wait_until(drawn, 20, 0.2)
        # The first frames may come before Weston and libdecor have settled
        # the window's size: look again, a few times, until one frame of the
        # window's own size shows.
        for _ in range(5):
            with ws.held(p.pid):
                newest = xs.newest_frame(p.pid)
                shot = weston.screenshot()
            found = ws.find_frame(shot, frames, WINDOW, newest)
            if found is not None:
                break
            time.sleep(0.5)
        problems = []
        if found is None:
            problems.append("no frame 1..%d of %dx%d shows word for word" % ((newest,) + WINDOW))
        else:
            x, y, _ = found
            # Weston's background is patterned: the band above the content is the window's.
            problem = ws.title_bar_problem(shot, x, y, WINDOW[0])
            if problem:
                problems.append(problem)
        os.kill(p.pid, signal.SIGTERM)
        problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "--window, SIGTERM")
        return problems
    finally:
        weston.stop()


if __name__ == "__main__":
    if not shutil.which("weston") or not shutil.which("weston-screenshooter"):
        print("SKIP: Weston is not installed")
        sys.exit(0)
    sys.exit(ws.main([
        ("--window on Weston: the frame word for word under libdecor's title bar", check_window),
    ]))
