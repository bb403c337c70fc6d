# corvane started by hand in virtual displays: where it draws (its own
# resizable window, the root window, a window by id, XSCREENSAVER_WINDOW over
# both options), the engine's frames word for word there, on a 32-bit visual
# and without MIT-SHM; how it ends: SIGTERM, SIGINT and SIGHUP within a frame
# with code 0 and its shared memory gone, Esc, q and the window manager's
# close request on its own window, its window destroyed under it, the display
# gone (code 0, nothing on standard error); its own window on a screen whose
# default visual is not TrueColor; a Corvane.ini beside it that it must not
# read; bad options, window ids, displays and visuals (code 1, one line on
# standard error); and a frame that fails every tick (one line, then a count).
# Usage: test_program.py CORVANE CORVANE_FRAME   (CORVANE_FRAME "-": no frame
# is compared, for sanitized builds, where finding the frame shown is too slow)
import fcntl
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import xsession as xs

SIGNAL_TIMEOUT = 1.0  # one frame of 40 ms (about 20 ms measured), with room for a loaded machine
END_TIMEOUT = 3.0


def settle(pid, seconds=0.8):
    xs.wait_until(lambda: xs.process_age(pid) > seconds, 10)


def shown(pid, timeout=20):
    """Waits until the program has put a frame through shared memory (its
    pixels move into a segment when first shown); returns its segments."""
    return xs.wait_until(lambda: xs.shm_segments_of(pid), timeout)


def check_signals(corvane, display, frames):
    problems = []
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        p = xs.Program([corvane, "--root"], display.env())
        settle(p.pid)
        segments = shown(p.pid)
        if not segments:
            problems.append("%s: no shared memory in use on a local server" % sig.name)
        # Marked for removal from the start, so that no way of ending can leave them.
        if any(not int(s[2], 8) & 0o1000 for s in segments):
            problems.append("%s: a segment not marked for removal: %s" % (sig.name, segments))
        if sig == signal.SIGTERM:
            problem = frames.check(xs.screenshot(display.name), "on", xs.newest_frame(p.pid))
            if problem:
                problems.append("--root: " + problem)
        start = time.monotonic()
        os.kill(p.pid, sig)
        problems += xs.ended_cleanly(p, 10, sig.name)
        took = time.monotonic() - start
        if took > SIGNAL_TIMEOUT:
            problems.append("%s: took %.2f s to end" % (sig.name, took))
        # The server lets go of the segments when it has read the last requests.
        if not xs.wait_until(lambda: not xs.shm_segments_of(p.pid), 3):
            problems.append("%s: shared memory left behind" % sig.name)
    return problems


def check_signal_while_connecting(corvane):
    """SIGTERM while the program waits for a server that never answers."""
    number = xs.free_display()
    path = "/tmp/.X11-unix/X%d" % number
    os.makedirs("/tmp/.X11-unix", exist_ok=True)
    server = socket.socket(socket.AF_UNIX)
    server.bind(path)
    server.listen(4)
    try:
        p = xs.Program([corvane, "--root"], dict(os.environ, DISPLAY=":%d" % number))
        # It catches the signal before it reaches for the server.
        xs.wait_until(lambda: p.proc.poll() is not None or xs.catches(p.pid, signal.SIGTERM), 10)
        time.sleep(0.3)
        if p.proc.poll() is not None:
            return ["ended before the signal with %r: %r" % p.end(1)[:2]]
        start = time.monotonic()
        p.proc.send_signal(signal.SIGTERM)
        problems = xs.ended_cleanly(p, END_TIMEOUT, "SIGTERM while connecting")
        if time.monotonic() - start > SIGNAL_TIMEOUT:
            problems.append("SIGTERM while connecting: took %.2f s" % (time.monotonic() - start))
        return problems
    finally:
        server.close()
        os.remove(path)


def check_own_window(corvane, display, frames, x):
    problems = []
    for closing in ("Escape", "q", "close"):
        p = xs.Program([corvane], display.env())
        window = xs.window_by_name(display.name, "Corvane XE")
        if not window:
            p.end(0.1)
            return problems + ["no window titled \"Corvane XE\""]
        if closing == "Escape":
            size = xs.window_size(display.name, window)
            if size != (960, 600):
                problems.append("own window is %s, not 960x600" % (size,))
            settle(p.pid)
            problem = frames.check(xs.screenshot(display.name, window), "on", xs.newest_frame(p.pid))
            if problem:
                problems.append("own window: " + problem)
            # The bitmap follows the window's size.
            xs.run(["xdotool", "windowsize", str(window), "501", "303"], {"DISPLAY": display.name})
            if not xs.wait_until(lambda: xs.window_size(display.name, window) == (501, 303), 5):
                problems.append("the window did not take the size 501x303")
            time.sleep(0.3)
            problem = frames.check(xs.screenshot(display.name, window), "on", xs.newest_frame(p.pid))
            if problem:
                problems.append("own window after resizing: " + problem)
            # Keys other than Esc and q leave it running.
            xs.run(["xdotool", "key", "--window", str(window), "a"], {"DISPLAY": display.name})
            time.sleep(0.3)
            if p.proc.poll() is not None:
                problems.append("the key a ended the program")
        if closing == "close":
            # WM_DELETE_WINDOW means closing only in the window manager's WM_PROTOCOLS message.
            x.close_request(window, b"_CORVANE_TEST_MESSAGE")
            time.sleep(0.3)
            if p.proc.poll() is not None:
                problems.append("a message of another type carrying WM_DELETE_WINDOW closed the window")
                continue
            x.close_request(window)
        else:
            xs.run(["xdotool", "key", "--window", str(window), closing], {"DISPLAY": display.name})
        problems += xs.ended_cleanly(p, END_TIMEOUT, "own window closed by " + closing)
    return problems


