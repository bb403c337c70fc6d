# CPU time of corvane, the Linux program, drawing on the root window of a
# virtual display (Xvfb), rotation on and off, at 1280x800 and 1920x1080, from
# /proc/PID/stat; beside it, when a Windows build is given, Corvane.scr /s under
# Wine on the same display in the same run (in the Wine prefix of WINEPREFIX).
# Reports CPU seconds per minute, the share of one core, and the X server's
# share meanwhile. With --profile DIR, also where each program's time went
# (perf samples, see cpu_profile.py; needs linux-perf), the data kept in DIR.
# Usage: corvane_x11_cpu.py CORVANE [CORVANE_SCR] [--seconds N] [--sizes WxH,...] [--profile DIR]
import argparse
import os
import shutil
import subprocess
import tempfile
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "x11"))
sys.path.insert(0, HERE)
import cpu_profile  # noqa: E402
import xsession as xs  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
SIZES = "1280x800,1920x1080"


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


class Profile:
    """Where the measured programs' time went, when asked for (--profile DIR):
    each program runs under perf record, which follows the workers it starts,
    sampling from the end of the warm-up on."""

    def __init__(self, folder):
        self.folder = folder
        self.rows = []
        if folder:
            os.makedirs(folder, exist_ok=True)

    def command(self, name, argv, warmup):
        if not self.folder:
            return argv
        path = os.path.join(self.folder, "".join(c if c.isalnum() else "-" for c in name).strip("-") + ".data")
        self.rows.append((name, path))
        return cpu_profile.command(path, int(warmup * 1000)) + argv

    def report(self, binaries, out=sys.stdout):
        for name, path in self.rows:
            binary = next((b for key, b in binaries if key in name), "")
            cpu_profile.report(name, path, binary, out)


def measure_pids(pids, seconds, beside=()):
    """(program, beside) CPU seconds per minute over `seconds`."""
    c0, s0, t0 = cpu_seconds(pids), cpu_seconds(beside), time.monotonic()
    time.sleep(seconds)
    c1, s1, t1 = cpu_seconds(pids), cpu_seconds(beside), time.monotonic()
    return (c1 - c0) * 60.0 / (t1 - t0), (s1 - s0) * 60.0 / (t1 - t0)


def started(argv, env, profile=None, name="", warmup=3.0):
    """The program (under perf record when profiled) and a function that gives its process."""
    command = profile.command(name, argv, warmup) if profile else argv
    p = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if command is argv:
        return p, lambda: p.pid
    return p, lambda: cpu_profile.child(p.pid)


def stop(p, pid):
    """Ends the program, then perf when it runs under it (perf writes its data once the program is gone)."""
    if pid and pid != p.pid:
        try:
            os.kill(pid, 15)
        except OSError:
            pass
    xs.end_process(p)


def measure(argv, env, seconds, warmup=3.0, beside=(), profile=None, name=""):
    p, pid_of = started(argv, env, profile, name, warmup)
    pid = None
    try:
        time.sleep(warmup)
        pid = pid_of()
        return measure_pids([pid], seconds, beside)
    finally:
        stop(p, pid)


def wine_pids(marker, exclude, timeout=60.0):
    """The processes whose command line holds `marker` (but `exclude`), once there are any."""
    def found():
        listed = subprocess.run(["pgrep", "-f", marker], capture_output=True, text=True).stdout.split()
        return [int(p) for p in listed if int(p) != exclude]
    return xs.wait_until(found, timeout)


def wine_rows(scr, env, seconds, size, beside, profile):
    """Corvane.scr /s under Wine, rotation on and off: rows of (name, program, server)."""
    rows = []
    # Corvane.scr keeps rotation in Corvane.ini beside it (one byte; on when there is none).
    for rotation in ("on", "off"):
        folder = tempfile.mkdtemp(prefix="corvane-cpu-")
        copy = os.path.join(folder, "Corvane.scr")
        shutil.copy2(scr, copy)
        if rotation == "off":
            with open(os.path.join(folder, "Corvane.ini"), "wb") as f:
                f.write(b"\0")
        name = "Corvane.scr /s under Wine, %s (rotation %s)" % (size, rotation)
        # Wine starts slowly on a busy machine: the warm-up counts from its process's start.
        p, _ = started(["/usr/lib/wine/wine64", copy, "/s"], dict(env, WINEDEBUG="-all"), profile, name, 8.0)
        pids = []
        try:
            # Under perf, perf's own command line names the program too.
            pids = wine_pids(copy, p.pid if profile.folder else None)
            time.sleep(5.0)
            rows.append((name,) + measure_pids(pids, seconds, beside))
        finally:
            stop(p, pids[0] if pids else None)
            shutil.rmtree(folder, ignore_errors=True)
    return rows


def x11_rows(corvane, scr, seconds, size, profile):
    """corvane --root (and Corvane.scr) on an Xvfb of `size` ("WxH"), rotation on and off."""
    display = xs.Xvfb(size=tuple(int(n) for n in size.split("x")))
    rows = []
    try:
        env = display.env()
        for extra, rotation in (([], "on"), (["--no-rotation"], "off")):
            name = "corvane --root, Xvfb %s (rotation %s)" % (size, rotation)
            program, server = measure([corvane, "--root"] + extra, env, seconds, beside=[display.proc.pid],
                                      profile=profile, name=name)
            rows.append((name, program, server))
        if scr:
            rows += wine_rows(scr, env, seconds, size, [display.proc.pid], profile)
    finally:
        display.stop()
    return rows


def print_rows(rows, server_name):
    print("%-64s %10s %10s %12s" % ("program", "CPU s/min", "of a core", server_name + " of a core"))
    for name, per_minute, server in rows:
        print("%-64s %10.2f %8.2f %% %12s" % (name, per_minute, per_minute / 60.0 * 100,
                                               "" if server is None else "%.2f %%" % (server / 60.0 * 100)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("corvane")
    ap.add_argument("scr", nargs="?")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--sizes", default=SIZES)
    ap.add_argument("--profile", metavar="DIR")
    a = ap.parse_args()
    profile = Profile(a.profile)
    rows = []
    for size in a.sizes.split(","):
        rows += x11_rows(a.corvane, a.scr, a.seconds, size, profile)
    print_rows(rows, "server")
    print("load average while measuring: %s" % open("/proc/loadavg").read().split()[:3])
    profile.report([("corvane --root", a.corvane), ("Corvane.scr", "")])


if __name__ == "__main__":
    main()
