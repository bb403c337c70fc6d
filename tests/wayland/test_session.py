# corvane-wayland with the rest of a Wayland session: started by swayidle
# after a second without input (the line the README gives) and ended by a key;
# the README's screen-off commands turning the outputs off and on again;
# the compositor killed under it in every mode, the idle watch's included
# (code 0, nothing on standard error); the idle watch ended by each ending
# signal, and while its saver shows an idle daemon's timeout still fires;
# bad options, no WAYLAND_DISPLAY and a display it cannot reach, and
# for the idle watch a compositor that tells no idle time (one line on
# standard error, code 1); --help; --install-autostart and
# --uninstall-autostart run as commands.
# Usage: test_session.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import os
import shutil
import signal
import subprocess
import sys
import tempfile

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
                problem = frames.check(xs.drawn_shot(lambda: sway.screenshot("HEADLESS-1")), "on",
                                       xs.newest_frame(pid))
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
    for args in ([], ["--window"], ["--background"], ["--idle", "600"]):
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
            for args in ([], ["--idle", "600"]):
                problems += one_line_exit_1(program_exe, args, env, " ".join([what] + args))
        code, out, err = xs.run([program_exe, "--help"], sway.env(), timeout=10)
        options = ("--window", "--fullscreen", "--background", "--output", "--no-rotation", "--help")
        if code != 0 or err.strip() or not all(o in out for o in options):
            problems.append("--help: exit %d, output %r, standard error %r" % (code, out[:200], err[:200]))
    return problems


def check_idle_watch_signals(program_exe, frames, holder):
    """The idle watch, waiting with no surface, ends with 0 and says nothing
    on SIGTERM, SIGINT and SIGHUP."""
    problems = []
    with ws.session(ONE, holder) as sway:
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            p = xs.Program([program_exe, "--idle", "600"], sway.env())
            xs.wait_until(lambda: p.proc.poll() is not None or xs.catches(p.pid, sig), 10)
            ws.settle(p.pid, 0.5)
            problems += ws.still_running(p, "--idle 600 before %s" % sig.name, 0)
            if p.proc.poll() is None:
                os.kill(p.pid, sig)
                problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "the idle watch, %s" % sig.name)
    return problems


