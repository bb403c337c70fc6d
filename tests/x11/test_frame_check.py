# The frame check every picture test of the Linux programs relies on
# (xsession.Frames, also used on Wayland): a screenshot of one colour is never
# a frame, not even frame 0, which is all black like a screen nothing was
# drawn on; a real frame is found and passes word for word; one pixel off fails.
# Python 3 standard library and xsession only.
# Usage: test_frame_check.py CORVANE_FRAME
import sys

import xsession as xs

W, H = 64, 40
NEWEST = 8  # the newest frame the (imagined) program can have reached


def shot_of(words):
    """The screenshot (RGB) of a frame's words (BGRX)."""
    rgb = bytearray(3 * W * H)
    rgb[0::3], rgb[1::3], rgb[2::3] = words[2::4], words[1::4], words[0::4]
    return W, H, bytes(rgb)


def one_colour(rgb):
    return W, H, bytes(rgb) * (W * H)


def main():
    frames = xs.Frames(sys.argv[1])
    try:
        frame5 = shot_of(frames.words(W, H, 5, "on"))
        off_by_one = bytearray(frame5[2])
        off_by_one[3 * (W * H // 2) + 1] ^= 0x01
        # (what, the screenshot, the frame it must be found to show, or None when it must fail)
        cases = [
            ("black, as frame 0 and an empty screen are", one_colour((0, 0, 0)), None),
            ("one other colour", one_colour((0x20, 0x40, 0x80)), None),
            ("frame 5 as the engine draws it", frame5, 5),
            ("frame 5 with one pixel's green off by one", (W, H, bytes(off_by_one)), None),
        ]
        results = []
        for what, shot, expected in cases:
            found, problem = frames.match(shot, "on", NEWEST)
            if expected is None:
                ok = problem is not None
                wrong = "accepted as frame %s" % found
            else:
                ok = problem is None and found == expected
                wrong = "frame %s, %s" % (found, problem)
            results.append((what, "" if ok else wrong))
    finally:
        frames.remove()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
