# The tests' agent inside a desktop's session bus (run as the session's user):
# screenshots through KWin's and GNOME Shell's D-Bus interfaces, and input
# through GNOME's remote desktop. One command a line on standard input, one
# JSON answer a line on standard output:
#   kwin-shot OUTPUT PATH      KWin's ScreenShot2 of one output, as PPM at PATH
#   kwin-area X Y W H PATH     KWin's ScreenShot2 of that area (logical), as PPM at PATH
#   gnome-shot X Y W H PATH    GNOME Shell's picture of that area, as PNG at PATH
#   gnome-whole CURSOR PATH    GNOME Shell's picture of every monitor, the cursor
#                              drawn in when CURSOR is 1, as PNG at PATH
#   gnome-monitors             [[connector, x, y, width, height], ...] (logical)
#   gnome-overview-off         leaves the Overview GNOME Shell starts in
#   gnome-input                starts a remote desktop session for the next three
#   key CODE | button CODE | motion DX DY   (GNOME, evdev codes)
# Python 3 with python3-dbus.
import json
import os
import sys
import threading

import dbus


def kwin_shot(bus, where, path):
    """`where`: an output's name, or the area (x, y, w, h)."""
    shots = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    chunks = []
    reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: os.read(read_end, 1 << 20), b"")))
    reader.start()
    options = {"include-cursor": False, "native-resolution": True}
    try:
        if isinstance(where, str):
            info = shots.CaptureScreen(where, options, dbus.types.UnixFd(write_end), timeout=20)
        else:
            info = shots.CaptureArea(*[dbus.Int32(v) if i < 2 else dbus.UInt32(v) for i, v in enumerate(where)],
                                     options, dbus.types.UnixFd(write_end), timeout=20)
    finally:
        os.close(write_end)
        reader.join(20)
        os.close(read_end)
    data = b"".join(chunks)
    width, height, stride = int(info["width"]), int(info["height"]), int(info["stride"])
    # QImage formats RGB32, ARGB32, ARGB32 premultiplied: all 32-bit B, G, R, A words.
    if int(info["format"]) not in (4, 5, 6) or len(data) < stride * height:
        raise RuntimeError("screenshot of format %s with %d bytes" % (info["format"], len(data)))
    rgb = bytearray(3 * width * height)
    for y in range(height):
        row = data[y * stride:y * stride + 4 * width]
        # 32-bit BGRA words: bytes B, G, R, A.
        rgb[3 * width * y:3 * width * (y + 1):3] = row[2::4]
        rgb[3 * width * y + 1:3 * width * (y + 1):3] = row[1::4]
        rgb[3 * width * y + 2:3 * width * (y + 1):3] = row[0::4]
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb))
    return [width, height]


class Gnome:
    def __init__(self, bus):
        self.bus = bus
        self.session = None
        self.named = False

    def _screenshots(self):
        # GNOME Shell answers only the callers it allows: the screenshot tool's name.
        if not self.named:
            self.bus.request_name("org.gnome.Screenshot")
            self.named = True
        return dbus.Interface(self.bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                              "org.gnome.Shell.Screenshot")

    def shot(self, x, y, w, h, path):
        ok, written = self._screenshots().ScreenshotArea(int(x), int(y), int(w), int(h), False, path, timeout=20)
        if not ok:
            raise RuntimeError("ScreenshotArea refused")
        return str(written)

    def whole(self, cursor, path):
        ok, written = self._screenshots().Screenshot(cursor == "1", False, path, timeout=20)
        if not ok:
            raise RuntimeError("Screenshot refused")
        return str(written)

    def monitors(self):
        config = dbus.Interface(self.bus.get_object("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig"),
                                "org.gnome.Mutter.DisplayConfig")
        _, monitors, logical, _ = config.GetCurrentState()
        modes = {}
        for (connector, _, _, _), mode_list, _ in monitors:
            for mode in mode_list:
                if mode[6].get("is-current", False):
                    modes[str(connector)] = (int(mode[1]), int(mode[2]))
        found = []
        for x, y, scale, _, _, members, _ in logical:
            connector = str(members[0][0])
            w, h = modes[connector]
            found.append([connector, int(x), int(y), int(round(w / scale)), int(round(h / scale))])
        return found

    def overview_off(self):
        """Leaves the Overview; answers whether it was still active."""
        props = dbus.Interface(self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell"),
                               "org.freedesktop.DBus.Properties")
        active = bool(props.Get("org.gnome.Shell", "OverviewActive"))
        if active:
            props.Set("org.gnome.Shell", "OverviewActive", False)
        return active

    def start_input(self):
        remote = dbus.Interface(self.bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                                "org.gnome.Mutter.RemoteDesktop")
        path = remote.CreateSession()
        self.session = dbus.Interface(self.bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                                      "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.Start()
        return True

    def key(self, code):
        self.session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
        self.session.NotifyKeyboardKeycode(dbus.UInt32(code), False)
        return True

    def button(self, code):
        self.session.NotifyPointerButton(dbus.Int32(code), True)
        self.session.NotifyPointerButton(dbus.Int32(code), False)
        return True

    def motion(self, dx, dy):
        self.session.NotifyPointerMotionRelative(dbus.Double(dx), dbus.Double(dy))
        return True


def main():
    bus = dbus.SessionBus()
    gnome = Gnome(bus)
    commands = {
        "kwin-shot": lambda output, path: kwin_shot(bus, output, path),
        "kwin-area": lambda x, y, w, h, path: kwin_shot(bus, tuple(int(v) for v in (x, y, w, h)), path),
        "gnome-shot": gnome.shot,
        "gnome-whole": gnome.whole,
        "gnome-monitors": gnome.monitors,
        "gnome-overview-off": gnome.overview_off,
        "gnome-input": gnome.start_input,
        "key": lambda code: gnome.key(int(code)),
        "button": lambda code: gnome.button(int(code)),
        "motion": lambda dx, dy: gnome.motion(float(dx), float(dy)),
    }
    print(json.dumps({"ready": True}), flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            answer = {"ok": commands[words[0]](*words[1:])}
        except Exception as e:  # every failure is the test's to report
            answer = {"error": "%s: %s" % (type(e).__name__, e)}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
