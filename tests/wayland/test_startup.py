# corvane-wayland from its start until its loop runs, on headless sway: it
# reads no Corvane.ini beside itself (a FIFO or an unreadable file of that
# name changes nothing); a signal ends it at once while a compositor that
# does not answer holds its first round trips; --background --output NAME
# for an output that is not there says so once and draws when it comes; a
# fullscreen window's first frame on a turned output is already upright.
# Usage: test_startup.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import waysession as ws
from waysession import xs

ONE = [ws.Output(640, 400)]
NAME = "corvane-wayland"


def check_no_settings_file(program_exe, frames, holder):
    """A copy of the program with a FIFO, then an unreadable file, as
    Corvane.ini beside it: it draws and SIGTERM ends it with 0."""
    problems = []
    folder = tempfile.mkdtemp(prefix="corvane-beside-")
    try:
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, NAME)
        shutil.copy2(program_exe, copy)
        ini = os.path.join(folder, "Corvane.ini")
        with ws.session(ONE, holder) as sway:
            sway.hide_cursor()
            for kind in ("fifo", "unreadable"):
                if kind == "fifo":
                    os.mkfifo(ini, 0o666)
                else:
                    with open(ini, "wb") as f:
                        f.write(b"\0")
                    os.chmod(ini, 0)
                # As nobody (sway's user), for whom a file of mode 0 cannot be read.
                argv = xs.as_nobody_when_root([copy, "--background"])
                p = xs.Program(argv, sway.env())
                if not sway.wait_drawn(["HEADLESS-1"], 10):
                    problems.append("Corvane.ini a %s beside it: nothing drawn within 10 s (exit %s)"
                                    % (kind, p.proc.poll()))
                else:
                    problem = ws.same_frame_everywhere(sway, p, frames, "on", ["HEADLESS-1"])
                    if problem:
                        problems.append("Corvane.ini a %s beside it: %s" % (kind, problem))
                if p.proc.poll() is None:
                    os.kill(p.pid, signal.SIGTERM)
                problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "Corvane.ini a %s beside it, SIGTERM" % kind)
                os.remove(ini)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return problems


def check_signal_while_connecting(program_exe, frames, holder):
    """A compositor that takes the connection and never answers: each ending
    signal ends the program at once, with code 0 and nothing said."""
    problems = []
    runtime = tempfile.mkdtemp(prefix="corvane-silent-")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind(os.path.join(runtime, "wayland-silent"))
        listener.listen(8)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": runtime,
               "WAYLAND_DISPLAY": "wayland-silent"}
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            p = xs.Program([program_exe], env)
            time.sleep(0.5)
            if p.proc.poll() is not None:
                code, err, _ = p.end(1)
                problems.append("%s: ended by itself before the signal (code %s, %r)" % (sig.name, code, err[:200]))
                continue
            os.kill(p.pid, sig)
            problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "%s while the compositor does not answer" % sig.name)
    finally:
        listener.close()
        shutil.rmtree(runtime, ignore_errors=True)
    return problems


def check_output_not_there(program_exe, frames, holder):
    """--background --output HEADLESS-2 with one output: one line saying there
    is no such output (yet); once sway makes it, the program draws on it."""
    problems = []
    with ws.session(ONE, holder) as sway:
        sway.hide_cursor()
        p = xs.Program([program_exe, "--background", "--output", "HEADLESS-2"], sway.env())
        ws.settle(p.pid, 1.0)
        problems += ws.still_running(p, "an output name that no output has", 0)
        if problems:
            return problems
        sway.swaymsg("create_output")
        sway.swaymsg("output HEADLESS-2 mode 640x400 position 640 0 scale 1")
        sway.outputs["HEADLESS-2"] = ws.Output(640, 400, 640, 0)
        problem = ws.same_frame_everywhere(sway, p, frames, "on", ["HEADLESS-2"])
        if problem:
            problems.append("HEADLESS-2 made after the start: " + problem)
        if p.proc.poll() is None:
            os.kill(p.pid, signal.SIGTERM)
        code, err, _ = p.end(ws.END_TIMEOUT)
        said = "%s: no output is named HEADLESS-2 (yet): waiting for it" % NAME
        if code != 0 or err.strip().splitlines() != [said]:
            problems.append("exit %s, standard error %r; expected 0 and the one line %r" % (code, err.strip()[:300],
                                                                                            said))
    return problems


BUFFER = re.compile(r"wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@(\d+), -?\d+, (\d+), (\d+),")
ATTACH = re.compile(r"wl_surface@\d+\.attach\(wl_buffer@(\d+),")


def attached_sizes(log):
    """The sizes of the buffers a client's protocol log shows attached, in order
    (a buffer's id names the last buffer made with it)."""
    made, attached = {}, []
    for line in log.splitlines():
        m = BUFFER.search(line)
        if m:
            made[m.group(1)] = (int(m.group(2)), int(m.group(3)))
        m = ATTACH.search(line)
        if m:
            attached.append(made.get(m.group(1)))
    return attached


def check_fullscreen_on_turned_output(program_exe, frames, holder):
    """On an output turned by 90 degrees (640x400 mode, 400x640 upright),
    every frame --window --fullscreen commits, its first included, is upright,
    and the window shows the engine's frame at that size."""
    problems = []
    with ws.session(ONE, holder) as sway:
        sway.hide_cursor()
        sway.swaymsg("output HEADLESS-1 transform 90")
        if not xs.wait_until(lambda: sway.outputs_now()[0]["rect"]["width"] == 400, 5):
            return ["sway did not turn HEADLESS-1: %s" % sway.outputs_now()[0]["rect"]]
        # The protocol's log of the requests, into a file (a pipe left unread would fill).
        with tempfile.TemporaryFile("w+") as log:
            p = subprocess.Popen([program_exe, "--window", "--fullscreen"], env=sway.env(WAYLAND_DEBUG="client"),
                                 stdout=subprocess.DEVNULL, stderr=log, text=True)
            try:
                ws.settle(p.pid, 1.5)
                with ws.held(p.pid):
                    newest = xs.newest_frame(p.pid)
                    shot = sway.screenshot("HEADLESS-1")
            finally:
                p.terminate()
                code = xs.finish(p, ws.END_TIMEOUT)[0] and p.returncode
            log.seek(0)
            err = log.read()
        problem = frames.check(shot, "on", newest) if shot[:2] == (400, 640) else "screenshot of %dx%d" % shot[:2]
        if problem:
            problems.append("the fullscreen window: " + problem)
        sizes = attached_sizes(err)
        if code != 0:
            problems.append("exit code %s after SIGTERM" % code)
        if not sizes:
            problems.append("no buffer attached (standard error %r)" % err[-300:])
        elif any(size != (400, 640) for size in sizes):
            problems.append("frames of %s committed, not only 400x640 (the first %s)" % (sorted(set(sizes)), sizes[0]))
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("a FIFO or unreadable Corvane.ini beside the program is never read", check_no_settings_file),
        ("SIGTERM, SIGINT, SIGHUP end it with 0 while the compositor does not answer",
         check_signal_while_connecting),
        ("--background --output with no such output: said once, drawn when it comes", check_output_not_there),
        ("--window --fullscreen on a turned output: every frame upright, the first included",
         check_fullscreen_on_turned_output),
    ]))
