# Runs a command as a client of a headless sway of its own and returns the
# command's exit code; sway ends with it. Outputs: HEADLESS-1 640x400 at
# scale 1, HEADLESS-2 1280x800 at scale 2 turned by 90 degrees; a keyboard
# and a pointer on the seat. The command's allocator hands a freed block out
# again at once (no per-thread cache): an object made after one is destroyed
# takes its address, as a stale pointer's test needs. Usage: in_sway.py
# POINTER_HOLDER COMMAND [ARG]...
# Python 3 standard library only.
import subprocess
import sys

import waysession as ws
from waysession import xs


def main():
    holder, command = sys.argv[1], sys.argv[2:]
    with ws.session([ws.Output(640, 400), ws.Output(1280, 800, 640, 0, 2)], holder) as sway:
        sway.swaymsg("output HEADLESS-2 transform 90")
        if not xs.wait_until(lambda: any(o["name"] == "HEADLESS-2" and o["transform"] == "90"
                                         for o in sway.outputs_now()), 5):
            raise SystemExit("sway did not turn HEADLESS-2")
        env = sway.env(GLIBC_TUNABLES="glibc.malloc.tcache_count=0")
        return subprocess.run(command, env=env, timeout=240).returncode


if __name__ == "__main__":
    sys.exit(main())
