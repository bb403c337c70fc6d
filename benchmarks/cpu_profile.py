# Where a running program's CPU time goes: perf's cpu-clock samples of the
# process and the workers it starts, with call chains, sorted into the parts
# of a frame. Needs perf (Debian: linux-perf); the program's own symbols come
# from addr2line, since perf may not find them. Used by the CPU scripts here.
import collections
import os
import re
import subprocess
import time

# The parts of a frame, each known by functions that may stand anywhere in a
# sample's call chain; a sample goes to the first part one of whose functions
# it holds. Names are compared up to their first "(", "+" or "@"; a key with a
# capital letter or "::" may stand anywhere in a name, others must be the name.
PARTS = [
    ("pixel kernels (RenderBand)", ("FillRowFlat", "FillRowRotated", "corvane::kernels::", "corvane::FillRow",
                                    "TCorvane::RenderBand")),
    ("factor tables", ("corvane::FactorTable::",)),
    ("page faults", ("exc_page_fault", "asm_exc_page_fault")),
    ("worker start (clone, pthread_create)", ("clone3", "__clone3", "pthread_create", "__pthread_create_2_1",
                                              "start_thread", "_dl_allocate_tls")),
    ("worker end (exit, stack release)", ("__x64_sys_exit", "do_exit", "__madvise", "__GI_madvise")),
    ("join (futex)", ("pthread_join", "__pthread_clockjoin_ex", "__x64_sys_futex", "futex_wait")),
    ("event loop wait (poll)", ("ppoll", "__poll", "poll", "__x64_sys_ppoll", "__x64_sys_poll", "epoll_wait")),
    ("put to the server (X requests, Wayland commits)", ("XShmPutImage", "XPutImage", "_XSend", "XFlush", "writev",
                                                         "__GI___writev", "wl_surface_commit", "wl_display_flush",
                                                         "sendmsg", "__libc_sendmsg")),
    ("server's events (read)", ("XPending", "XNextEvent", "_XReadEvents", "xcb_poll_for_event", "recvmsg",
                                "__libc_recvmsg", "wl_display_dispatch_pending", "wl_display_read_events",
                                "read", "__libc_read")),
    ("signal masks", ("pthread_sigmask", "__x64_sys_rt_sigprocmask")),
    ("interrupts", ("asm_common_interrupt", "asm_sysvec_apic_timer_interrupt", "handle_softirqs")),
]


def command(path, delay_ms, period_ns=50000):
    """The perf record command line that runs a program (the arguments that
    follow) and samples it and every thread and process it starts, from
    `delay_ms` after its start. A sample every `period_ns` of each thread's own
    CPU time: a frequency would leave out workers that live for less than its
    first period."""
    return ["perf", "record", "-q", "-e", "cpu-clock", "-c", str(period_ns), "-g", "-D", str(delay_ms),
            "-o", path, "--"]


def child(pid, timeout=10.0):
    """The process that perf (process `pid`) runs."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.05)
    raise RuntimeError("perf started no program")


def _samples(path):
    """Each sample's call chain as (address, symbol, object) frames, innermost first."""
    out = subprocess.run(["perf", "script", "-i", path, "-F", "ip,sym,dso"], capture_output=True, text=True,
                         timeout=300).stdout
    chain = []
    for line in out.splitlines() + [""]:
        m = re.match(r"\s*([0-9a-f]+)\s+(.*?)\s+\((.*)\)\s*$", line)
        if m:
            chain.append((int(m.group(1), 16), m.group(2), m.group(3)))
        elif chain:
            yield chain
            chain = []


def _resolver(binary, chains):
    """Names of the program's own addresses that perf left unresolved."""
    wanted = sorted({ip for chain in chains for ip, sym, dso in chain
                     if os.path.basename(dso) == os.path.basename(binary) and sym.startswith("[unknown]")})
    names = {}
    if wanted:
        lines = subprocess.run(["addr2line", "-f", "-C", "-e", binary] + ["%x" % a for a in wanted],
                               capture_output=True, text=True, timeout=300).stdout.splitlines()
        names = {a: lines[2 * i] for i, a in enumerate(wanted) if 2 * i < len(lines)}
    return names


def _base(name):
    return re.split(r"[(+@]", name, maxsplit=1)[0]


def _matches(frame, key):
    return key in frame if ("::" in key or key.lower() != key) else frame == key


def summarise(path, binary):
    """(part, share of the samples) pairs, largest first, and the sample count."""
    chains = list(_samples(path))
    names = _resolver(binary, chains)
    counts = collections.Counter()
    for chain in chains:
        frames = [_base(names.get(ip, sym)) for ip, sym, dso in chain]
        for label, keys in PARTS:
            if any(_matches(f, k) for f in frames for k in keys):
                counts[label] += 1
                break
        else:
            counts["other: " + (frames[0][:40] if frames else "?")] += 1
    total = max(1, len(chains))
    parts = [(label, n / total) for label, n in counts.most_common()]
    other = sum(share for label, share in parts if label.startswith("other: "))
    named = [(label, share) for label, share in parts if not label.startswith("other: ")]
    return named + [("other", other)], len(chains)


def report(title, path, binary, out):
    parts, samples = summarise(path, binary)
    out.write("\n%s (%d samples):\n" % (title, samples))
    for label, share in parts:
        out.write("  %5.1f %%  %s\n" % (share * 100, label))
