#!/usr/bin/env python3
# corvane of a cross build (64-bit ARM) run under its emulator against an x86
# Xvfb: what it draws on the root window is a frame of the x86 corvane-frame,
# word for word, rotation on and off, and SIGTERM ends it with code 0 and
# nothing on standard error.
# Usage: test_cross_program.py CORVANE X86_CORVANE_FRAME EMULATOR [ARG]...
import os
import signal
import sys

import xsession as xs

SIZE = (320, 200)
# Seconds: the emulator starts the program and draws its first frame slowly on
# a loaded machine; the test waits for the frame itself and goes on at once.
DRAW_TIMEOUT = 120.0
END_TIMEOUT = 10.0


def main():
    corvane, frame_exe, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    display = xs.Xvfb(size=SIZE)
    frames = xs.Frames(frame_exe)
    results = []
    try:
        for rotation in ("on", "off"):
            options = ["--root"] + ([] if rotation == "on" else ["--no-rotation"])
            p = xs.Program(emulator + [corvane] + options, display.env())
            problems = []
            drawn = xs.wait_until(lambda: p.proc.poll() is not None or not xs.blank(xs.screenshot(display.name)),
                                  DRAW_TIMEOUT, 0.2)
            if p.proc.poll() is not None:
                problems.append("ended with code %s before drawing" % p.proc.returncode)
            elif not drawn:
                problems.append("nothing drawn within %d s" % DRAW_TIMEOUT)
            else:
                problem = frames.check(xs.screenshot(display.name), rotation, xs.newest_frame(p.pid))
                if problem:
                    problems.append(problem)
            if p.proc.poll() is None:
                os.kill(p.pid, signal.SIGTERM)
            # Killed when it has not ended in time, and said so.
            problems += xs.ended_cleanly(p, END_TIMEOUT, "SIGTERM")
            results.append(("rotation %s: a frame of the x86 build, word for word; SIGTERM ends it with 0" % rotation,
                            "; ".join(problems)))
    finally:
        frames.remove()
        display.stop()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
