# Starting an X server (Xvfb, Xephyr) on a display number it picks itself:
# the server writes the number to a pipe once it takes clients (-displayfd),
# read within a deadline. Python 3 standard library only; no Wine, no Xlib.
import os
import select
import subprocess
import time


def start_server(argv, env=None, timeout=30):
    """Starts `argv` with -displayfd; returns (process, ":N") once the server
    takes clients. No number is guessed, so two servers started at the same
    moment never share one. Raises RuntimeError when the server ends or has
    not said its number within `timeout` seconds (then it is killed)."""
    read, write = os.pipe()
    proc = subprocess.Popen(argv + ["-displayfd", str(write)], env=env, pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or proc.poll() is not None:
                raise RuntimeError("%s did not come up within %g s" % (argv[0], timeout))
            # Waits for the server's word, but never past the deadline.
            if not select.select([read], [], [], min(left, 0.5))[0]:
                continue
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("%s did not say its display" % argv[0])
            number += chunk
    except Exception:
        proc.kill()
        proc.wait()
        raise
    finally:
        os.close(read)
    return proc, ":" + number.decode().strip()
