#!/usr/bin/env python3
# corvane of a cross build (64-bit ARM) run under its emulator against an x86
# Xvfb: what it draws on the root window is a frame of the x86 corvane-frame,
# word for word, and SIGTERM ends it with code 0.
# Usage: test_cross_program.py CORVANE X86_CORVANE_FRAME EMULATOR [ARG]...
import signal
import sys

import xsession as xs

SIZE = (320, 200)
END_TIMEOUT = 10.0  # seconds: the emulator is slower than the processor it stands for


def main():
    corvane, frame_exe, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    display = xs.Xvfb(size=SIZE)
    frames = xs.Frames(frame_exe)
    problems = []
    try:
        for rotation in ("on", "off"):
            options = ["--root"] + ([] if rotation == "on" else ["--no-rotation"])
            p = xs.Program(emulator + [corvane] + options, display.env())
            # Drawn once the screen is no longer blank (the emulator starts slowly).
            if not xs.wait_until(lambda: p.proc.poll() is not None or not xs.blank(xs.screenshot(display.name)), 60, 0.5):
                problems.append("rotation %s: nothing drawn within 60 s" % rotation)
            elif p.proc.poll() is not None:
                problems.append("rotation %s: ended with code %s before drawing" % (rotation, p.proc.returncode))
            else:
                problem = frames.check(xs.screenshot(display.name), rotation, xs.newest_frame(p.pid))
                if problem:
                    problems.append("rotation %s: %s" % (rotation, problem))
                print("rotation %s: %s" % (rotation, problem or "a frame of the x86 build, word for word"), flush=True)
            p.proc.send_signal(signal.SIGTERM)
            code, err, _ = p.end(END_TIMEOUT)
            if code is None:
                p.proc.kill()
                p.proc.wait(10)
            if code != 0:
                problems.append("rotation %s: SIGTERM gave exit code %s, standard error %r" % (rotation, code, err[:200]))
    finally:
        frames.remove()
        display.stop()
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
