# The live preview "/p <handle>" driven by corvane-host, which plays the
# screen-saver host: placement and size in a bordered host window, the picture
# (where Wine draws it in the host: the engine's frames word for word, as
# corvane-frame makes them), the ways it ends, the bad second arguments.
# Python 3 standard library only.
# Usage: test_preview.py CORVANE_SCR CORVANE_HOST_EXE CORVANE_FRAME_EXE
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import corvane_e2e as e2e
import test_saver as saver_test

SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_SCREENSAVE, SC_KEYMENU = 0xF060, 0xF020, 0xF030, 0xF140, 0xF100
BAD_ARGUMENT_SIZE = (193, 144)
SCREEN = (1280, 800)  # the Wine session's display


def screenshot(region, tmp):
    """RGB bytes of a region (left, top, width, height) of the root window."""
    path = os.path.join(tmp, "shot.rgb")
    subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:" + path], env=e2e.wine_env(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30, check=True)
    with open(path, "rb") as f:
        data = f.read()
    x, y, w, h = region
    screen_width = SCREEN[0]
    if len(data) != SCREEN[0] * SCREEN[1] * 3:
        raise RuntimeError("screenshot of %d bytes" % len(data))
    return b"".join(data[3 * ((y + r) * screen_width + x):3 * ((y + r) * screen_width + x + w)] for r in range(h))


def lit(data):
    """The share of pixels that are not black."""
    n = len(data) // 3
    return sum(1 for i in range(n) if data[3 * i] | data[3 * i + 1] | data[3 * i + 2]) / float(n)


def animates(region, tmp, shots=4, gap=0.3):
    """Problems with the picture in a screen region: it must change between
    screenshots and be mostly not black."""
    seen = []
    for _ in range(shots):
        seen.append(screenshot(region, tmp))
        time.sleep(gap)
    problems = []
    if len(set(seen)) < 2:
        problems.append("the picture did not change in %d screenshots over %.1f s" % (shots, shots * gap))
    if max(lit(d) for d in seen) < 0.5:
        problems.append("the picture stays mostly black (%.2f lit)" % max(lit(d) for d in seen))
    return problems


def shows_frames(region, frame_size, frame_exe, tmp, tries=3):
    """Problems unless the screen region, the host's client area, shows word
    for word the top-left part of one of the engine's frames at the preview's
    size (rotation off); taken again, up to `tries` times, when a screenshot
    fell in the middle of a paint."""
    for _ in range(tries):
        data = screenshot(region, tmp)
        shot = (region[2], region[3], data)
        k = saver_test.find_frame(shot, frame_size, step=(29, 23))
        if k is None:
            mismatch = "no frame of the pattern at %dx%d" % frame_size
        else:
            mismatch = saver_test.part_of_frame_matches(frame_exe, tmp, shot, k, frame_size)
        if mismatch is None:
            return []
    if len(set(data[i:i + 3] for i in range(0, len(data), 3))) < 2:
        return ["of one colour"]
    return [mismatch]


def wine_draws_foreign_children():
    """Wine 8 gives a child window of another process no drawable, so nothing
    it paints reaches the screen (measured); later Wine versions draw them."""
    out = subprocess.run([e2e.WINE, "--version"], capture_output=True, text=True, timeout=30).stdout
    m = re.search(r"wine-(\d+)", out)
    return not m or int(m.group(1)) >= 9


