# The resource figures of one running Windows process under Wine, as the soak
# test samples them: what the probe's "stats" reports, the windows it owns, and
# what Linux knows of the Wine process behind it (resident private memory,
# address space, CPU time), which Wine does not report to Windows programs.
# Python 3 standard library only; nothing of the program it watches.
import os

import corvane_e2e as e2e

# Counter names, in the order of the report, and what each one is.
COUNTERS = [
    ("working_set", "working set, bytes (probe)"),
    ("private_bytes", "private bytes (probe; Wine reports 0)"),
    ("resident_private", "resident private memory, bytes (Linux RssAnon)"),
    ("address_space", "address space, bytes (Linux VmSize)"),
    ("threads", "threads (probe)"),
    ("handles", "handles (probe; Wine: handle table entries)"),
    ("gdi", "GDI objects (probe; Wine reports 0)"),
    ("user", "USER objects (probe; Wine reports 0)"),
    ("windows", "windows of the process (probe)"),
]


def linux_pid_of(exe_path):
    """The Linux process that Wine runs a copy of a program in, found by the
    program's Wine path at the start of its command line, or, under the
    emulator that runs 32-bit Wine, right after the Wine loader it runs
    (qemu-i386 ... wine.elf PATH ...); None when gone."""
    wanted = e2e.windows_path(exe_path).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        emulated = [i for i, a in enumerate(args[:-1]) if a.endswith(b"/wine.elf")]
        if args[0] == wanted or (emulated and args[emulated[0] + 1] == wanted):
            return int(entry)
    return None


class ProcessWatch:
    def __init__(self, probe, pid, exe_path):
        self.probe, self.pid, self.exe_path = probe, pid, exe_path
        self.linux_pid = linux_pid_of(exe_path)
        if self.linux_pid is None:
            raise RuntimeError("no Linux process runs %s" % exe_path)

    def running(self):
        return self.probe.wait(self.pid, 0) is None

    def linux_alive(self):
        return os.path.exists("/proc/%d" % self.linux_pid) and linux_pid_of(self.exe_path) == self.linux_pid

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.linux_pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / float(os.sysconf("SC_CLK_TCK"))

    def sample(self):
        """(counters, window classes) of the process now."""
        figures = e2e.process_stats(self.probe, self.pid)
        status = {}
        with open("/proc/%d/status" % self.linux_pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                status[key] = value.split()
        figures["resident_private"] = int(status["RssAnon"][0]) * 1024
        figures["address_space"] = int(status["VmSize"][0]) * 1024
        windows = self.probe.windows(self.pid)
        figures["windows"] = len(windows)
        return figures, [w.cls for w in windows]
