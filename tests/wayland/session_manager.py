# A stand-in for GNOME's session manager on a desktop's session bus, holding
# an idle inhibition as a video player asks gnome-session to: it owns
# org.gnome.SessionManager with InhibitedActions set to "idle" (and
# IsInhibited answering so), says "inhibiting" once it does, and on SIGTERM
# lifts the inhibition (InhibitedActions 0, announced) before it ends.
# Python 3 with python3-dbus and python3-gi (GLib's main loop).
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.gnome.SessionManager"
PATH = "/org/gnome/SessionManager"
INHIBIT_IDLE = 8  # the session manager's flag for "idle"


class SessionManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.actions = INHIBIT_IDLE

    def properties(self, interface):
        return {"InhibitedActions": dbus.UInt32(self.actions)} if interface == INTERFACE else {}

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        return bool(self.actions & flags)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.properties(interface), signature="sv")

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def lift(self):
        self.actions = 0
        self.PropertiesChanged(INTERFACE, dbus.Dictionary(self.properties(INTERFACE), signature="sv"),
                               dbus.Array([], signature="s"))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    manager = SessionManager(bus)
    name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def end():
        manager.lift()
        bus.flush()
        loop.quit()
        return GLib.SOURCE_REMOVE

    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, end)
    print("inhibiting", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    sys.exit(main())
