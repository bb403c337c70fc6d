# Counts the frames that the full-screen saver has shown, from screenshots of
# the X display: with rotation off, a frame's picture names its phase, that is
# its number up to the phase's period (8192 frames) and sign; a run of such
# readings a few seconds apart fixes the count. Python 3 standard library and
# ImageMagick's import; the picture rule comes from the saver's own test.
import os
import subprocess

import corvane_e2e as e2e
from test_saver import SCREEN, find_frame

PERIOD = 8192  # frames after which the phase (88 per frame, 16 bits) repeats


def screenshot(workdir):
    path = os.path.join(workdir, "soak-shot.rgb")
    subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:" + path], env=e2e.wine_env(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != SCREEN[0] * SCREEN[1] * 3:
        raise RuntimeError("screenshot of %d bytes" % len(data))
    return SCREEN[0], SCREEN[1], data


class FrameCounter:
    """Frames since the saver started: each reading gives k in 1..4096, the
    count being k or PERIOD - k modulo PERIOD; the candidate nearest to what
    the rate seen so far predicts is taken (readings stay a few seconds, some
    hundred frames, apart)."""

    def __init__(self, nominal_rate=25.0):
        self.readings = []  # (seconds since start, frame count)
        self.rate = nominal_rate

    def read(self, seconds, workdir):
        """Counts from a new screenshot; None when it shows no single frame
        (taken while the window was being painted)."""
        k = find_frame(screenshot(workdir))
        if k is None:
            return None
        last_t, last_count = self.readings[-1] if self.readings else (0.0, 0)
        expected = last_count + self.rate * (seconds - last_t)
        base = int(expected) // PERIOD
        candidates = [PERIOD * n + r for n in range(base - 1, base + 2) for r in (k, PERIOD - k)]
        count = min((c for c in candidates if c >= last_count), key=lambda c: abs(c - expected))
        self.readings.append((seconds, count))
        first_t, first_count = self.readings[0]
        if seconds - first_t >= 5:
            self.rate = (count - first_count) / (seconds - first_t)
        return count

    def stalls(self):
        """Pairs of successive readings between which no frame was shown."""
        return [(a, b) for a, b in zip(self.readings, self.readings[1:]) if b[1] <= a[1]]
