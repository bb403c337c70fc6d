#!/usr/bin/env python3
# corvane-wayland of a cross build (64-bit ARM) run under its emulator as the
# saver on this machine's headless sway: the output shows a frame of the x86
# corvane-frame, word for word, rotation on and off, and SIGTERM ends it with
# code 0 and nothing on standard error.
# Usage: test_cross_program.py CORVANE_WAYLAND X86_CORVANE_FRAME EMULATOR [ARG]...
import os
import signal
import sys

import waysession as ws
from waysession import xs

# Small, so that the emulated program draws its frames quickly.
OUTPUT = ws.Output(320, 200)
# Seconds: the emulator starts the program and draws its first frame slowly on
# a loaded machine; each waits for the condition itself and ends there.
DRAW_TIMEOUT = 120.0
END_TIMEOUT = 10.0


def main():
    program, frame_exe, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    frames = xs.Frames(frame_exe)
    results = []
    try:
        # No input devices: nothing on the seat that could end the saver.
        with ws.session([OUTPUT], None, holders=False) as sway:
            names = list(sway.outputs)
            for rotation in ("on", "off"):
                what = "rotation " + rotation
                p = xs.Program(emulator + [program] + ([] if rotation == "on" else ["--no-rotation"]), sway.env())
                problems = []
                if not sway.wait_drawn(names, DRAW_TIMEOUT) or p.proc.poll() is not None:
                    problems.append("nothing drawn within %d s" % DRAW_TIMEOUT if p.proc.poll() is None else
                                    "ended with code %s before drawing" % p.proc.returncode)
                else:
                    problem = ws.same_frame_everywhere(sway, p, frames, rotation, names)
                    if problem:
                        problems.append(problem)
                if p.proc.poll() is None:
                    os.kill(p.pid, signal.SIGTERM)
                problems += xs.ended_cleanly(p, END_TIMEOUT, "SIGTERM")
                results.append((what + ": a frame of the x86 build, word for word; SIGTERM ends it with 0",
                                "; ".join(problems)))
    finally:
        frames.remove()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
