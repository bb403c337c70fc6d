# corvane-wayland's layer surfaces closed by the compositor while their
# output stays (through a proxy that sends zwlr_layer_surface_v1.closed, as a
# compositor that drops them on a mode change or by its own policy): the
# saver and the background make a new surface on the same output and show the
# engine's frames there again, word for word, and go on running, also when
# the keyboard left the saver's surface just before; closed with its output's
# removal (before or after it, in one stream or apart), no new surface stays
# and the other output goes on; a compositor that keeps closing it gets a few
# new surfaces in a short time, then one line on standard error and the
# output left alone, without the program spinning.
# Usage: test_layer_closed.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import os
import re
import signal
import sys
import time
from contextlib import contextmanager

import waysession as ws
from waysession import xs

ONE = [ws.Output(1280, 800)]
TWO = [ws.Output(1280, 800), ws.Output(1024, 768, 1280, 0)]
# Closes answered by a new surface within ten seconds; the next one there is not.
REMAKES = 3
NEW_SURFACE_TIMEOUT = 5.0  # for a new layer surface after closed, on a loaded machine
IDLE_SECONDS = 2.0  # watched after it gave up
IDLE_CPU = 0.25  # processor seconds it may use meanwhile: a loop that spins takes most of them
GAVE_UP = re.compile(r"corvane-wayland: .*HEADLESS-1")


@contextmanager
def proxied(sway, program_exe, args):
    """The program run through a proxy in front of sway that can close its
    layer surfaces: (proxy, program), the program killed should the block
    leave it running."""
    with sway.proxied("proxy", {}) as proxy, \
            ws.running(xs.Program([program_exe] + args, sway.env(WAYLAND_DISPLAY=proxy.path))) as p:
        yield proxy, p


def new_surfaces(proxy, made, count, live=None):
    """Whether `count` layer surfaces have been asked for since `made` were
    and `live` (as many, unless given) are live, within NEW_SURFACE_TIMEOUT."""
    def come():
        now_live, now = proxy.layer_surfaces()
        return now == made + count and now_live == (count if live is None else live)
    return xs.wait_until(come, NEW_SURFACE_TIMEOUT, 0.02)


def frames_shown(sway, program, frames):
    """None when every output shows the same frame of the program word for
    word (the pointer nudged first, as a saver hides it), else the problem."""
    sway.nudge()
    return ws.same_frame_everywhere(sway, program, frames, "on", list(sway.outputs))


def check_made_again(program_exe, frames, holder):
    """Every layer surface closed once: each output shows the frames again, the program runs on."""
    problems = []
    for what, outputs, args, leave_first in [
        ("the saver on two outputs", TWO, [], False),
        ("the saver, the keyboard's leave before closed", ONE, [], True),
        ("the background", ONE, ["--background"], False),
    ]:
        with ws.session(outputs, holder) as sway:
            if "--background" in args:
                sway.hide_cursor()  # a background takes no pointer and hides none
            with proxied(sway, program_exe, args) as (proxy, p):
                ws.settle(p.pid)
                problem = frames_shown(sway, p, frames)
                if problem:
                    problems.append("%s, before closed: %s" % (what, problem))
                    continue
                made = proxy.layer_surfaces()[1]
                closed = proxy.close_layer_surfaces(leave_first)
                if closed != len(outputs):
                    problems.append("%s: %d layer surfaces to close, %d outputs" % (what, closed, len(outputs)))
                    continue
                if not new_surfaces(proxy, made, closed):
                    problems.append("%s: no new layer surface within %.0f s of closed (live, ever made: %s)"
                                    % ((what, NEW_SURFACE_TIMEOUT) + (proxy.layer_surfaces(),)))
                problems += ws.still_running(p, what + ", closed")
                if p.proc.poll() is not None:
                    continue
                problem = frames_shown(sway, p, frames)
                if problem:
                    problems.append("%s, after closed: %s" % (what, problem))
                problems += ws.terminated_cleanly(p, what + ", SIGTERM after closed")
    return problems


