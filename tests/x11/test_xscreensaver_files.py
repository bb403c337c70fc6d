# corvane --install-xscreensaver on the kinds of ~/.xscreensaver people have,
# each asked of the real XScreenSaver daemon afterwards: which command
# `xscreensaver-command -activate` (the user's `selected:` saver) and
# `-select N` make it start; --uninstall-xscreensaver then gives the file back
# byte for byte. Files the daemon does not read as the editor would edit them
# are refused (exit 1, one line) and left alone. A file another program saves
# while the command runs (the rename delayed by strace) keeps that program's
# change and gets the entry too.
# Python 3 standard library and xsession only; stand-ins, not the saver, are run by the daemon.
# Usage: test_xscreensaver_files.py CORVANE   (as root: the daemon and the user are nobody)
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import xsession as xs

HEAD = ("timeout: 0:30:00\ncycle: 0:00:00\nlock: False\nmode: one\nsplash: False\nfade: False\nunfade: False\n"
        "dpmsEnabled: False\n")
# The system's list, as the daemon's defaults file gives it here.
SYSTEM = ["sysA", "sysB"]
OURS = "corvane --root"

# (what, the file (REC: a stand-in that notes its arguments), exit code of
# install, what -activate and -select 1, 2, ... start afterwards).
CASES = [
    ("key in capitals (Programs:)",
     HEAD + "selected: 1\nPrograms: \\\n  REC A \\n\\\n  REC B \\n\\\n\n", 0, ["B", "A", "B", OURS]),
    ("last entry without \\n\\",
     HEAD + "selected: 1\nprograms: \\\n  REC A \\n\\\n  REC B\n\n", 0, ["B", "A", "B", OURS]),
    ("last entry closed by \\n alone, as in the system's defaults",
     HEAD + "selected: 1\nprograms: \\\n  REC A \\n\\\n- GL:\t\tREC B\t\t    \\n\n\n", 0, ["B", "A", "B", OURS]),
    ("list on one line", HEAD + "selected: 0\nprograms: REC A\n", 0, ["A", "A", OURS]),
    ("empty list", HEAD + "selected: 0\nprograms:\n", 0, [OURS, OURS]),
    ("the user's own empty list", HEAD + "selected: 0\nprograms: \\\n\n", 0, [OURS, OURS]),
    ("the list twice: the last counts", HEAD + "selected: 0\nprograms: REC X\nprograms: \\\n  REC A \\n\\\n\n", 0,
     ["A", "A", OURS]),
    ("; comment and a line without a colon", "; mine\n" + HEAD + "selected: 1\nnot a setting\nprograms: \\\n"
     "  REC A \\n\\\n  REC B \\n\\\n\n", 0, ["B", "A", "B", OURS]),
    ("the user's own corvane, unticked, other options: left as it is",
     HEAD + "selected: 0\nprograms: \\\n  REC A \\n\\\n- \"Mine\" corvane --root --no-rotation \\n\\\n\n", 0,
     ["A", "A", "corvane --root --no-rotation"]),
    ("*programs: alone (not read by the daemon): refused",
     HEAD + "selected: 1\n*programs: \\\n  REC A \\n\\\n  REC B \\n\\\n\n", 1, ["sysB", "sysA", "sysB"]),
    ("programs : (a blank before the colon): refused",
     HEAD + "selected: 1\nprograms : \\\n  REC A \\n\\\n  REC B \\n\\\n\n", 1, ["sysB", "sysA", "sysB"]),
    ("a comment going on into the list: refused",
     HEAD + "selected: 1\n# my savers \\\nprograms: \\\n  REC A \\n\\\n  REC B \\n\\\n\n", 1, ["sysB", "sysA", "sysB"]),
    ("the password file: refused", "root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534::/:/bin/false\n", 1,
     None),  # no settings of the daemon's: it picks at random, nothing to ask
]


