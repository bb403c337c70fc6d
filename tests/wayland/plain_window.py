# A plain window on each monitor, fullscreen and grey, that leaves the pointer
# as GTK shows it (the default arrow): a client under the pointer that hides
# nothing, for the tests to compare a saver with. Ends on SIGTERM.
# System Python 3 with python3-gi and GTK 3's bindings (gir1.2-gtk-3.0); no Corvane code.
import signal

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

display = Gdk.Display.get_default()
screen = display.get_default_screen()
style = Gtk.CssProvider()
style.load_from_data(b"window { background-color: #808080; }")
Gtk.StyleContext.add_provider_for_screen(screen, style, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
windows = []
for index in range(display.get_n_monitors()):
    window = Gtk.Window(title="plain window %d" % index)
    window.show()
    window.fullscreen_on_monitor(screen, index)
    windows.append(window)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
print("shown", flush=True)
Gtk.main()
