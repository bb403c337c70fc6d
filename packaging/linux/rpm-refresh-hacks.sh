# After the package is installed or removed: XScreenSaver builds its list of
# programs from /usr/share/xscreensaver/hacks.conf.d where it has the tool for it.
if command -v update-xscreensaver-hacks >/dev/null 2>&1; then
  update-xscreensaver-hacks || :
fi