def placement_and_picture(host_exe, scr, frame_exe, tmp):
    """The preview is a child of the host at its client origin, as large as its
    outer rectangle, animating, the client area showing the top-left part of
    its frames; moving and resizing the host keep its size."""
    problems = []
    host = e2e.Host(host_exe, scr, (120, 90, 260, 190))
    try:
        handle, outer, client = host.geometry()
        found = host.preview()
        if found is None:
            return ["placement: no visible preview child of the host; windows %r" % host.ask("windows")]
        _, got = found
        size = (outer[2] - outer[0], outer[3] - outer[1])
        want = (client[0], client[1], client[0] + size[0], client[1] + size[1])
        if got != want:
            problems.append("placement: preview at %r, expected %r (host outer %r, client %r)" % (got, want, outer, client))
        if client == outer:
            problems.append("placement: the host window has no border (client %r)" % (client,))
        children = [line for line in host.ask("windows") if line.split()[4] == "child"]
        if len(children) != 1:
            problems.append("placement: child windows of the preview process %r" % children)
        tops = [line for line in host.ask("windows") if line.split()[3] == "visible" and line.split()[4] == "top"]
        if tops:
            problems.append("placement: visible top-level windows of the preview process %r" % tops)

        # What the host's client area shows.
        region = (client[0], client[1], client[2] - client[0], client[3] - client[1])
        if wine_draws_foreign_children():
            problems += ["picture in the host: " + p for p in animates(region, tmp)]
            problems += ["picture in the host: " + p for p in shows_frames(region, size, frame_exe, tmp)]
        elif os.environ.get("CORVANE_E2E_PICTURE_IN_HOST") == "required":
            problems.append("picture in the host: this Wine does not draw child windows of another process")
        else:
            print("SKIP picture in the host: this Wine does not draw child windows of another process")

        for command, a, b in (("move", 300, 260), ("resize", 420, 330), ("resize", 150, 110)):
            host.one(command, a, b)
            _, outer2, client2 = host.geometry()
            now = host.preview()
            if now is None:
                problems.append("%s %d %d: the preview is gone" % (command, a, b))
                break
            want = (client2[0], client2[1], client2[0] + size[0], client2[1] + size[1])
            if now[1] != want:
                problems.append("%s %d %d: preview at %r, expected %r (host outer %r)" % (command, a, b, now[1], want, outer2))
        answer = host.one("close")
        code = host.wait()
        if code is None or code[0] != 0:
            problems.append("placement: WM_CLOSE after the moves answered %r, exit %r" % (answer, code))
    finally:
        host.close()
    return problems


# How the host ends the preview: corvane-host command, and what it must answer.
ENDINGS = [
    (("syscommand", hex(SC_CLOSE)), "result 0"),
    (("syscommand", hex(SC_MINIMIZE)), "result 0"),
    (("syscommand", hex(SC_MAXIMIZE)), "result 0"),
    (("syscommand", hex(SC_SCREENSAVE)), "result 0"),
    (("syscommand", hex(SC_KEYMENU)), "result 0"),
    (("syscommand", "0"), "result 0"),
    (("syscommand", hex(SC_CLOSE), "post"), "ok"),
    (("close",), "result 0"),
    (("close", "post"), "ok"),
    (("destroy",), "destroyed"),
]