def check_window_ids(corvane, display, frames, x):
    problems = []
    # A window by id (hexadecimal and decimal), destroyed under the program.
    for form in ("0x%x", "%d"):
        host = x.window(400, 300)
        p = xs.Program([corvane, "-window-id", form % host], display.env())
        settle(p.pid)
        shown(p.pid)
        problem = frames.check(xs.screenshot(display.name, host), "on", xs.newest_frame(p.pid))
        if problem:
            problems.append("-window-id %s: %s" % (form, problem))
        x.destroy(host)
        problems += xs.ended_cleanly(p, END_TIMEOUT, "window destroyed under it")
    # XSCREENSAVER_WINDOW wins over --window-id and --root.
    wanted, other = x.window(320, 200), x.window(200, 100, x=500)
    p = xs.Program([corvane, "--root", "--window-id", "0x%x" % other, "--no-rotation"],
                   display.env(XSCREENSAVER_WINDOW="0x%X" % wanted))
    settle(p.pid)
    problem = frames.check(xs.screenshot(display.name, wanted), "off", xs.newest_frame(p.pid))
    if problem:
        problems.append("XSCREENSAVER_WINDOW: " + problem)
    if not xs.blank(xs.screenshot(display.name, other)):
        problems.append("XSCREENSAVER_WINDOW set, yet the program drew into the --window-id window")
    os.kill(p.pid, signal.SIGTERM)
    problems += xs.ended_cleanly(p, END_TIMEOUT, "XSCREENSAVER_WINDOW")
    x.destroy(other)
    x.destroy(wanted)
    # A window on a 32-bit TrueColor visual (with alpha), as compositing desktops give.
    deep = x.window(330, 210, depth=32)
    p = xs.Program([corvane, "--window-id", str(deep)], display.env())
    settle(p.pid)
    problem = frames.check(xs.screenshot(display.name, deep), "on", xs.newest_frame(p.pid))
    if problem:
        problems.append("32-bit visual: " + problem)
    os.kill(p.pid, signal.SIGTERM)
    problems += xs.ended_cleanly(p, END_TIMEOUT, "32-bit visual")
    x.destroy(deep)
    return problems


def check_without_shm(corvane, frames):
    display = xs.Xvfb(size=(640, 400), extra=["-extension", "MIT-SHM"])
    try:
        p = xs.Program([corvane, "--root"], display.env())
        settle(p.pid)
        problems = []
        if xs.shm_segments_of(p.pid):
            problems.append("shared memory made for a server without MIT-SHM")
        problem = frames.check(xs.screenshot(display.name), "on", xs.newest_frame(p.pid))
        if problem:
            problems.append("without MIT-SHM: " + problem)
        os.kill(p.pid, signal.SIGTERM)
        return problems + xs.ended_cleanly(p, END_TIMEOUT, "without MIT-SHM")
    finally:
        display.stop()


def check_display_gone(corvane):
    display = xs.Xvfb(size=(640, 400))
    p = xs.Program([corvane, "--root"], display.env())
    settle(p.pid)
    display.proc.kill()
    display.proc.wait()
    return xs.ended_cleanly(p, END_TIMEOUT, "display gone")


def check_bad_input(corvane, display):
    unused = xs.free_display()
    deep16 = xs.Xvfb(size=(320, 200), depth=16)
    cases = [
        (["--bogus"], {}, "unknown option"),
        (["-window-id"], {}, "needs a window id"),
        (["--window-id", "zz"], {}, "is not a window id"),
        (["--window-id", "0"], {}, "is not a window id"),
        (["--window-id", "0x"], {}, "is not a window id"),
        (["--window-id", "-5"], {}, "is not a window id"),
        (["--window-id", "0x1FFFFFFFF"], {}, "is not a window id"),
        (["--root=yes"], {}, "takes no value"),
        (["stray"], {}, "unexpected argument"),
        ([], {"XSCREENSAVER_WINDOW": "0xZZ"}, "XSCREENSAVER_WINDOW"),
        (["--window-id", "0x3ffff01"], {}, "there is no window 0x3ffff01"),
        ([], {"XSCREENSAVER_WINDOW": "12345"}, "there is no window 0x3039"),
        (["--root"], {"DISPLAY": ":%d" % unused}, "cannot open display"),
        (["--root"], {"DISPLAY": deep16.name}, "TrueColor of depth 16"),
    ]
    problems = []
    try:
        for args, env, text in cases:
            code, out, err = xs.run([corvane] + args, display.env(**env), timeout=20)
            lines = err.strip().splitlines()
            if code != 1 or len(lines) != 1 or not lines[0].startswith("corvane: ") or text not in lines[0]:
                problems.append("%s %s: exit %s, standard error %r" % (args, env, code, err.strip()[:160]))
        code, out, err = xs.run([corvane, "--help"], display.env(), timeout=20)
        if code != 0 or not all(o in out for o in ("--root", "--window-id", "--no-rotation")):
            problems.append("--help: exit %d, %r" % (code, out[:100]))
    finally:
        deep16.stop()
    return problems


