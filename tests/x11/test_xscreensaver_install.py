# corvane --install-xscreensaver with the real XScreenSaver daemon and settings
# program, as a user without and with a ~/.xscreensaver of their own: the
# daemon, already running, runs corvane at its next activation (its frames
# word for word on the screen, a key ends it with 0); the settings program
# previews it; --uninstall-xscreensaver leaves ~/.xscreensaver byte for byte
# as it was (or gone, as it was); a malformed file gets one line, exit 1, and
# stays as it was.
# Usage: test_xscreensaver_install.py CORVANE CORVANE_FRAME DROP_IN
#   DROP_IN: the build's XScreenSaver drop-in, whose one line the command adds
#   (as root: the daemon and the user are nobody)
import os
import subprocess
import sys
import time

import xsession as xs
from test_xscreensaver import saver_run, settings_preview

# A user's own file: one saver shown, an empty list of their own (the system's follows it).
USER_FILE = ("# my screen saver\ntimeout:\t0:30:00\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\n"
             "mode:\t\tone\nselected:\t0\n\nprograms:\t\t\t\t\t\t\t\t      \\\n\n\ndpmsEnabled:\tFalse\n")


def as_user(daemon, corvane, option):
    """Runs corvane OPTION as the daemon's user: (exit code, stdout, stderr)."""
    return xs.run(daemon.user_argv([corvane, option]), daemon.env)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def new_user(daemon, frames, corvane):
    """No ~/.xscreensaver: the command creates it; the running daemon picks it up."""
    settings = os.path.join(daemon.home, ".xscreensaver")
    code, out, err = as_user(daemon, corvane, "--install-xscreensaver")
    if code != 0:
        return ["--install-xscreensaver exited with %d: %s" % (code, err.strip())]
    problems = saver_run(daemon, frames, corvane, 1, "on", None)
    code, out, err = as_user(daemon, corvane, "--uninstall-xscreensaver")
    if code != 0 or read(settings) is not None:
        problems.append("--uninstall-xscreensaver: exit %d, ~/.xscreensaver %s" % (
            code, "left behind" if read(settings) is not None else "gone"))
    return problems


def own_file(daemon, frames, corvane):
    """A file of the user's own: the settings program previews corvane; uninstall gives the bytes back."""
    settings = os.path.join(daemon.home, ".xscreensaver")
    with open(settings, "w") as f:
        f.write(USER_FILE)
    if daemon.as_nobody:
        os.chown(settings, xs.NOBODY, xs.NOBODY)
    os.chmod(settings, 0o600)
    before = read(settings)
    code, _, err = as_user(daemon, corvane, "--install-xscreensaver")
    if code != 0:
        return ["--install-xscreensaver exited with %d: %s" % (code, err.strip())]
    problems = []
    if b"corvane" not in read(settings) or read(settings + ".corvane-backup") != before:
        problems.append("after install: no corvane line, or the backup differs from the file before")
    code, _, _ = as_user(daemon, corvane, "--install-xscreensaver")
    if code != 0 or read(settings).count(b"corvane") != 1:
        problems.append("a second install did not leave the file as it was")
    problems += ["settings program: " + p for p in settings_preview(daemon, frames, corvane)]
    code, _, err = as_user(daemon, corvane, "--uninstall-xscreensaver")
    if code != 0 or read(settings) != before:
        problems.append("--uninstall-xscreensaver: exit %d, the file %s" % (
            code, "is as before" if read(settings) == before else "differs from before install"))
    if os.stat(settings).st_mode & 0o777 != 0o600:
        problems.append("the file's mode changed to %o" % (os.stat(settings).st_mode & 0o777))
    return problems


# Where "Blank After"'s "+" is in the settings program's window (1280x800
# screen, no window manager): a click saves the whole file at once.
BLANK_AFTER_PLUS = (270, 594)


