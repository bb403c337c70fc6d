# corvane renders nothing while its window cannot be seen: its own window
# unmapped or fully covered by another window, and a window it draws into
# (--window-id) unmapped, or a window it is part of unmapped (the settings
# program of XScreenSaver showing another page). Its processor time (/proc/PID/stat) stops growing
# next to its running rate, and grows again once the window is seen.
# Usage: test_pause.py CORVANE
import os
import sys
import time

import xsession as xs

WINDOW = 5.0  # seconds of processor time measured in each state
SETTLE = 0.6  # the pause asks four times a second whether the window is seen again


def rate(pid, seconds=WINDOW):
    c0, t0 = xs.cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (xs.cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def check(pid, hide, show, what):
    """Running, hidden, then shown again: the processor time stops and grows again."""
    running = rate(pid)
    if running < 0.005:
        return "%s: hardly any processor time while running (%.3f of a core)" % (what, running)
    hide()
    time.sleep(SETTLE)
    paused = rate(pid)
    show()
    time.sleep(SETTLE)
    again = rate(pid)
    print("%-36s running %5.1f %%, paused %5.2f %%, again %5.1f %% of a core"
          % (what, 100 * running, 100 * paused, 100 * again))
    # Ticks that only ask cost a little; a frame costs far more. The kernel
    # counts in clock ticks: one more than nothing is still nothing.
    if paused > max(2.5 / os.sysconf("SC_CLK_TCK") / WINDOW, running / 4):
        return "%s: processor time grows while unseen (%.3f of a core, running %.3f)" % (what, paused, running)
    if again < running / 4:
        return "%s: no frames once seen again (%.3f of a core, before %.3f)" % (what, again, running)
    return None


def main():
    corvane = sys.argv[1]
    results = []
    display = xs.Xvfb()
    client = xs.XClient(display.name)
    try:
        program = xs.Program([corvane], display.env())
        own = xs.window_by_name(display.name, "Corvane XE")
        if not own:
            results.append(("own window", "corvane made no window"))
        else:
            time.sleep(1.0)
            results.append(("own window unmapped", check(program.pid, lambda: client.map(own, False),
                                                          lambda: client.map(own, True), "own window unmapped")))
            cover = []
            results.append(("own window covered", check(
                program.pid, lambda: cover.append(client.window(1280, 800)),
                lambda: client.destroy(cover.pop()), "own window fully covered")))
        xs.end_process(program.proc)

        host = client.window(640, 400)
        program = xs.Program([corvane, "--window-id", str(host)], display.env())
        time.sleep(1.5)
        results.append(("given window unmapped", check(program.pid, lambda: client.map(host, False),
                                                       lambda: client.map(host, True), "given window unmapped")))
        xs.end_process(program.proc)

        # The given window stays mapped; its parent goes, and with it the
        # given window's viewability, of which it hears nothing itself.
        page = client.window(800, 500)
        preview = client.window(640, 400, x=40, y=40, parent=page)
        program = xs.Program([corvane, "--window-id", str(preview)], display.env())
        time.sleep(1.5)
        results.append(("given window's parent unmapped", check(
            program.pid, lambda: client.map(page, False), lambda: client.map(page, True),
            "given window's parent unmapped")))
        xs.end_process(program.proc)
    finally:
        client.close()
        display.stop()
    return xs.report(results)


if __name__ == "__main__":
    sys.exit(main())
