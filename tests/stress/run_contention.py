# Runs two copies of settings_contention at once on one settings file (the
# program copied into a fresh folder), natively or under Wine (RUNNER), and
# checks both end cleanly and the file left behind is one byte, 0 or 1.
# Usage: run_contention.py ITERATIONS EXE [RUNNER ...]
import os
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 400


def main():
    iterations, exe, runner = sys.argv[1], sys.argv[2], sys.argv[3:]
    work = tempfile.mkdtemp(prefix="corvane-contention-")
    problems = []
    try:
        copy = os.path.join(work, os.path.basename(exe))
        shutil.copy2(exe, copy)
        procs = []
        for pid in (0, 1):
            out = open(os.path.join(work, "out%d.txt" % pid), "w")
            procs.append((subprocess.Popen(runner + [copy, iterations, str(pid)], stdout=out,
                                           stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL), out))
        for k, (proc, out) in enumerate(procs):
            try:
                code = proc.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                code = "timeout"
            out.close()
            text = open(out.name, errors="replace").read().strip()
            print("copy %d: exit %s: %s" % (k, code, text))
            if code != 0 or "FAIL" in text:
                problems.append("copy %d ended with %s" % (k, code))
        ini = os.path.join(work, "Corvane.ini")
        data = open(ini, "rb").read() if os.path.exists(ini) else None
        if data not in (b"\x00", b"\x01"):
            problems.append("settings file left as %r" % data)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
