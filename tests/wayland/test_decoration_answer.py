# corvane-wayland --window on headless sway (whose bench draws no borders of
# its own) seen through a proxy that rewrites sway's answer to the window's
# xdg-decoration request. Answered client-side, as KWin without its
# decoration theme answers or a compositor that leaves tiled windows to their
# clients, the window draws its own title bar above the engine's frame;
# answered server-side, it draws none (the compositor's would be a second).
# Either way the frame shows word for word at the window's own size and
# SIGTERM ends it with 0.
# Usage: test_decoration_answer.py CORVANE_WAYLAND CORVANE_FRAME POINTER_HOLDER
import sys

import registry_proxy
import waysession as ws
from waysession import xs

ONE = [ws.Output(1280, 800)]
WINDOW = (960, 600)  # --window's own size, kept by a floating window
FLOATING = ['for_window [app_id="corvane"] floating enable']
ANSWERS = [
    ("client-side", registry_proxy.CLIENT_SIDE, True),
    ("server-side", registry_proxy.SERVER_SIDE, False),
]


def check_answers(program_exe, frames, holder):
    problems = []
    with ws.session(ONE, holder, config_lines=FLOATING) as sway:
        sway.hide_cursor()
        desktop = sway.screenshot("HEADLESS-1")
        for what, mode, drawn in ANSWERS:
            with sway.proxied(what, {}, mode) as proxy, \
                    ws.running(xs.Program([program_exe, "--window"], sway.env(WAYLAND_DISPLAY=proxy.path))) as p:
                ws.settle(p.pid, 1.5)
                found = ws.window_frame(p, lambda: {"HEADLESS-1": sway.screenshot("HEADLESS-1")}, frames, WINDOW)
                if found is None:
                    problems.append("answered %s: no frame of %dx%d shows word for word (program %s)"
                                    % ((what,) + WINDOW + (p.proc.poll(),)))
                else:
                    _, shot, x, y, _ = found
                    problem = ws.title_bar_problem(shot, x, y, WINDOW[0], desktop)
                    if drawn and problem:
                        problems.append("answered %s: %s" % (what, problem))
                    if not drawn and problem is None:
                        problems.append("answered %s: a title bar of its own above the window at (%d, %d)"
                                        % (what, x, y))
                problems += ws.terminated_cleanly(p, "answered %s, SIGTERM" % what)
    return problems


if __name__ == "__main__":
    sys.exit(ws.main([
        ("xdg-decoration answered client-side: its own title bar; server-side: none", check_answers),
    ]))
