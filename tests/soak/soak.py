# Soak test: Corvane.scr /s and a live preview (Corvane.scr /p in a window of
# corvane-host) run together under Wine for a set time while the resource
# figures of both processes are sampled. After the warm-up no figure may grow
# beyond its bound (BOUNDS), both keep rendering, no error box appears, and
# both end with exit code 0 when closed, leaving no process behind.
# Uses the whole display (the saver covers it): runs alone.
# Usage: soak.py SECONDS WARMUP-SECONDS SAMPLE-SECONDS CORVANE_SCR PROBE_EXE HOST_EXE
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import corvane_e2e as e2e  # noqa: E402
from frame_count import FrameCounter  # noqa: E402
from process_watch import COUNTERS, ProcessWatch  # noqa: E402

MIB = 1024 * 1024
# Growth allowed after the warm-up: the median of the last stretch of samples
# against the median of the first stretch after the warm-up (a stretch is a
# tenth of the measured time, at least five samples). Workers live only
# within a frame and a sample may fall inside one, so for threads each stretch
# counts its fewest, the threads that stay between frames: those have no room
# to grow.
BOUNDS = {
    "working_set": 4 * MIB,
    "private_bytes": 2 * MIB,
    "resident_private": 2 * MIB,
    "address_space": 16 * MIB,
    "threads": 0,
    "handles": 8,
    "gdi": 4,
    "user": 4,
    "windows": 0,
}
SCREENSHOT_EVERY = 3.0  # seconds between frame readings of the saver
HOST_RECT = (900, 560, 260, 190)


# How a stretch's samples of a counter become one figure.
STATISTIC = {"threads": min}