def check_idle_goes_on(program_exe, frames, holder):
    """While the idle watch's saver shows, the desktop's own idle count goes
    on (the program inhibits no idling): an idle daemon's timeout started then
    still fires, as the screen blanking and locking do."""
    problems = []
    with ws.session(ONE, holder) as sway:
        with ws.running(xs.Program([program_exe, "--idle", "1"], sway.env())) as p:
            if not sway.wait_drawn(["HEADLESS-1"], 15):
                return ["the idle watch showed no saver within 15 s (program %s)" % p.proc.poll()]
            fired = os.path.join(sway.dir, "idle-fired")
            daemon = subprocess.Popen(["swayidle", "-w", "timeout", "1", "touch " + fired], env=sway.env(),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                if not xs.wait_until(lambda: os.path.exists(fired), 10, 0.1):
                    problems.append("an idle daemon's 1 s timeout did not fire within 10 s while the saver showed")
            finally:
                xs.end_process(daemon)
            problems += ws.terminated_cleanly(p, "the idle watch with its saver shown, SIGTERM")
    return problems


NO_IDLE_PROTOCOL = {"ext_idle_notifier_v1": 0, "org_kde_kwin_idle": 0}


def check_no_idle_source(program_exe, frames, holder):
    """Through a proxy that offers neither Wayland idle protocol, the idle
    watch has nothing to learn idle time from: without a session bus, and
    with one that has no GNOME idle monitor, one line naming what is missing
    and code 1."""
    problems = []
    folder = tempfile.mkdtemp(prefix="corvane-bus-")
    bus = None
    try:
        with ws.session(ONE, holder) as sway:
            with sway.proxied("no-idle", NO_IDLE_PROTOCOL) as proxy:
                address = "unix:path=" + os.path.join(folder, "bus")
                bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if not xs.wait_until(lambda: os.path.exists(os.path.join(folder, "bus")), 10):
                    return ["the session bus of the test did not start"]
                for env, what in [(sway.env(WAYLAND_DISPLAY=proxy.path), "no idle protocol, no session bus"),
                                  (sway.env(WAYLAND_DISPLAY=proxy.path, DBUS_SESSION_BUS_ADDRESS=address),
                                   "no idle protocol, no idle monitor on the session bus")]:
                    p = xs.Program([program_exe, "--idle", "5"], env)
                    code, err, _ = p.end(10)
                    lines = err.strip().splitlines()
                    if code != 1 or len(lines) != 1 or not lines[0].startswith(NAME + ": ") or "idle" not in lines[0]:
                        problems.append("%s: exit %s, standard error %r" % (what, code, err.strip()[:300]))
    finally:
        if bus:
            xs.end_process(bus)
        shutil.rmtree(folder, ignore_errors=True)
    return problems


AUTOSTART_FILE = os.path.join("autostart", NAME + ".desktop")


def check_autostart_entry(program_exe, frames, holder):
    """The README's --install-autostart line, then --uninstall-autostart, run
    as commands with XDG_CONFIG_HOME set: the entry goes there (not into
    ~/.config) and starts this program's idle watch; uninstalling removes it
    with 0, and once more says it is not there, with 0. An entry the user
    edited that keeps the program's mark is still its own (replaced,
    removed); a file without the mark is left as it is, one line, code 1."""
    problems = []
    folder = tempfile.mkdtemp(prefix="corvane-autostart-")
    try:
        home, config = os.path.join(folder, "home"), os.path.join(folder, "config")
        os.mkdir(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config)
        entry = os.path.join(config, AUTOSTART_FILE)
        exe = os.path.realpath(program_exe)

        def edited(old, new):
            def edit():
                with open(entry) as f:
                    text = f.read()
                with open(entry, "w") as f:
                    f.write(text.replace(old, new))
            return edit

        def foreign():
            with open(entry, "w") as f:
                f.write("[Desktop Entry]\nType=Application\nExec=%s --idle 60\n" % exe)

        own_line = "X-Corvane-Idle-Watch=true"
        # (what, before it, arguments, code, message on standard output (code
        # 0) or standard error, the entry afterwards: None for no file, True
        # for the text as it was before the command, else lines it holds)
        steps = [
            ("install", None, ["--install-autostart", "--idle", "300"], 0, "wrote " + entry,
             ["[Desktop Entry]", "Type=Application", "Exec=%s --idle 300" % exe, own_line]),
            ("install again", None, ["--install-autostart", "--idle", "300"], 0, "starts the idle watch already", True),
            ("uninstall", None, ["--uninstall-autostart"], 0, "removed " + entry, None),
            ("uninstall again", None, ["--uninstall-autostart"], 0, entry + " is not there; nothing changed", None),
            ("install, --no-rotation", None, ["--install-autostart", "--idle", "60", "--no-rotation"], 0,
             "wrote " + entry, ["Exec=%s --idle 60 --no-rotation" % exe]),
            ("the user's edit kept the mark; install", edited("--idle 60 --no-rotation", "--idle 900"),
             ["--install-autostart", "--idle", "300"], 0, "updated " + entry, ["Exec=%s --idle 300" % exe]),
            ("the user's edit kept the mark; uninstall", edited("NoDisplay=true", "NoDisplay=false"),
             ["--uninstall-autostart"], 0, "removed " + entry, None),
            ("install once more", None, ["--install-autostart", "--idle", "300"], 0, "wrote " + entry, [own_line]),
            ("the user's edit took out the mark; uninstall", edited(own_line + "\n", ""), ["--uninstall-autostart"],
             1, entry + " is not Corvane's own entry; left as it is", True),
            ("the user's own file; uninstall", foreign, ["--uninstall-autostart"], 1,
             entry + " is not Corvane's own entry; left as it is", True),
            ("the user's own file; install", None, ["--install-autostart", "--idle", "300"], 1,
             entry + " is not Corvane's own entry; left as it is", True),
        ]
        for what, prepare, args, want_code, want_message, want_entry in steps:
            if prepare:
                prepare()
            before = open(entry).read() if os.path.exists(entry) else None
            code, out, err = xs.run([program_exe] + args, env, timeout=10)
            said = (out if want_code == 0 else err).strip().splitlines()
            quiet = (err if want_code == 0 else out).strip()
            if code != want_code or len(said) != 1 or quiet or want_message not in said[0] \
                    or not said[0].startswith(NAME + ": "):
                problems.append("%s: exit %s, standard output %r, standard error %r" % (what, code, out.strip()[:200],
                                                                                      err.strip()[:200]))
            after = open(entry).read() if os.path.exists(entry) else None
            if want_entry is None and after is not None:
                problems.append("%s: %s is still there" % (what, entry))
            elif want_entry is True and after != before:
                problems.append("%s: the entry changed from %r to %r" % (what, before, after))
            elif isinstance(want_entry, list):
                lines = (after or "").splitlines()
                missing = [l for l in want_entry if l not in lines]
                if after is None or missing or not lines[0] == "[Desktop Entry]":
                    problems.append("%s: the entry %r lacks %r" % (what, after, missing))
        if os.path.exists(os.path.join(home, ".config")):
            problems.append("with XDG_CONFIG_HOME set, ~/.config was written: %s" % os.listdir(os.path.join(home, ".config")))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("swayidle -w timeout 1 '%s' starts the saver; a key ends it with 0" % NAME, check_swayidle),
        ("the README's screen-off line: its commands turn the outputs off and on", check_screen_off),
        ("the compositor killed: saver, window and background end with 0, silently", check_compositor_killed),
        ("bad options, no display: one line, exit 1; --help", check_bad_input),
        ("the idle watch: SIGTERM, SIGINT, SIGHUP end it with 0", check_idle_watch_signals),
        ("the idle watch's saver shown: the desktop's idle count goes on", check_idle_goes_on),
        ("the idle watch with no idle protocol and no idle monitor: one line, exit 1", check_no_idle_source),
        ("a frame that fails every tick: one line, and how often it came again at the end", check_failing_frames),
        ("--install-autostart, --uninstall-autostart as commands: the entry written, removed; a file not its own left",
         check_autostart_entry),
    ]))