def check_ignores_settings_file(corvane, display, frames):
    """The option is on the command line alone: a Corvane.ini beside the
    program, held by another process (so that it cannot be read) and saying
    \"no rotation\", neither stops the program nor turns rotation off."""
    folder = tempfile.mkdtemp(prefix="corvane-held-")
    try:
        copy = os.path.join(folder, "corvane")
        shutil.copy2(corvane, copy)
        with open(os.path.join(folder, "Corvane.ini"), "wb") as held:
            held.write(b"\0")
            held.flush()
            fcntl.flock(held, fcntl.LOCK_EX)
            p = xs.Program([copy, "--root"], display.env())
            settle(p.pid)
            if p.proc.poll() is not None:
                code, err, _ = p.end(1)
                return ["beside a Corvane.ini it cannot read: exit %s, standard error %r" % (code, err.strip()[:200])]
            problem = frames.check(xs.screenshot(display.name), "on", xs.newest_frame(p.pid))
            os.kill(p.pid, signal.SIGTERM)
            problems = xs.ended_cleanly(p, END_TIMEOUT, "beside a held Corvane.ini")
        return problems + (["beside a Corvane.ini saying no rotation: " + problem] if problem else [])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_failing_frames(corvane, display):
    """Every frame fails (no thread can be made): one line, the count at the end."""
    return xs.failing_frames_told_once(xs.Program(xs.without_threads([corvane, "--root"]), display.env()), "corvane")


def check_own_window_visual(corvane, frames):
    """A screen whose default visual is DirectColor: the program's own window
    takes a 24-bit TrueColor visual of its own and shows the frames."""
    display = xs.Xvfb(extra=["-cc", "5"])  # room for the window's 960x600
    try:
        p = xs.Program([corvane], display.env())
        window = xs.window_by_name(display.name, "Corvane XE")
        if not window:
            code, err, _ = p.end(1)
            return ["own window on a DirectColor screen: no window (exit %s, %r)" % (code, err.strip()[:200])]
        settle(p.pid)
        problem = frames.check(xs.screenshot(display.name, window), "on", xs.newest_frame(p.pid))
        os.kill(p.pid, signal.SIGTERM)
        problems = xs.ended_cleanly(p, END_TIMEOUT, "own window on a DirectColor screen")
        return problems + (["own window on a DirectColor screen: " + problem] if problem else [])
    finally:
        display.stop()


def main():
    corvane, frame_exe = sys.argv[1:3]
    frames = xs.Frames(None if frame_exe == "-" else frame_exe)
    display = xs.Xvfb()
    x = xs.XClient(display.name)
    results = []
    try:
        for name, check in [
            ("SIGTERM, SIGINT, SIGHUP end it within a frame with 0, shared memory gone; --root shows the frames",
             lambda: check_signals(corvane, display, frames) + check_signal_while_connecting(corvane)),
            ("a Corvane.ini beside it, unreadable and saying no rotation, changes nothing",
             # On the root, as the signals' check, before own windows paint it black again.
             lambda: check_ignores_settings_file(corvane, display, frames)),
            ("own window: titled, frames, follows its size; Esc, q and the close request end it with 0",
             lambda: check_own_window(corvane, display, frames, x)),
            ("own window on a screen whose default visual is not TrueColor: a TrueColor visual of its own",
             lambda: check_own_window_visual(corvane, frames)),
            ("window ids: frames there, destroyed under it ends with 0; XSCREENSAVER_WINDOW first; 32-bit visual",
             lambda: check_window_ids(corvane, display, frames, x)),
            ("a server without MIT-SHM gets the same frames", lambda: check_without_shm(corvane, frames)),
            ("the display gone ends it with 0, silently", lambda: check_display_gone(corvane)),
            ("bad options, window ids, displays, visuals: one line, exit 1",
             lambda: check_bad_input(corvane, display)),
            ("a frame that fails every tick: one line, and how often it came again at the end",
             lambda: check_failing_frames(corvane, display)),
        ]:
            results.append((name, "; ".join(check())))
    finally:
        x.close()
        display.stop()
        frames.remove()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
