# CPU time of corvane-wayland on a headless sway with one output (the saver,
# rotation on and off), beside corvane, the X11 program, on an Xvfb root
# window and, when a Windows build is given, Corvane.scr /s under Wine on that
# Xvfb, at 1280x800 and 1920x1080, all in one run; then the background mode
# while a fullscreen window covers it, when the compositor asks for no frames
# (a headless sway 1.7 keeps asking for frames of an output powered off, so the
# saver on a sleeping output cannot be measured here). From /proc/PID/stat,
# whole process; the server's (Xvfb's or sway's) share is given beside. With
# --profile DIR, also where each program's time went (cpu_profile.py; needs
# linux-perf). Usage:
#   corvane_wayland_cpu.py BUILD_DIR [--scr CORVANE_SCR] [--seconds N] [--sizes WxH,...] [--profile DIR]
# (BUILD_DIR: build/native; Wine uses the prefix of WINEPREFIX)
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wayland"))
sys.path.insert(0, HERE)
import corvane_x11_cpu as x11cpu  # noqa: E402  (its CPU reading, measuring and X11 rows)
import waysession  # noqa: E402
import xsession as xs  # noqa: E402


def measure_with_sway(sway, argv, seconds, prepare=None, warmup=3.0, profile=None, name=""):
    """(program, sway) CPU seconds per minute while the program runs; `prepare`
    runs after the program has started, before the measured time."""
    p, pid_of = x11cpu.started(argv, sway.env(), profile, name, warmup + 1.0)
    pid = None
    try:
        time.sleep(warmup)
        undo = prepare() if prepare else None
        time.sleep(1.0)
        pid = pid_of()
        result = x11cpu.measure_pids([pid], seconds, [sway.proc.pid])
        if undo:
            undo()
    finally:
        x11cpu.stop(p, pid)
    return result


def wayland_rows(wayland, seconds, size, profile, background):
    width, height = (int(n) for n in size.split("x"))
    rows = []
    with waysession.session([waysession.Output(width, height)], None, holders=False) as sway:
        for extra, rotation in (([], "on"), (["--no-rotation"], "off")):
            name = "corvane-wayland saver, sway %s (rotation %s)" % (size, rotation)
            program, compositor = measure_with_sway(sway, [wayland] + extra, seconds, profile=profile, name=name)
            rows.append((name, program, compositor))
        if not background:
            return rows

        # A fullscreen window over the background: the window is another process, not measured.
        cover = []

        def covered():
            cover.append(subprocess.Popen([wayland, "--window", "--fullscreen", "--no-rotation"], env=sway.env(),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(2.0)
            return lambda: xs.end_process(cover[0])
        try:
            program, compositor = measure_with_sway(sway, [wayland, "--background", "--no-rotation"], seconds,
                                                    covered)
        finally:
            for c in cover:
                xs.end_process(c)
        rows.append(("corvane-wayland --background under a fullscreen window, %s" % size, program, compositor))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--scr", help="a Windows build's Corvane.scr, measured under Wine beside")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--sizes", default=x11cpu.SIZES)
    ap.add_argument("--profile", metavar="DIR")
    a = ap.parse_args()
    wayland = os.path.join(a.build, "shell-wayland", "corvane-wayland")
    x11 = os.path.join(a.build, "shell-x11", "corvane")
    profile = x11cpu.Profile(a.profile)
    rows = []
    for index, size in enumerate(a.sizes.split(",")):
        rows += x11cpu.x11_rows(x11, a.scr, a.seconds, size, profile)
        rows += wayland_rows(wayland, a.seconds, size, profile, background=index == 0)

    x11cpu.print_rows(rows, "server")
    for size in a.sizes.split(","):
        x11_off = next((r[1] for r in rows if r[0] == "corvane --root, Xvfb %s (rotation off)" % size), 0)
        wl_off = next((r[1] for r in rows if r[0] == "corvane-wayland saver, sway %s (rotation off)" % size), 0)
        if x11_off > 0:
            print("%s rotation off: corvane-wayland / corvane = %.2f" % (size, wl_off / x11_off))
    print("load average while measuring: %s" % open("/proc/loadavg").read().split()[:3])
    profile.report([("corvane --root", x11), ("corvane-wayland", wayland), ("Corvane.scr", "")])


if __name__ == "__main__":
    main()