def stretch(samples, first):
    n = max(5, len(samples) // 10)
    return samples[:n] if first else samples[-n:]


def judge(name, samples, warmup):
    """Report lines and problems for one process's samples [(seconds, counters)]."""
    lines, problems = [], []
    measured = [s for t, s in samples if t >= warmup]
    if len(measured) < 10:
        return lines, ["%s: only %d samples after the warm-up" % (name, len(measured))]
    lines.append("%s: %d samples, %d after the warm-up" % (name, len(samples), len(measured)))
    lines.append("  %-18s %14s %14s %14s %14s %12s %12s" % ("counter", "first", "after warm-up", "end", "max",
                                                            "growth", "bound"))
    for key, what in COUNTERS:
        figure = STATISTIC.get(key, statistics.median)
        start = figure([s[key] for s in stretch(measured, True)])
        end = figure([s[key] for s in stretch(measured, False)])
        growth = end - start
        verdict = "ok" if growth <= BOUNDS[key] else "GROWS"
        lines.append("  %-18s %14d %14d %14d %14d %12d %12d %s" % (key, samples[0][1][key], start, end,
                                                                    max(s[key] for s in measured), growth,
                                                                    BOUNDS[key], verdict))
        if growth > BOUNDS[key]:
            problems.append("%s: %s grew by %d after the warm-up (bound %d)" % (name, what, growth, BOUNDS[key]))
    return lines, problems


def write_samples(path, runs):
    with open(path, "w") as f:
        f.write("process\tseconds\t%s\n" % "\t".join(k for k, _ in COUNTERS))
        for name, samples in runs:
            for t, s in samples:
                f.write("%s\t%.1f\t%s\n" % (name, t, "\t".join(str(s[k]) for k, _ in COUNTERS)))


def main():
    seconds, warmup, every = (float(v) for v in sys.argv[1:4])
    scr_path, probe_exe, host_exe = sys.argv[4:7]
    workdir = tempfile.mkdtemp(prefix="corvane-soak-")
    # The saver with rotation off, so that its frames can be counted from the
    # screen; the preview with the default settings (no file: rotation on).
    saver_copy = e2e.SaverCopy(scr_path)
    with open(os.path.join(saver_copy.dir, "Corvane.ini"), "wb") as f:
        f.write(b"\x00")
    preview_copy = e2e.SaverCopy(scr_path)
    probe = e2e.Probe(probe_exe)
    host = None
    problems, lines = [], []
    runs = {"saver": [], "preview": []}
    try:
        host = e2e.Host(host_exe, preview_copy.exe, HOST_RECT)
        if host.pid is None:
            raise RuntimeError("corvane-host could not start the preview: %r" % host.started)
        preview_pid = host.pid
        if not host.ask("preview 15000")[0].startswith("preview "):
            raise RuntimeError("no preview in the host window")
        saver_pid = probe.start(saver_copy.exe, "/s")
        started = time.monotonic()
        if probe.await_window(saver_pid, "TForm1") is None:
            raise RuntimeError("no saver window; windows %r" % probe.windows(saver_pid))
        watches = {"saver": ProcessWatch(probe, saver_pid, saver_copy.exe),
                   "preview": ProcessWatch(probe, preview_pid, preview_copy.exe)}
        frames = FrameCounter()
        cpu = {name: [] for name in watches}
        next_shot = 0.0
        while True:
            now = time.monotonic() - started
            if now >= seconds:
                break
            for name, watch in watches.items():
                if not watch.running():
                    raise RuntimeError("the %s ended by itself after %.0f s" % (name, now))
                figures, classes = watch.sample()
                runs[name].append((now, figures))
                cpu[name].append((now, watch.cpu_seconds()))
                if "#32770" in classes:
                    raise RuntimeError("the %s shows an error box after %.0f s" % (name, now))
            if now >= next_shot:
                frames.read(now, workdir)
                next_shot = now + SCREENSHOT_EVERY
            time.sleep(max(0.0, every - (time.monotonic() - started - now)))
        elapsed = time.monotonic() - started

        # Both keep rendering: the saver's frames advance between readings,
        # and each process uses CPU time in every tenth of the run.
        if len(frames.readings) < 3:
            problems.append("the saver's frames could be read only %d times" % len(frames.readings))
        for a, b in frames.stalls():
            problems.append("the saver showed frame %d at %.0f s and still at %.0f s" % (a[1], a[0], b[0]))
        for name, series in cpu.items():
            n = max(2, len(series) // 10)
            for a, b in zip(series[::n], series[n::n]):
                if b[1] <= a[1]:
                    problems.append("the %s used no CPU time from %.0f s to %.0f s" % (name, a[0], b[0]))
        if frames.readings:
            t, count = frames.readings[-1]
            lines.append("saver: %d frames counted on screen in %.0f s (%.1f frames/s); run %.0f s, warm-up %.0f s"
                         % (count, t, count / t, elapsed, warmup))
        for name in ("saver", "preview"):
            more_lines, more_problems = judge(name, runs[name], warmup)
            lines += more_lines
            problems += more_problems

        # Both end with exit code 0, and no Wine process of theirs stays.
        windows = [w for w in probe.windows(saver_pid) if w.cls == "TForm1"]
        if windows:
            probe.post(windows[0].hwnd, e2e.WM_CLOSE)
        saver_code = probe.wait(saver_pid, 15000)
        if saver_code != 0:
            problems.append("the saver ended with %r after WM_CLOSE" % saver_code)
        answer = host.ask("close")
        preview_end = host.ask("wait 15000")
        if not preview_end or not preview_end[0].startswith("exit 0 "):
            problems.append("the preview answered %r to WM_CLOSE and ended with %r" % (answer, preview_end))
        time.sleep(1)
        for name, watch in watches.items():
            if watch.linux_alive():
                problems.append("the %s's Wine process is still there after it ended" % name)
    except RuntimeError as e:
        problems.append(str(e))
    finally:
        if host:
            host.close()
        probe.close()
        saver_copy.remove()
        preview_copy.remove()
        shutil.rmtree(workdir, ignore_errors=True)
        write_samples("soak-%ds.tsv" % seconds, [(n, runs[n]) for n in ("saver", "preview")])
    for line in lines:
        print(line)
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