def check_output_gone(program_exe, frames, holder):
    """HEADLESS-2's surface closed and the output removed: in one stream,
    either first; or the removal after the new surface came. No surface stays
    on it, HEADLESS-1 goes on showing the frames, nothing is said."""
    problems = []
    for what, closed, apart in [
        ("closed, then the output removed", "before", False),
        ("the output removed, then closed", "after", False),
        ("closed, the output removed after the new surface came", None, True),
    ]:
        with ws.session(TWO, holder) as sway:
            with proxied(sway, program_exe, []) as (proxy, p):
                ws.settle(p.pid)
                problem = frames_shown(sway, p, frames)
                if problem:
                    problems.append("%s, before: %s" % (what, problem))
                    continue
                made = proxy.layer_surfaces()[1]
                if apart:
                    if proxy.close_layer_surfaces(output="HEADLESS-2") != 1 or not new_surfaces(proxy, made, 1, 2):
                        problems.append("%s: no new surface on HEADLESS-2 (live, ever made: %s)"
                                        % (what, proxy.layer_surfaces()))
                        continue
                    made += 1
                if proxy.remove_output("HEADLESS-2", closed) != (0 if apart else 1):
                    problems.append("%s: HEADLESS-2's surface not found to close" % what)
                    continue
                if not new_surfaces(proxy, made, 0, 1):
                    problems.append("%s: layer surfaces (live, ever made) %s, expected (1, %d)"
                                    % (what, proxy.layer_surfaces(), made))
                problems += ws.still_running(p, what)
                if p.proc.poll() is not None:
                    continue
                if not sway.wait_desktop(["HEADLESS-2"], NEW_SURFACE_TIMEOUT):
                    problems.append("%s: HEADLESS-2 is still covered" % what)
                problem = ws.same_frame_everywhere(sway, p, frames, "on", ["HEADLESS-1"])
                if problem:
                    problems.append("%s, HEADLESS-1: %s" % (what, problem))
                problems += ws.terminated_cleanly(p, what + ", SIGTERM")
    return problems


def check_closed_again_and_again(program_exe, frames, holder):
    """Closed as soon as it comes, again and again: REMAKES new surfaces,
    then one line, the output left to the desktop and the program idle."""
    problems = []
    with ws.session(ONE, holder) as sway:
        with proxied(sway, program_exe, []) as (proxy, p):
            ws.settle(p.pid)
            if not sway.wait_drawn(list(sway.outputs)):
                return ["nothing drawn before the first closed (program %s)" % p.proc.poll()]
            for _ in range(REMAKES + 2):
                made = proxy.layer_surfaces()[1]
                if proxy.close_layer_surfaces() == 0 or not new_surfaces(proxy, made, 1):
                    break
            made = proxy.layer_surfaces()[1]
            if made != 1 + REMAKES:
                problems.append("%d layer surfaces made, the first and %d after closed" % (made, REMAKES))
            if not sway.wait_desktop(list(sway.outputs), NEW_SURFACE_TIMEOUT):
                problems.append("HEADLESS-1 is still covered after the last closed")
            problems += ws.still_running(p, "closed again and again")
            if p.proc.poll() is not None:
                return problems
            before = xs.cpu_seconds(p.pid)
            time.sleep(IDLE_SECONDS)
            used = xs.cpu_seconds(p.pid) - before
            if used > IDLE_CPU:
                problems.append("%.2f s of processor time in the %.0f s after it stopped making surfaces"
                                % (used, IDLE_SECONDS))
            os.kill(p.pid, signal.SIGTERM)
            code, err, _ = p.end(ws.END_TIMEOUT)
            lines = err.strip().splitlines()
            if code != 0 or len(lines) != 1 or not GAVE_UP.match(lines[0]):
                problems.append("SIGTERM after it stopped making surfaces: exit %s, standard error %r (one line "
                                "naming HEADLESS-1 expected)" % (code, err.strip()[:300]))
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("a layer surface closed while its output stays: a new one shows the frames again", check_made_again),
        ("closed with its output's removal, in either order: the output's form ends, the other goes on",
         check_output_gone),
        ("closed again and again: a few new surfaces, then one line and no spinning", check_closed_again_and_again),
    ]))
