# corvane-wayland's window and background modes on headless sway. Window:
# titled "Corvane XE" with app id corvane, the engine's frames at its size and
# again after sway resizes it, --fullscreen; other keys leave it running, Esc,
# q and sway's close end it with code 0. Background: every output shows the
# same frame, or only the output --output names; input does not end it,
# SIGTERM does, with code 0.
# Usage: test_modes.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import os
import signal
import sys

import waysession as ws
from waysession import xs

ONE = [ws.Output(1280, 800)]
TWO = [ws.Output(1280, 800), ws.Output(1024, 768, 1280, 0)]
TITLE, APP_ID = "Corvane XE", "corvane"


def window_shot(sway, view):
    r = view["rect"]
    return ws.crop(sway.screenshot("HEADLESS-1"), r["x"], r["y"], r["width"], r["height"])


def the_window(sway, wanted=lambda view: True, timeout=10):
    """sway's node of the program's window once `wanted` holds for it, or None."""
    def look():
        views = [v for v in sway.views() if v.get("app_id") == APP_ID]
        return views[0] if views and wanted(views[0]) else None
    return xs.wait_until(look, timeout, 0.1)


def check_window(program_exe, frames, holder):
    problems = []
    with ws.session(ONE, holder) as sway:
        sway.hide_cursor()
        for args, closing in [([], "Escape"), (["--fullscreen"], "q"), ([], "close")]:
            what = "--window %s closed by %s" % (" ".join(args), closing)
            p = xs.Program([program_exe, "--window"] + args, sway.env())
            view = the_window(sway)
            if view is None:
                p.end(0.1)
                problems.append("%s: no window with app id %r" % (what, APP_ID))
                continue
            if view.get("name") != TITLE:
                problems.append("%s: window titled %r" % (what, view.get("name")))
            if args:
                if not the_window(sway, lambda v: v.get("fullscreen_mode") == 1, 5):
                    problems.append("%s: the window is not fullscreen" % what)
            ws.settle(p.pid)
            problem = frames.check(window_shot(sway, the_window(sway) or view), "on", xs.newest_frame(p.pid))
            if problem:
                problems.append("%s: %s" % (what, problem))
            if closing == "Escape":
                # The bitmap follows the window's size.
                sway.swaymsg("[app_id=%s] floating enable, resize set width 640 px height 480 px" % APP_ID)
                view = the_window(sway, lambda v: (v["rect"]["width"], v["rect"]["height"]) == (640, 480), 5)
                if view is None:
                    problems.append("the window did not take the size 640x480")
                else:
                    ws.settle(p.pid, xs.process_age(p.pid) + 0.3)
                    problem = frames.check(window_shot(sway, view), "on", xs.newest_frame(p.pid))
                    if problem:
                        problems.append("after resizing to 640x480: " + problem)
                # Keys other than Esc and q leave it running.
                sway.key("a")
                problems += ws.still_running(p, "the key a")
            if closing == "close":
                sway.swaymsg("[app_id=%s] kill" % APP_ID)
            else:
                sway.key(closing)
            problems += xs.ended_cleanly(p, ws.END_TIMEOUT, what)
    return problems


def mostly_empty(shot):
    """Whether it shows the compositor's empty output (one colour of ws.EMPTY)."""
    _, _, data = shot
    return any(sum(1 for i in range(0, len(data), 3) if data[i:i + 3] == colour) >= 0.95 * len(data) / 3
               for colour in ws.EMPTY)


def check_background(program_exe, frames, holder):
    problems = []
    with ws.session(TWO, holder) as sway:
        sway.hide_cursor()
        p = xs.Program([program_exe, "--background"], sway.env())
        ws.settle(p.pid)
        problem = ws.same_frame_everywhere(sway, p, frames, "on", list(sway.outputs))
        if problem:
            problems.append("--background: " + problem)
        # It takes no input.
        sway.key("Escape")
        sway.click("button1")
        for _ in range(13):
            sway.move(10, 10)
        problems += ws.still_running(p, "a key, a button and motion in background mode")
        os.kill(p.pid, signal.SIGTERM)
        problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "--background, SIGTERM")

        p = xs.Program([program_exe, "--background", "--output", "HEADLESS-2"], sway.env())
        ws.settle(p.pid)
        problem = ws.same_frame_everywhere(sway, p, frames, "on", ["HEADLESS-2"])
        if problem:
            problems.append("--output HEADLESS-2: " + problem)
        if not mostly_empty(sway.screenshot("HEADLESS-1")):
            problems.append("--output HEADLESS-2: HEADLESS-1 was drawn on too")
        os.kill(p.pid, signal.SIGTERM)
        problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "--output HEADLESS-2, SIGTERM")
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("window: titled, frames at its size and after a resize, fullscreen; Esc, q, close end it with 0",
         check_window),
        ("background: frames on every output or on the one named, no input, SIGTERM ends it with 0",
         check_background),
    ]))
