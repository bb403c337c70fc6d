# Runs a command in a virtual X display of its own (Xvfb on a number it picks,
# depth 24, MIT-SHM on) and returns the command's exit code; the display ends
# with it. Usage: in_xvfb.py COMMAND [ARG]...   Python 3 standard library only.
import subprocess
import sys

import xsession as xs


def main():
    display = xs.Xvfb(size=(640, 400))
    try:
        return subprocess.run(sys.argv[1:], env=display.env(), timeout=240).returncode
    finally:
        display.stop()


if __name__ == "__main__":
    sys.exit(main())
