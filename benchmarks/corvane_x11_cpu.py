# CPU time of corvane, the Linux program, drawing on the root window of a
# 1280x800 virtual display (Xvfb), rotation on and off, from /proc/PID/stat;
# beside it, when a Windows build is given, Corvane.scr /s under Wine on the
# same display in the same run (in the Wine prefix of WINEPREFIX). Reports CPU seconds per minute and the share
# of one core. Usage: corvane_x11_cpu.py CORVANE [CORVANE_SCR] [--seconds N]
import argparse
import os
import shutil
import subprocess
import tempfile
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "x11"))
import xsession as xs  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime + stime, threads that ended included
        except OSError:
            pass
    return total / TICKS


def measure(argv, env, seconds, warmup=3.0, pids_of=None):
    p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(warmup)
        pids = pids_of() if pids_of else [p.pid]
        c0, t0 = cpu_seconds(pids), time.monotonic()
        time.sleep(seconds)
        c1, t1 = cpu_seconds(pids), time.monotonic()
    finally:
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    return (c1 - c0) * 60.0 / (t1 - t0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("corvane")
    ap.add_argument("scr", nargs="?")
    ap.add_argument("--seconds", type=float, default=60)
    a = ap.parse_args()
    display = xs.Xvfb(size=(1280, 800))
    rows = []
    try:
        env = display.env()
        rows.append(("corvane --root (rotation on)", measure([a.corvane, "--root"], env, a.seconds)))
        rows.append(("corvane --root --no-rotation", measure([a.corvane, "--root", "--no-rotation"], env, a.seconds)))
        if a.scr:
            # Corvane.scr keeps rotation in Corvane.ini beside it (one byte; on when there is none).
            for rotation in ("on", "off"):
                folder = tempfile.mkdtemp(prefix="corvane-cpu-")
                scr = os.path.join(folder, "Corvane.scr")
                shutil.copy2(a.scr, scr)
                if rotation == "off":
                    with open(os.path.join(folder, "Corvane.ini"), "wb") as f:
                        f.write(b"\0")
                wine_env = dict(env, WINEDEBUG="-all")
                try:
                    rows.append(("Corvane.scr /s under Wine (rotation %s)" % rotation,
                                 measure(["/usr/lib/wine/wine64", scr, "/s"], wine_env, a.seconds, warmup=8.0,
                                         pids_of=lambda: [int(p) for p in subprocess.run(
                                             ["pgrep", "-f", scr], capture_output=True, text=True).stdout.split()])))
                finally:
                    shutil.rmtree(folder, ignore_errors=True)
    finally:
        display.stop()
    print("%-44s %14s %12s" % ("program (1280x800, Xvfb)", "CPU s/minute", "of one core"))
    for name, per_minute in rows:
        print("%-44s %14.2f %11.1f %%" % (name, per_minute, per_minute / 60.0 * 100))
    print("load average while measuring: %s" % open("/proc/loadavg").read().split()[:3])


if __name__ == "__main__":
    main()
