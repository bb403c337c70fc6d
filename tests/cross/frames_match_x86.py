#!/usr/bin/env python3
# Frames of a cross-built corvane-frame (run under its emulator) against the
# same frames of the x86 build, word for word. Standard library only.
"""usage: frames_match_x86.py REFERENCE_TOOL TOOL [EMULATOR ARG...]

REFERENCE_TOOL is the x86 corvane-frame of the same source; TOOL the one to
check, started through EMULATOR and its arguments when given.
"""
import hashlib
import os
import subprocess
import sys
import tempfile

# Size, frame, rotation: small and odd sizes, full HD and 4K at the phases of
# largest factor, and 16384 x 16384 (the largest image whose sums stay in 32
# bits), flat and rotated, where the quotients reach 2^43.
CASES = [
    ("1x1", 1, "on"),
    ("7x3", 5, "on"),
    ("1920x1080", 1, "on"),
    ("1920x1080", 372, "off"),
    ("1920x1080", 373, "on"),
    ("3840x2160", 4468, "on"),
    ("16384x16384", 372, "off"),
    ("16384x16384", 373, "on"),
]
TIMEOUT = 900  # seconds per frame, under emulation


def digest(command, path):
    """Runs the tool into `path` and returns the SHA-256 of its words; the file goes."""
    try:
        subprocess.run(command + [path], check=True, timeout=TIMEOUT)
        sha = hashlib.sha256()
        with open(path, "rb") as words:
            for chunk in iter(lambda: words.read(1 << 24), b""):
                sha.update(chunk)
        return sha.hexdigest()
    finally:
        if os.path.exists(path):
            os.remove(path)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    reference, tool, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for size, frame, rotation in CASES:
            arguments = [size, str(frame), "--rotation", rotation]
            expected = digest([reference] + arguments, os.path.join(folder, "x86.raw"))
            actual = digest(emulator + [tool] + arguments, os.path.join(folder, "cross.raw"))
            same = expected == actual
            failures += not same
            print(f"{size} frame {frame} rotation {rotation}: {'same words' if same else 'DIFFERENT words'} ({expected[:16]})",
                  flush=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
