# corvane under the real XScreenSaver daemon in a virtual display, the daemon
# run as an unprivileged user as on a desk: activation starts it in the
# daemon's window; the screen then shows the engine's frames word for word
# (with rotation, and with --no-rotation); a key ends it and it exits with
# code 0 within a second. The settings program starts it in its preview area
# (a window on a visual other than the screen's default), the preview shows
# the engine's frames, and closing the settings program ends it with code 0.
# Usage: test_xscreensaver.py CORVANE CORVANE_FRAME   (as root: the daemon runs as nobody)
import subprocess
import sys
import time

import xsession as xs

KEY_TIMEOUT = 1.0  # a key ends the program within a second


def saver_run(daemon, frames, exe, number, rotation, flag):
    """Activates program `number` of the list; returns the problems seen."""
    problems = []
    code, _, err = daemon.command("-select", str(number))
    if code != 0:
        return ["xscreensaver-command -select %d failed: %s" % (number, err.strip())]
    # The daemon's own (another test may run the same program beside this
    # one), and one whose command line can still be read (not one ending).
    pids = xs.processes_where(exe, lambda pid: xs.descends_from(pid, daemon.proc.pid) and xs.cmdline_of(pid), 15)
    if len(pids) != 1:
        return ["activation started %d corvane processes, not one" % len(pids)]
    pid = pids[0]
    args, env = xs.cmdline_of(pid), xs.environ_of(pid)
    if flag and flag not in args:
        problems.append("started without %s: %s" % (flag, args))
    if b"XSCREENSAVER_WINDOW" not in env:
        problems.append("started without XSCREENSAVER_WINDOW")
    # Input in the daemon's first second and a half is ignored; frames come meanwhile.
    xs.wait_until(lambda: xs.process_age(pid) > 1.8, 10)
    shot = xs.drawn_shot(lambda: xs.screenshot(daemon.display))
    problem = frames.check(shot, rotation, xs.newest_frame(pid))
    if problem:
        problems.append(problem)
    if not xs.alive(pid):
        return problems + ["corvane ended by itself"]
    watch = xs.ExitWatch(pid)
    start = time.monotonic()
    subprocess.run(["xdotool", "key", "a"], env={"DISPLAY": daemon.display}, check=True, timeout=30)
    code, _ = watch.result(10)
    took = time.monotonic() - start
    if code != 0:
        problems.append("after a key the program ended with %r, not 0" % (code,))
    elif took > KEY_TIMEOUT:
        problems.append("the program took %.2f s to end after a key" % took)
    return problems


def settings_preview(daemon, frames, exe):
    """The settings program runs the selected program in its preview area."""
    problems = []
    settings = subprocess.Popen(daemon.user_argv(["xscreensaver-settings"]), env=daemon.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        pids = xs.processes_where(exe, lambda pid: "--window-id" in xs.cmdline_of(pid) and
                                  xs.descends_from(pid, settings.pid), 30)
        if len(pids) != 1:
            return ["the settings program started %d corvane processes with --window-id, not one" % len(pids)]
        pid = pids[0]
        args = xs.cmdline_of(pid)
        if "--window-id" not in args:
            problems.append("the preview was started without --window-id: %s" % args)
        window = int(xs.environ_of(pid).get(b"XSCREENSAVER_WINDOW", b"0"), 0)
        if not window:
            return problems + ["the preview (pid %d, alive: %s) has no XSCREENSAVER_WINDOW" % (pid, xs.alive(pid))]
        _, info, _ = xs.run(["xwininfo", "-id", str(window)], {"DISPLAY": daemon.display})
        _, screen, _ = xs.run(["xdpyinfo"], {"DISPLAY": daemon.display})
        visual = info.split("Visual: ")[1].split()[0] if "Visual: " in info else "?"
        default = screen.split("default visual id:")[1].split()[0] if "default visual id:" in screen else "?"
        if int(visual, 16) == int(default, 16):
            problems.append("the preview area is on the default visual %s; the test wants another" % visual)
        xs.wait_until(lambda: xs.process_age(pid) > 1.0, 10)
        shot = xs.drawn_shot(lambda: xs.screenshot(daemon.display, window))
        problem = frames.check(shot, "on", xs.newest_frame(pid))
        if problem:
            problems.append("preview %dx%d on visual %s: %s" % (shot[0], shot[1], visual, problem))
        watch = xs.ExitWatch(pid)
        settings.terminate()
        settings.wait(10)
        code, _ = watch.result(10)
        if code != 0:
            problems.append("after the settings program closed the preview ended with %r, not 0" % (code,))
    finally:
        if settings.poll() is None:
            settings.kill()
            settings.wait()
    return problems


def main():
    corvane, frame_exe = sys.argv[1:3]
    results = []
    frames = xs.Frames(frame_exe)
    try:
        with xs.xscreensaver_on_xvfb([("Corvane XE", corvane + " --root"),
                                      ("Corvane XE without rotation", corvane + " --root --no-rotation")],
                                     [corvane]) as daemon:
            exe = daemon.files[corvane]
            results.append(("activation runs corvane, frames with rotation, a key ends it with 0",
                            "; ".join(saver_run(daemon, frames, exe, 1, "on", None))))
            results.append(("--no-rotation: frames without rotation, a key ends it with 0",
                            "; ".join(saver_run(daemon, frames, exe, 2, "off", "--no-rotation"))))
            results.append(("settings program: preview on a non-default visual shows the frames, ends with 0",
                            "; ".join(settings_preview(daemon, frames, exe))))
    finally:
        frames.remove()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
