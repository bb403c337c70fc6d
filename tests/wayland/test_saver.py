# corvane-wayland as the saver on headless sway: on one output and on two of
# different sizes every output shows the engine's frame at its own size, word
# for word, and all the same frame; on an output of scale 2, and of scales 1.5
# and 1.25 where sway tells fractional scales (or always, with
# CORVANE_E2E_FRACTIONAL_SCALE=required), the frame at the physical size;
# the pointer hidden; an output removed and one added while it runs (where
# sway can remove one); a key, a button or the twelfth motion end it with code
# 0, one small motion does not; SIGTERM, SIGINT, SIGHUP end it with 0.
# Usage: test_saver.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import os
import signal
import sys

import waysession as ws
from waysession import xs

ONE = [ws.Output(1280, 800)]
TWO = [ws.Output(1280, 800), ws.Output(1024, 768, 1280, 0)]
SCALE_TWO = [ws.Output(2560, 1600, scale=2)]
# 1280x800 and 1280x800 logical pixels.
FRACTIONAL = [ws.Output(1920, 1200, scale=1.5), ws.Output(1600, 1000, 1280, 0, scale=1.25)]


def check_frames(program_exe, frames, holder):
    """Every output shows the same frame, at its physical size, rotation on and off."""
    problems = []
    for outputs, args, rotation, what in [
        (ONE, [], "on", "one output"),
        (TWO, [], "on", "two outputs"),
        (TWO, ["--no-rotation"], "off", "two outputs, --no-rotation"),
        (SCALE_TWO, [], "on", "scale 2 (2560x1600)"),
        (FRACTIONAL, [], "on", "scales 1.5 (1920x1200) and 1.25 (1600x1000)"),
    ]:
        with ws.session(outputs, holder) as sway:
            if outputs is FRACTIONAL and not sway.offers_fractional_scale():
                missing = "%s: sway %d.%d tells no fractional scale" % ((what,) + sway.version())
                if os.environ.get("CORVANE_E2E_FRACTIONAL_SCALE") == "required":
                    problems.append(missing)
                else:
                    print("SKIP " + missing)
                continue
            p = xs.Program([program_exe] + args, sway.env())
            ws.settle(p.pid)
            # The pointer enters the saver on the first output, which hides it.
            sway.wait_drawn(sway.outputs)
            sway.nudge()
            problem = ws.same_frame_everywhere(sway, p, frames, rotation, list(sway.outputs))
            if problem:
                problems.append("%s: %s" % (what, problem))
            os.kill(p.pid, signal.SIGTERM)
            problems += xs.ended_cleanly(p, ws.END_TIMEOUT, what + ", SIGTERM")
    return problems


def ending_input(sway, name):
    if name == "key":
        sway.key("space")
    elif name == "button":
        sway.click("button1")
    elif name == "motion":
        # Twelve more moves after the small one: the first move may have
        # brought the pointer's enter rather than a motion.
        for _ in range(12):
            sway.move(10, 10)


def check_input(program_exe, frames, holder):
    """Each input of its own ends it with 0; one small motion alone does not."""
    problems = []
    with ws.session(TWO, holder) as sway:
        for name in ("key", "button", "motion"):
            p = xs.Program([program_exe], sway.env())
            ws.settle(p.pid)
            sway.move(1, 0)
            problems += ws.still_running(p, "one small motion before the %s" % name)
            if p.proc.poll() is not None:
                continue
            ending_input(sway, name)
            problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "a " + name)
    return problems


def check_outputs_change(program_exe, frames, holder):
    """An output removed while it runs: the other goes on showing the frame;
    one added: both show the same frame, each at its size; a key then ends it."""
    problems = []
    with ws.session(TWO, holder) as sway:
        if not sway.can_unplug():
            print("SKIP outputs removed and added: sway %d.%d cannot remove a headless output" % sway.version())
            return []
        p = xs.Program([program_exe], sway.env())
        ws.settle(p.pid)
        sway.nudge()
        sway.swaymsg("output", "HEADLESS-2", "unplug")
        del sway.outputs["HEADLESS-2"]
        problems += ws.still_running(p, "HEADLESS-2 removed")
        if problems:
            return problems
        problem = ws.same_frame_everywhere(sway, p, frames, "on", ["HEADLESS-1"])
        if problem:
            problems.append("after HEADLESS-2 was removed: " + problem)
        sway.swaymsg("create_output")
        added = [o["name"] for o in sway.outputs_now() if o["name"] != "HEADLESS-1"]
        if len(added) != 1:
            return problems + ["create_output: outputs %s" % added]
        sway.swaymsg("output", added[0], "mode", "1024x768", "position", "1280", "0")
        sway.outputs[added[0]] = ws.Output(1024, 768, 1280, 0)
        problem = ws.same_frame_everywhere(sway, p, frames, "on", list(sway.outputs))
        if problem:
            problems.append("after %s was added: %s" % (added[0], problem))
        sway.key("space")
        problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "a key after the outputs changed")
    return problems


def check_signals(program_exe, frames, holder):
    problems = []
    with ws.session(ONE, holder) as sway:
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            p = xs.Program([program_exe], sway.env())
            ws.settle(p.pid, 0.5)
            os.kill(p.pid, sig)
            problems += xs.ended_cleanly(p, ws.END_TIMEOUT, sig.name)
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("every output shows the same frame at its own physical size (one, two, scale 2, scales 1.5 and 1.25)", check_frames),
        ("a key, a button, twelve motions each end it with 0; one small motion does not", check_input),
        ("an output removed and one added while it runs", check_outputs_change),
        ("SIGTERM, SIGINT and SIGHUP end it with 0", check_signals),
    ]))
