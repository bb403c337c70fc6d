# Runs a command in a virtual X display of its own (Xvfb on a number it picks,
# depth 24, MIT-SHM on) and returns the command's exit code; the display ends
# with it. Usage: in_xvfb.py COMMAND [ARG]...   Python 3 standard library only.
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import x_server  # noqa: E402


def main():
    server, display = x_server.start_server(["Xvfb", "-screen", "0", "640x400x24", "-nolisten", "tcp"])
    try:
        return subprocess.run(sys.argv[1:], env=dict(os.environ, DISPLAY=display), timeout=240).returncode
    finally:
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