class Bench:
    """A folder with the stand-ins (REC, and `corvane` on the daemon's PATH), the
    daemon's defaults with the system list SYSTEM, and a HOME; the user is nobody when we are root."""

    def __init__(self, display):
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="corvane-files-")
        os.chmod(self.dir, 0o755)
        self.ran = os.path.join(self.dir, "ran")
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        os.chmod(self.bin, 0o755)
        # A stand-in notes its process id (its sleep's, after exec) and what it was started with.
        for name, note in (("rec", '"$$ $*"'), ("corvane", '"$$ corvane $*"')):
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\necho %s >> %s\nexec sleep 60\n" % (note, self.ran))
            os.chmod(path, 0o755)
        self.rec = os.path.join(self.bin, "rec")
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        with open("/etc/X11/app-defaults/XScreenSaver") as f:
            defaults = f.read()
        resource = "*programs: " + "".join("%s %s \\n\\\n" % (self.rec, s) for s in SYSTEM) + "\n"
        defaults = re.sub(r"^\*programs:.*?\n\s*\n", lambda m: resource, defaults, flags=re.S | re.M)
        with open(os.path.join(self.dir, "XScreenSaver"), "w") as f:
            f.write(defaults)
        self.env = {"DISPLAY": display, "HOME": self.home, "PATH": self.bin + ":/usr/bin:/bin",
                    "XFILESEARCHPATH": os.path.join(self.dir, "%N")}
        self.as_nobody = os.geteuid() == 0
        if self.as_nobody:
            for d in (self.dir, self.home):
                os.chown(d, xs.NOBODY, xs.NOBODY)
        self.settings = os.path.join(self.home, ".xscreensaver")

    def write(self, data):
        with open(self.settings, "wb") as f:
            f.write(data)
        if self.as_nobody:
            os.chown(self.settings, xs.NOBODY, xs.NOBODY)

    def read(self):
        try:
            with open(self.settings, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def corvane(self, exe, option):
        return xs.run(xs.as_nobody_when_root([exe, option]), self.env)

    def lines_ran(self):
        try:
            with open(self.ran) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def answers(self, count):
        """What the daemon, started afresh, starts for -activate and -select 1..count."""
        log = os.path.join(self.home, "log")
        command = lambda *args: xs.run(["xscreensaver-command"] + list(args), self.env, timeout=20)  # noqa: E731
        daemon = None
        try:
            # The one before may still hold the display for a moment: then this one ends at once.
            for _ in range(5):
                daemon = subprocess.Popen(
                    xs.as_nobody_when_root(["xscreensaver", "-no-splash", "-verbose", "--log", log]),
                    env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                xs.wait_until(lambda: daemon.poll() is not None or command("-time")[0] == 0, 20, 0.2)
                if daemon.poll() is None:
                    break
                time.sleep(0.5)
            if daemon.poll() is not None or command("-time")[0] != 0:
                return ["the daemon did not start"]
            answers = []
            for args in [("-activate",)] + [("-select", str(n)) for n in range(1, count + 1)]:
                # Now and then a command right after a deactivation starts nothing: asked again then.
                answer = None
                for _ in range(3):
                    code, _, err = command(*args)
                    if code != 0:
                        answer = "(%s failed: %s)" % (" ".join(args), err.strip())
                        break
                    answer = self.settled()
                    # The daemon ends the program itself; the next question waits for that.
                    command("-deactivate")
                    xs.wait_until(lambda: not self.stand_ins() and "non-blanked" in command("-time")[1], 10, 0.1)
                    if answer:
                        break
                answers.append(answer or "(nothing)")
            return answers
        finally:
            if daemon:
                xs.end_process(daemon)
            self.end_stand_ins()

    def running(self):
        return " + ".join(self.started(pid) for pid in self.stand_ins())

    def settled(self):
        """What runs once the daemon has settled (-select may start the selected one
        first): the same answer twice, 0.4 s apart, within 6 s."""
        deadline = time.monotonic() + 6
        seen = self.running()
        while time.monotonic() < deadline:
            time.sleep(0.4)
            now = self.running()
            if now and now == seen:
                return now
            seen = now
        return seen

    def started(self, pid):
        """What the stand-in with this process id was started with."""
        for line in self.lines_ran():
            if line.split(" ", 1)[0] == str(pid):
                return line.split(" ", 1)[1]
        return "?"

    def stand_ins(self):
        """Process ids of the stand-ins still running (as their sleep, with our HOME)."""
        found = []
        for d in os.listdir("/proc"):
            if not d.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % d, "rb") as f:
                    ours = ("HOME=" + self.home).encode() in f.read().split(b"\0")
                with open("/proc/%s/cmdline" % d, "rb") as f:
                    sleeping = f.read().startswith(b"sleep\0")
                if ours and sleeping and xs.alive(int(d)):
                    found.append(int(d))
            except OSError:
                pass
        return found

    def end_stand_ins(self):
        for pid in self.stand_ins():
            try:
                os.kill(pid, 9)
            except OSError:
                pass

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def file_case(bench, exe, text, code, expected):
    bench.write(text.replace("REC", bench.rec).encode())
    before = bench.read()
    got, _, err = bench.corvane(exe, "--install-xscreensaver")
    problems = []
    if got != code or len(err.strip().splitlines()) != (1 if code else 0):
        problems.append("install: exit %d, standard error %r" % (got, err.strip()))
    if code and bench.read() != before:
        problems.append("install refused but changed the file")
    answers = bench.answers(len(expected) - 1) if expected else None
    if answers != expected:
        problems.append("daemon after install started %s, not %s" % (answers, expected))
    got, _, err = bench.corvane(exe, "--uninstall-xscreensaver")
    if got != code or bench.read() != before:
        problems.append("uninstall: exit %d %s, the file %s" % (
            got, err.strip(), "as before install" if bench.read() == before else "differs from before install"))
    return problems


def changed_meanwhile(bench, exe):
    """The settings program's way of saving (a new file renamed over) while the
    command's renames are held up by a second each: the other writer's change stays and the entry is added to it."""
    first = HEAD + "selected: 0\nprograms: \\\n  REC A \\n\\\n\n"
    bench.write(first.encode())
    other = (HEAD.replace("0:30:00", "0:45:00") + "selected: 0\nprograms: \\\n  REC A \\n\\\n  REC B \\n\\\n\n").encode()
    held = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2",
                             "-e", "inject=rename,renameat,renameat2:delay_enter=1000000"] +
                            xs.as_nobody_when_root([exe, "--install-xscreensaver"]), env=bench.env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(0.5)  # read by now; its first rename is held up
    temp = bench.settings + ".other"
    with open(temp, "wb") as f:
        f.write(other)
    if bench.as_nobody:
        os.chown(temp, xs.NOBODY, xs.NOBODY)
    os.rename(temp, bench.settings)
    ended, out, err, _ = xs.finish(held, 30)
    expected = other.replace(b"\n\n", b"\n  \"Corvane XE\"  corvane --root \\n\\\n\n")
    problems = []
    if not ended or held.returncode != 0:
        problems.append("install: exit %r %s" % (held.returncode, err.strip()))
    if bench.read() != expected:
        problems.append("the file is %r, not the other writer's with the entry added" % bench.read())
    return problems


def main():
    exe = os.path.abspath(sys.argv[1])
    display = xs.Xvfb()
    bench = Bench(display.name)
    copy = os.path.join(bench.dir, "corvane-under-test")
    shutil.copy2(exe, copy)
    os.chmod(copy, 0o755)
    results = []
    try:
        for what, text, code, expected in CASES:
            results.append((what, "; ".join(file_case(bench, copy, text, code, expected))))
        results.append(("a change saved by another program meanwhile is kept", "; ".join(changed_meanwhile(bench, copy))))
    finally:
        bench.end_stand_ins()
        bench.remove()
        display.stop()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
