# CPU time of corvane-wayland on a headless sway with one 1280x800 output
# (the saver, rotation on and off), beside corvane, the X11 program, on a
# 1280x800 Xvfb root window in the same run; then the background mode while a
# fullscreen window covers it, when the compositor asks for no frames (a
# headless sway 1.7 keeps asking for frames of an output powered off, so the
# saver on a sleeping output cannot be measured here). From /proc/PID/stat, whole process;
# sway's own share is given beside. Usage:
#   corvane_wayland_cpu.py BUILD_DIR [--seconds N]     (BUILD_DIR: build/native)
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wayland"))
sys.path.insert(0, HERE)
import corvane_x11_cpu as x11cpu  # noqa: E402  (its CPU reading and measuring)
import waysession  # noqa: E402
import xsession as xs  # noqa: E402


def measure_with_sway(sway, argv, seconds, prepare=None, warmup=3.0):
    """(program, sway) CPU seconds per minute while the program runs; `prepare`
    runs after the program has started, before the measured time."""
    p = subprocess.Popen(argv, env=sway.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(warmup)
        undo = prepare() if prepare else None
        time.sleep(1.0)
        pids = [p.pid]
        c0, s0, t0 = x11cpu.cpu_seconds(pids), x11cpu.cpu_seconds([sway.proc.pid]), time.monotonic()
        time.sleep(seconds)
        c1, s1, t1 = x11cpu.cpu_seconds(pids), x11cpu.cpu_seconds([sway.proc.pid]), time.monotonic()
        if undo:
            undo()
    finally:
        xs.end_process(p)
    return (c1 - c0) * 60.0 / (t1 - t0), (s1 - s0) * 60.0 / (t1 - t0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seconds", type=float, default=60)
    a = ap.parse_args()
    wayland = os.path.join(a.build, "shell-wayland", "corvane-wayland")
    x11 = os.path.join(a.build, "shell-x11", "corvane")
    rows = []

    display = xs.Xvfb(size=(1280, 800))
    try:
        env = display.env()
        for extra, rotation in (([], "on"), (["--no-rotation"], "off")):
            rows.append(("corvane --root, Xvfb (rotation %s)" % rotation,
                         x11cpu.measure([x11, "--root"] + extra, env, a.seconds), None))
    finally:
        display.stop()

    with waysession.session([waysession.Output(1280, 800)], None, holders=False) as sway:
        for extra, rotation in (([], "on"), (["--no-rotation"], "off")):
            program, compositor = measure_with_sway(sway, [wayland] + extra, a.seconds)
            rows.append(("corvane-wayland saver (rotation %s)" % rotation, program, compositor))

        # A fullscreen window over the background: the window is another process, not measured.
        cover = []

        def covered():
            cover.append(subprocess.Popen([wayland, "--window", "--fullscreen", "--no-rotation"], env=sway.env(),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(2.0)
            return lambda: xs.end_process(cover[0])
        try:
            program, compositor = measure_with_sway(sway, [wayland, "--background", "--no-rotation"], a.seconds,
                                                    covered)
        finally:
            for c in cover:
                xs.end_process(c)
        rows.append(("corvane-wayland --background under a fullscreen window", program, compositor))

    print("%-56s %12s %10s %14s" % ("program (1280x800)", "CPU s/min", "of a core", "sway of a core"))
    for name, per_minute, compositor in rows:
        print("%-56s %12.2f %9.2f %% %13s" % (name, per_minute, per_minute / 60.0 * 100,
                                             "" if compositor is None else "%.2f %%" % (compositor / 60.0 * 100)))
    x11_off = rows[1][1]
    wl_off = rows[3][1]
    if x11_off > 0:
        print("rotation off: corvane-wayland / corvane = %.2f" % (wl_off / x11_off))
    print("load average while measuring: %s" % open("/proc/loadavg").read().split()[:3])


if __name__ == "__main__":
    main()
