# corvane-wayland on headless sway seen through a proxy that offers
# wl_output at version 3 (no names) and xdg-output at version 1 (no names
# either), as compositors older than those versions do: the saver still
# covers every output with the engine's frame, and a key ends it with 0.
# Usage: test_older_compositor.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import sys

import waysession as ws
from waysession import xs

TWO = [ws.Output(640, 400), ws.Output(512, 384, 640, 0)]
OLDER = {"wl_output": 3, "zxdg_output_manager_v1": 1}


def check_outputs_without_names(program_exe, frames, holder):
    problems = []
    with ws.session(TWO, holder) as sway:
        sway.hide_cursor()
        with sway.proxied("older", OLDER) as proxy:
            p = xs.Program([program_exe], sway.env(WAYLAND_DISPLAY=proxy.path))
            ws.settle(p.pid)
            sway.nudge()
            problem = ws.same_frame_everywhere(sway, p, frames, "on", list(sway.outputs))
            if problem:
                problems.append("saver: " + problem)
            if p.proc.poll() is None:
                sway.key("space")
            problems += xs.ended_cleanly(p, ws.END_TIMEOUT, "saver, a key")
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("wl_output 3 and xdg-output 1 (no output names): the saver covers every output", check_outputs_without_names),
    ]))
