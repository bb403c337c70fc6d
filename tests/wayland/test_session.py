# corvane-wayland with the rest of a Wayland session: started by swayidle
# after a second without input (the line the README gives) and ended by a key;
# the README's screen-off commands turning the outputs off and on again;
# the compositor killed under it in every mode (code 0, nothing on standard
# error); bad options, no WAYLAND_DISPLAY and a display it cannot reach (one
# line on standard error, code 1); --help.
# Usage: test_session.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import os
import signal
import subprocess
import sys

import waysession as ws
from waysession import xs

ONE = [ws.Output(1280, 800)]
TWO = [ws.Output(1280, 800), ws.Output(1024, 768, 1280, 0)]
NAME = "corvane-wayland"


def check_swayidle(program_exe, frames, holder):
    problems = []
    exe = os.path.realpath(program_exe)
    with ws.session(ONE, holder) as sway:
        # The README's line (exec swayidle -w timeout 300 'corvane-wayland') with one
        # second, the program found on PATH as it is once installed.
        env = sway.env(PATH=os.path.dirname(exe) + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        idle = subprocess.Popen(["swayidle", "-w", "timeout", "1", NAME], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            savers = xs.wait_until(lambda: sway.clients_running(exe), 15, 0.1)
            if not savers:
                idle.poll()
                return ["swayidle did not start %s within 15 s (swayidle %s)" % (NAME, idle.returncode)]
            pid = savers[0]
            watch = xs.ExitWatch(pid)
            ws.settle(pid)
            sway.nudge()
            with ws.held(pid):
                problem = frames.check(sway.screenshot("HEADLESS-1"), "on", xs.newest_frame(pid))
            if problem:
                problems.append("the saver swayidle started: " + problem)
            sway.key("space")
            code, took = watch.result(ws.END_TIMEOUT + 2)
            if code != 0:
                problems.append("a key: the saver swayidle started ended with %r after %.1f s" % (code, took))
        finally:
            xs.end_process(idle)
            # A saver started again once swayidle saw another second without input.
            for pid in sway.clients_running(exe):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
    return problems


def check_screen_off(program_exe, frames, holder):
    """The README's screen-off and resume commands, run as swayidle runs them
    (sh -c): both succeed, and where sway's headless outputs can be powered
    off (1.8 and later) the outputs go off and on again."""
    problems = []
    with ws.session(TWO, holder) as sway:
        for command, want in (('swaymsg "output * dpms off"', False), ('swaymsg "output * dpms on"', True)):
            code, out, err = xs.run(["sh", "-c", command], sway.env(), timeout=20)
            if code != 0:
                problems.append("%s: exit %d, %r" % (command, code, (out + err).strip()[:200]))
            elif sway.version() >= (1, 8):
                # sway 1.7 calls it dpms, later ones power.
                powered = [o.get("power", o.get("dpms")) for o in sway.outputs_now()]
                if powered != [want, want]:
                    problems.append("%s: outputs powered %s" % (command, powered))
    return problems


def check_compositor_killed(program_exe, frames, holder):
    problems = []
    for args in ([], ["--window"], ["--background"]):
        with ws.session(ONE, holder) as sway:
            p = xs.Program([program_exe] + args, sway.env())
            ws.settle(p.pid, 0.5)
            sway.kill()
            problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "%s compositor killed" % " ".join(args or ["saver:"]))
    return problems


def check_failing_frames(program_exe, frames, holder):
    """Every frame fails (no thread can be made): one line, the count at the end."""
    with ws.session(ONE, holder) as sway:
        # The program runs as a user of its own: it may reach sway's socket.
        os.chmod(sway.runtime, 0o711)
        os.chmod(os.path.join(sway.runtime, sway.display), 0o777)
        p = xs.Program(xs.without_threads([program_exe]), sway.env())
        return xs.failing_frames_told_once(p, NAME)


def one_line_exit_1(program_exe, args, env, what):
    p = xs.Program([program_exe] + args, env)
    code, err, _ = p.end(10)
    lines = err.strip().splitlines()
    if code != 1 or len(lines) != 1 or not lines[0].startswith(NAME + ": "):
        return ["%s: exit %s, standard error %r" % (what, code, err.strip()[:200])]
    return []


def check_bad_input(program_exe, frames, holder):
    problems = []
    with ws.session(ONE, holder, holders=False) as sway:
        # With a compositor there, so that an option taken in silence shows as a program that runs.
        for args in (["--bogus"], ["stray"], ["--no-rotation=yes"], ["--background", "--output"],
                     ["--output", "HEADLESS-1"], ["--fullscreen"], ["--window", "--background"],
                     ["--background", "--fullscreen"], ["--window", "--output", "HEADLESS-1"]):
            problems += one_line_exit_1(program_exe, args, sway.env(), " ".join(args))
        no_display = sway.env()
        del no_display["WAYLAND_DISPLAY"]
        no_runtime = sway.env()
        del no_runtime["XDG_RUNTIME_DIR"]
        for env, what in [(no_display, "WAYLAND_DISPLAY unset"),
                          (sway.env(WAYLAND_DISPLAY="wayland-none"), "WAYLAND_DISPLAY names no socket"),
                          (no_runtime, "XDG_RUNTIME_DIR unset")]:
            problems += one_line_exit_1(program_exe, [], env, what)
        code, out, err = xs.run([program_exe, "--help"], sway.env(), timeout=10)
        options = ("--window", "--fullscreen", "--background", "--output", "--no-rotation", "--help")
        if code != 0 or err.strip() or not all(o in out for o in options):
            problems.append("--help: exit %d, output %r, standard error %r" % (code, out[:200], err[:200]))
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("swayidle -w timeout 1 '%s' starts the saver; a key ends it with 0" % NAME, check_swayidle),
        ("the README's screen-off line: its commands turn the outputs off and on", check_screen_off),
        ("the compositor killed: saver, window and background end with 0, silently", check_compositor_killed),
        ("bad options, no display: one line, exit 1; --help", check_bad_input),
        ("a frame that fails every tick: one line, and how often it came again at the end", check_failing_frames),
    ]))