def settings_program_saves(daemon):
    """Starts the settings program, lengthens "Blank After" (a minute a click) and
    closes it; returns the file it wrote, or None."""
    settings = os.path.join(daemon.home, ".xscreensaver")
    before = read(settings)
    program = subprocess.Popen(daemon.user_argv(["xscreensaver-settings"]), env=daemon.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not xs.window_by_name(daemon.display, "xscreensaver-settings", 30):
            return None
        # Clicked again until it saves: on a busy machine its widgets come late.
        x, y = BLANK_AFTER_PLUS
        for _ in range(10):
            xs.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], {"DISPLAY": daemon.display})
            written = xs.wait_until(lambda: read(settings) != before and read(settings), 3)
            if written:
                time.sleep(0.5)  # written whole
                return read(settings)
        return None
    finally:
        xs.end_process(program)


def kept_by_settings_program(daemon, corvane, entry):
    """A file the settings program wrote: install adds one line, uninstall gives it back byte
    for byte; saved again by the settings program, the file still lists corvane (in its own
    layout), and uninstall takes that line out."""
    settings = os.path.join(daemon.home, ".xscreensaver")
    if os.path.exists(settings):
        os.remove(settings)
    written = settings_program_saves(daemon)
    if not written:
        return ["the settings program wrote no ~/.xscreensaver"]
    problems = []
    as_user(daemon, corvane, "--install-xscreensaver")
    installed = read(settings)
    lines = installed.split(b"\n")
    last = entry in lines and not any(line.rstrip().endswith(b"\\n\\") for line in lines[lines.index(entry) + 1:])
    if installed.replace(entry + b"\n", b"", 1) != written or not last:
        problems.append("install did not add exactly one line, last in the settings program's list")
    as_user(daemon, corvane, "--uninstall-xscreensaver")
    if read(settings) != written:
        problems.append("uninstall did not give the settings program's file back byte for byte")
    as_user(daemon, corvane, "--install-xscreensaver")
    saved = settings_program_saves(daemon)
    if not saved or b"corvane --root" not in saved:
        return problems + ["saved again by the settings program, the file no longer lists corvane"]
    code, _, err = as_user(daemon, corvane, "--uninstall-xscreensaver")
    if code != 0 or b"corvane" in read(settings):
        problems.append("uninstall after the settings program saved: exit %d %s" % (code, err.strip()))
    return problems


def malformed(daemon, corvane):
    settings = os.path.join(daemon.home, ".xscreensaver")
    problems = []
    for text in (b"root:x:0:0:root:/root:/bin/bash\n", b"lock: False\n*programs: \\\n  maze \\n\\\n\n"):
        with open(settings, "wb") as f:
            f.write(text)
        for option in ("--install-xscreensaver", "--uninstall-xscreensaver"):
            code, out, err = as_user(daemon, corvane, option)
            if code != 1 or len(err.strip().splitlines()) != 1 or read(settings) != text:
                problems.append("%s on %r: exit %d, stderr %r, file %s" % (
                    option, text, code, err, "kept" if read(settings) == text else "changed"))
    os.remove(settings)
    return problems


def main():
    corvane, frame_exe, drop_in = sys.argv[1:4]
    with open(drop_in, "rb") as f:
        entry = f.read().rstrip(b"\n")
    results = []
    frames = xs.Frames(frame_exe)
    try:
        with xs.xscreensaver_on_xvfb([], [corvane], settings=False) as daemon:
            exe = daemon.files[corvane]
            results.append(("new user: install creates ~/.xscreensaver, the running daemon runs corvane "
                            "(frames, a key ends it), uninstall removes the file",
                            "; ".join(new_user(daemon, frames, exe))))
            results.append(("own file: backup, once only, settings program previews it, uninstall gives "
                            "the bytes and mode back", "; ".join(own_file(daemon, frames, exe))))
            results.append(("settings program's own file: one line added and taken out again; it keeps the "
                            "line when it saves", "; ".join(kept_by_settings_program(daemon, exe, entry))))
            results.append(("malformed file: one line, exit 1, file kept", "; ".join(malformed(daemon, exe))))
    finally:
        frames.remove()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