def endings(host_exe, scr):
    """Each way the host can end the preview ends the process with exit code 0.
    All hosts start at once (a Wine start costs about a second)."""
    problems = []
    hosts = []
    try:
        for i in range(len(ENDINGS)):
            hosts.append(e2e.Host(host_exe, scr, (20 + 110 * (i % 5), 420 + 150 * (i // 5), 100, 80)))
        for host, (command, answer) in zip(hosts, ENDINGS):
            what = " ".join(command)
            if host.preview() is None:
                problems.append("%s: no visible preview" % what)
                continue
            got = host.one(*command)
            if got != answer:
                problems.append("%s: host got %r, expected %r" % (what, got, answer))
            started = time.monotonic()
            code = host.wait(15000)
            if code is None:
                problems.append("%s: the preview still runs after 15 s" % what)
            elif code[0] != 0:
                problems.append("%s: exit code %d" % (what, code[0]))
            else:
                print("%s: ended after %.2f s" % (what, time.monotonic() - started))
    finally:
        for host in hosts:
            host.close()
    return problems


def quiet_handles(host_exe, scr):
    """A handle of 0 or one that names no window: no window, exit code 0."""
    problems = []
    host = e2e.Host(host_exe, scr, (700, 60, 120, 90), start=False)
    try:
        stale = host.one("stale").split()[1]
        for text in ("0", stale):
            host.one("start-with", text)
            code = host.wait(15000)
            if code != (0, 0):
                problems.append("/p %s: exit code and windows shown %r, expected (0, 0)" % (text, code))
    finally:
        host.close()
    return problems


# Second arguments that are no integer, and the error box's text for each.
BAD_ARGUMENTS = [
    ("abc", "''abc'' is not a valid integer value."),
    ("", "'''' is not a valid integer value."),
]


def bad_arguments(host_exe, scr, tmp):
    """Error box with the exact text, then the stray borderless pop-up of the
    design size at (0, 0), which animates, follows a size change made while it
    renders, and ends on WM_CLOSE with exit code 0."""
    problems = []
    for text, message in BAD_ARGUMENTS:
        what = "/p %r" % text
        host = e2e.Host(host_exe, scr, (700, 200, 120, 90), start=False)
        try:
            host.one("start-with", text)
            box = host.ask("box", 15000)
            if box != ["box " + e2e.TITLE, "text " + message]:
                problems.append("%s: error box %r" % (what, box))
                continue
            host.one("dismiss")
            top = host.one("top", 15000).split()
            if top[0] != "top":
                problems.append("%s: no window after the box: %r" % (what, host.ask("windows")))
                continue
            want = (0, 0) + BAD_ARGUMENT_SIZE
            if e2e.rect(top[2]) != want or top[4:] != ["popup", "borderless"]:
                problems.append("%s: window %r, expected a borderless pop-up at %r" % (what, top, want))
            if host.one("preview", 0) != "none":
                problems.append("%s: the window is a child of the host" % what)
            if not text:
                region = (0, 0) + BAD_ARGUMENT_SIZE
                problems += ["%s: picture: %s" % (what, p) for p in animates(region, tmp)]
                # Size changes sent from here reach the window while frames are
                # being rendered; the last one must end with a bitmap to match.
                answers = set()
                for i in range(30):
                    answers.add(host.one("resize-preview", 200 + 7 * (i % 5), 150 + 5 * (i % 3)))
                answers.add(host.one("resize-preview", 320, 240))
                if answers != {"ok"}:
                    problems.append("%s: resizing the window answered %r" % (what, answers))
                time.sleep(0.5)
                region = (0, 0, 320, 240)
                problems += ["%s: picture after resizing: %s" % (what, p) for p in animates(region, tmp)]
                # The last size reaches the window after the others: give it
                # time to paint there (an emulated Wine is slow to catch up).
                deadline = time.monotonic() + 10 * e2e.PATIENCE
                while lit(screenshot((240, 180, 80, 60), tmp)) < 0.5 and time.monotonic() < deadline:
                    time.sleep(0.2)
                if lit(screenshot((240, 180, 80, 60), tmp)) < 0.5:
                    problems.append("%s: the new corner of the window stays black" % what)
            problem = host.close_preview(what)
            if problem:
                problems.append(problem)
        finally:
            host.close()
    return problems


def main():
    scr_path, host_exe, frame_exe = sys.argv[1:4]
    copy = e2e.SaverCopy(scr_path)
    # Rotation off, so that the frames in the host can be named and made again.
    with open(os.path.join(copy.dir, "Corvane.ini"), "wb") as f:
        f.write(b"\x00")
    tmp = tempfile.mkdtemp(prefix="corvane-preview-")
    problems = []
    try:
        problems += placement_and_picture(host_exe, copy.exe, frame_exe, tmp)
        problems += endings(host_exe, copy.exe)
        problems += quiet_handles(host_exe, copy.exe)
        problems += bad_arguments(host_exe, copy.exe, tmp)
    finally:
        copy.remove()
        shutil.rmtree(tmp, ignore_errors=True)
    return e2e.report(problems)


if __name__ == "__main__":
    sys.exit(main())
