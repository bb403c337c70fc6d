# The MSI of a Windows build under Wine, in a fresh prefix of its own, as a
# user would meet it: a silent per-user install puts Corvane.scr in
# %LOCALAPPDATA%\Programs\Corvane and makes it the screen saver (the timeout
# untouched) with an entry under installed apps; the saver started as the
# system starts it runs from there and ends on a key; its dialog saves
# Corvane.ini beside it; a newer version installs over it and keeps that
# file; an older one is refused; uninstalling removes all it added and
# nothing else (another program's file and the user's values survive), and
# %LOCALAPPDATA%\Programs too when the install made it. The user's screen
# saver: the install remembers the one chosen before and the uninstall gives it
# back while Corvane is still the one chosen, the user's later choice left
# alone, over an upgrade too; each install and uninstall that changes it tells
# the running system (a settings-changed notice reaches a window of the probe).
# Needs the X display of a Wine session (DISPLAY). The Wine loader and
# architecture are parameters, so the same test serves a 32-bit Wine.
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import corvane_e2e as e2e  # noqa: E402
import pe_version  # noqa: E402

DESKTOP = r"HKCU\Control Panel\Desktop"
OUR_KEY = r"HKCU\Software\Corvane\Corvane XE"
# What the test puts in place beforehand, which must survive everything.
USER_TIMEOUT = ("ScreenSaveTimeOut", "420")
NEIGHBOUR_KEY = r"HKCU\Software\Corvane\Keep"
NEIGHBOUR_VALUE = ("Kept", "by the test")
NEIGHBOUR_FILE = os.path.join("Other Program", "keep.txt")
BM_CLICK, BM_GETCHECK = 0x00F5, 0x00F0
UNINSTALL = r"Microsoft\Windows\CurrentVersion\Uninstall"
SPI_SETSCREENSAVEACTIVE = 0x0011
OTHER_SAVER = r"C:\windows\system32\other.scr"
CHOSEN_SAVER = r"C:\windows\system32\chosen.scr"
OURS = "<Corvane.scr>"  # SCRNSAVE.EXE names the installed Corvane.scr

# The user's screen saver (SCRNSAVE.EXE, ScreenSaveActive; None: no such
# value) before the install, whether an upgrade comes between, the user's
# choice made while Corvane is installed (None: none), and what the uninstall
# must leave.
CHOICE_CASES = [
    ("no saver before", (None, None), False, None, (None, None)),
    ("another saver before", (OTHER_SAVER, "0"), False, None, (OTHER_SAVER, "0")),
    ("another saver chosen after install", (OTHER_SAVER, "0"), False, (CHOSEN_SAVER, "1"), (CHOSEN_SAVER, "1")),
    ("upgrade in between", (OTHER_SAVER, "0"), True, None, (OTHER_SAVER, "0")),
]


class Bench:
    """A fresh Wine prefix with its own wineserver, in the session's X display;
    removed again when the test ends."""

    def __init__(self, loader, arch, prefix, workdir):
        self.loader, self.arch, self.prefix, self.workdir = loader, arch, prefix, workdir
        self.server = os.path.join(os.path.dirname(loader), "wineserver")
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEARCH=arch, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(prefix)
        try:
            self.boot()
        except BaseException:
            self.stop()
            raise

    def boot(self):
        prefix = self.prefix
        self.run(["wineboot", "-i"], timeout=300)
        subprocess.run([self.server, "-w"], env=self.env, timeout=300)
        subprocess.run([self.server, "-p"], env=self.env, timeout=60)
        # No window manager: Wine places and focuses its windows itself.
        self.run(["reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f"])
        self.run(["wineboot"], timeout=300)
        users = [d for d in glob.glob(os.path.join(prefix, "drive_c", "users", "*"))
                 if os.path.isdir(os.path.join(d, "AppData", "Local")) and not os.path.islink(d)]
        if len(users) != 1:
            raise RuntimeError("user profiles in the prefix: %r" % users)
        self.profile = users[0]
        self.local = os.path.join(self.profile, "AppData", "Local")
        self.programs = os.path.join(self.local, "Programs")
        self.install_dir = os.path.join(self.programs, "Corvane")

    def run(self, args, timeout=120):
        """(exit code, output) of a Windows program of the prefix."""
        out = os.path.join(self.workdir, "out.txt")
        with open(out, "w") as f:
            code = subprocess.run([self.loader] + args, stdout=f, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL, env=self.env, timeout=timeout).returncode
        with open(out, errors="replace") as f:
            return code, f.read()

    def msiexec(self, *args):
        return self.run(["msiexec"] + list(args) + ["/qn"], timeout=300)[0]

    def reg_value(self, key, name):
        """The data of a string value, or None when it (or its key) does not exist."""
        code, out = self.run(["reg", "query", key, "/v", name])
        if code != 0:
            return None
        for line in out.splitlines():
            f = line.strip().split(None, 2)
            if len(f) >= 2 and f[0].lower() == name.lower() and f[1].startswith("REG_"):
                return f[2] if len(f) == 3 else ""
        return None

    def set_reg_value(self, key, name, data):
        """Sets a string value, or removes it when data is None."""
        if data is None:
            self.run(["reg", "delete", key, "/v", name, "/f"])
        else:
            self.run(["reg", "add", key, "/v", name, "/d", data, "/f"])

    def reg_key_exists(self, key):
        return self.run(["reg", "query", key])[0] == 0

    def reg_text(self):
        """HKCU and HKLM\\Software exported as text."""
        text = ""
        for root in ("HKCU", r"HKLM\Software"):
            path = os.path.join(self.workdir, "export.reg")
            self.run(["reg", "export", root, e2e.windows_path(path), "/y"], timeout=300)
            with open(path, "rb") as f:
                text += f.read().decode("utf-16", errors="replace")
        return text

    def unix_path(self, windows):
        """The file behind a C: path of the prefix (Wine matches names without case)."""
        if not windows[:3].lower() == "c:\\":
            return None
        path = os.path.join(self.prefix, "drive_c")
        for part in windows[3:].split("\\"):
            if not part:
                continue
            names = os.listdir(path) if os.path.isdir(path) else []
            match = [n for n in names if n.lower() == part.lower()]
            if not match:
                return None
            path = os.path.join(path, match[0])
        return path

    def profile_tree(self):
        """Every folder and file of the user's profile, but the temporary files
        and Windows Installer's own folder when it is empty (Wine makes it for
        the icons of installed apps and leaves it)."""
        found = set()
        for top, dirs, files in os.walk(self.profile):
            rel = os.path.relpath(top, self.profile)
            if rel.split(os.sep)[:3] == ["AppData", "Local", "Temp"]:
                continue
            if rel == os.path.join("AppData", "Roaming", "Microsoft", "Installer") and not dirs and not files:
                continue
            found.add(rel + os.sep)
            found.update(os.path.join(rel, f) for f in files)
        return found

    def stop(self):
        """Ends the prefix's wineserver and removes the prefix."""
        subprocess.run([self.server, "-k"], env=self.env, timeout=60)
        shutil.rmtree(self.prefix, ignore_errors=True)


def product_code(msi):
    out = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        f = line.split("\t")
        if f[0] == "ProductCode":
            return f[1]
    raise RuntimeError("no ProductCode in %s" % msi)


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


class Test:
    def __init__(self, args):
        self.a = args
        self.problems = []
        self.tmp = tempfile.mkdtemp(prefix="corvane-msi-")
        self.bench = Bench(args.loader, args.winearch, args.prefix, self.tmp)
        # The probe and its helpers run in this prefix, with this loader.
        os.environ["CORVANE_WINEPREFIX"] = args.prefix
        e2e.WINE = args.loader
        self.probe = None
        try:
            self.probe = e2e.Probe(args.probe, extra_env={"WINEARCH": args.winearch})
        except BaseException:
            self.bench.stop()
            raise
        self.codes = {args.version: product_code(args.msi), args.upgrade_version: product_code(args.upgrade_msi)}

    def check(self, ok, text):
        if not ok:
            self.problems.append(text)
        return ok

    def arp_entry(self, version):
        """The installed-apps values of that version's product, from HKCU or HKLM; None when absent."""
        for root in ("HKCU\\Software", "HKLM\\Software", "HKLM\\Software\\Wow6432Node"):
            key = "%s\\%s\\%s" % (root, UNINSTALL, self.codes[version])
            if self.bench.reg_key_exists(key):
                return {n: self.bench.reg_value(key, n) for n in ("DisplayName", "DisplayVersion", "Publisher",
                                                                   "InstallLocation")}
        return None

    def place_neighbours(self):
        b = self.bench
        b.run(["reg", "add", DESKTOP, "/v", USER_TIMEOUT[0], "/d", USER_TIMEOUT[1], "/f"])
        b.run(["reg", "add", NEIGHBOUR_KEY, "/v", NEIGHBOUR_VALUE[0], "/d", NEIGHBOUR_VALUE[1], "/f"])
        path = os.path.join(b.programs, NEIGHBOUR_FILE)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("another program's file\n")

    def neighbours_intact(self, when):
        b = self.bench
        self.check(b.reg_value(DESKTOP, USER_TIMEOUT[0]) == USER_TIMEOUT[1],
                   "%s: the user's screen-saver timeout is %r" % (when, b.reg_value(DESKTOP, USER_TIMEOUT[0])))
        self.check(b.reg_value(NEIGHBOUR_KEY, NEIGHBOUR_VALUE[0]) == NEIGHBOUR_VALUE[1],
                   "%s: the value under %s is gone" % (when, NEIGHBOUR_KEY))
        self.check(os.path.isfile(os.path.join(b.programs, NEIGHBOUR_FILE)),
                   "%s: another program's file in Programs is gone" % when)

    def installed(self, version, scr):
        """The files, values and entry of `version` in place; the path the system starts."""
        b = self.bench
        target = os.path.join(b.install_dir, "Corvane.scr")
        if not self.check(os.path.isfile(target), "%s: no %s" % (version, target)):
            return None
        self.check(same_file(target, scr), "%s: the installed Corvane.scr is not the build's" % version)
        self.check(sorted(os.listdir(b.install_dir)) in (["Corvane.scr", "THIRD-PARTY-NOTICES.txt"],
                                                         ["Corvane.ini", "Corvane.scr", "THIRD-PARTY-NOTICES.txt"]),
                   "%s: the program's folder holds %r" % (version, sorted(os.listdir(b.install_dir))))
        info = pe_version.version_info(target)[1]
        self.check(info.get("FileVersion") == version, "%s: installed file version %r" % (version, info))
        scrnsave = b.reg_value(DESKTOP, "SCRNSAVE.EXE")
        self.check(scrnsave is not None and " " not in scrnsave and scrnsave.lower().endswith(".scr")
                   and b.unix_path(scrnsave) is not None
                   and os.path.samefile(b.unix_path(scrnsave), target),
                   "%s: SCRNSAVE.EXE is %r, not the installed file's path" % (version, scrnsave))
        self.check(b.reg_value(DESKTOP, "ScreenSaveActive") == "1",
                   "%s: ScreenSaveActive is %r" % (version, b.reg_value(DESKTOP, "ScreenSaveActive")))
        entry = self.arp_entry(version)
        self.check(entry is not None and entry["DisplayName"] == "Corvane XE" and entry["DisplayVersion"] == version
                   and entry["Publisher"] == "Corvane"
                   and b.unix_path(entry["InstallLocation"] or "") is not None
                   and os.path.samefile(b.unix_path(entry["InstallLocation"]), b.install_dir),
                   "%s: entry under installed apps %r" % (version, entry))
        self.neighbours_intact("installed %s" % version)
        return scrnsave

    def saver_runs(self, scrnsave):
        """Started as the system starts it ("<SCRNSAVE.EXE> /s"): it covers the screen, animates and ends on a key."""
        pid = self.probe.one("start", scrnsave, "/s")
        if not self.check(pid.startswith("pid "), "cannot start %s /s: %s" % (scrnsave, pid)):
            return
        pid = int(pid.split()[1])
        form = self.probe.await_window(pid, "TForm1")
        if not self.check(form is not None, "the installed saver shows no window"):
            return
        sig = lambda: e2e.screen_signature((100, 100, 500, 400), self.tmp)
        first = sig()
        deadline = time.monotonic() + 20
        while sig() == first and time.monotonic() < deadline:
            time.sleep(0.1)
        self.check(sig() != first, "the installed saver's picture does not change")
        focus = lambda: e2e.run_captured(["xdotool", "getwindowfocus", "getwindowname"], self.tmp)[1].strip()
        deadline = time.monotonic() + 15
        while focus() != "Form1" and time.monotonic() < deadline:
            time.sleep(0.1)
        e2e.run_captured(["xdotool", "key", "a"], self.tmp)
        self.check(self.probe.wait(pid, 15000) == 0, "the installed saver did not end with code 0 on a key")

    def dialog_saves(self):
        """The installed settings dialog: rotation cleared, OK: Corvane.ini beside the program holds 0x00."""
        exe = os.path.join(self.bench.install_dir, "Corvane.scr")
        pid = self.probe.start(exe)
        form = self.probe.await_window(pid, "TForm3")
        if not self.check(form is not None, "the installed settings dialog does not come up"):
            return
        buttons = {w.text: w for w in self.probe.children(form.hwnd)}
        check, ok = buttons.get("Activate rotation effect"), buttons.get("OK")
        if not self.check(check is not None and ok is not None, "dialog controls %r" % sorted(buttons)):
            return
        self.probe.post(check.hwnd, BM_CLICK)
        deadline = time.monotonic() + 10
        while self.probe.one("send", check.hwnd, BM_GETCHECK, 0, 0) != "result 0" and time.monotonic() < deadline:
            time.sleep(0.1)
        self.probe.post(ok.hwnd, BM_CLICK)
        self.check(self.probe.wait(pid, 15000) == 0, "the dialog did not end with code 0 after OK")
        ini = os.path.join(self.bench.install_dir, "Corvane.ini")
        self.check(os.path.isfile(ini) and open(ini, "rb").read() == b"\x00",
                   "Corvane.ini beside the installed program: %r" % (open(ini, "rb").read() if os.path.isfile(ini) else None))

    def gone(self, when, tree_before):
        """Nothing of the package left, all else as it was."""
        b = self.bench
        self.check(not os.path.exists(b.install_dir), "%s: %s is still there: %r" % (
            when, b.install_dir, os.listdir(b.install_dir) if os.path.isdir(b.install_dir) else "a file"))
        for name in ("SCRNSAVE.EXE", "ScreenSaveActive"):
            self.check(b.reg_value(DESKTOP, name) is None, "%s: %s is still set" % (when, name))
        self.check(not b.reg_key_exists(OUR_KEY), "%s: %s is still there" % (when, OUR_KEY))
        for version in self.codes:
            self.check(self.arp_entry(version) is None, "%s: the entry of %s under installed apps is left" % (when, version))
        left = [line for line in b.reg_text().splitlines() if "corvane" in line.lower()
                and line.lower() not in ("[hkey_current_user\\software\\corvane]",
                                         "[hkey_current_user\\software\\corvane\\keep]")]
        self.check(not left, "%s: the registry still names Corvane: %r" % (when, left[:5]))
        tree = b.profile_tree()
        self.check(tree == tree_before, "%s: the profile differs: added %r, removed %r" % (
            when, sorted(tree - tree_before)[:10], sorted(tree_before - tree)[:10]))

    def saver_choice(self):
        """SCRNSAVE.EXE (OURS when it names the installed Corvane.scr) and ScreenSaveActive."""
        b = self.bench
        saver = b.reg_value(DESKTOP, "SCRNSAVE.EXE")
        ours = os.path.join(b.install_dir, "Corvane.scr")
        path = b.unix_path(saver) if saver else None
        if path and os.path.exists(ours) and os.path.samefile(path, ours) and " " not in saver:
            saver = OURS
        return saver, b.reg_value(DESKTOP, "ScreenSaveActive")

    def notices(self):
        """The settings numbers of the settings-changed notices since the last call; None without the probe."""
        return [int(v) for v in self.probe.one("setting-changes").split()[1:]] if self.probe else None

    def told(self, when):
        """The running system was told that the screen saver changed (within 10 s)."""
        if self.probe is None:
            return "not seen"
        deadline = time.monotonic() + 10
        seen = []
        while SPI_SETSCREENSAVEACTIVE not in seen and time.monotonic() < deadline:
            seen += self.notices()
            time.sleep(0.2)
        return "told" if SPI_SETSCREENSAVEACTIVE in seen else "not told"

    def choice_cases(self):
        """Each case's before/after table; a problem for each cell that differs."""
        a, b = self.a, self.bench
        if self.probe:
            self.probe.one("host", 200, 150)  # a top-level window that notices reach
        rows = [("case", "before", "installed", "told", "user's choice", "uninstalled", "told", "expected")]
        for name, before, upgrade, later, expected in CHOICE_CASES:
            for value, data in zip(("SCRNSAVE.EXE", "ScreenSaveActive"), before):
                b.set_reg_value(DESKTOP, value, data)
            self.notices()
            ok = b.msiexec("/i", e2e.windows_path(a.msi)) == 0
            if ok and upgrade:
                ok = b.msiexec("/i", e2e.windows_path(a.upgrade_msi)) == 0
            if not self.check(ok, "%s: the install failed" % name):
                continue
            installed, told_install = self.saver_choice(), self.told(name)
            if later:
                for value, data in zip(("SCRNSAVE.EXE", "ScreenSaveActive"), later):
                    b.set_reg_value(DESKTOP, value, data)
            self.notices()
            self.check(b.msiexec("/x", e2e.windows_path(a.upgrade_msi if upgrade else a.msi)) == 0,
                       "%s: the uninstall failed" % name)
            uninstalled = self.saver_choice()
            # A notice when the uninstall changed the choice back.
            told_uninstall = self.told(name) if later is None else "-"
            rows.append((name, before, installed, told_install, later or "-", uninstalled, told_uninstall, expected))
            self.check(installed == (OURS, "1"), "%s: after install the screen saver is %r" % (name, installed))
            self.check(uninstalled == expected, "%s: after uninstall %r, expected %r" % (name, uninstalled, expected))
            self.check(not b.reg_key_exists(OUR_KEY), "%s: %s is left after uninstall" % (name, OUR_KEY))
            for when, told in (("install", told_install), ("uninstall", told_uninstall)):
                self.check(told != "not told", "%s: the running system was not told of the %s" % (name, when))
        for row in rows:
            print(" | ".join(str(cell) for cell in row))
        for value in ("SCRNSAVE.EXE", "ScreenSaveActive"):
            b.set_reg_value(DESKTOP, value, None)

    def main(self):
        a, b = self.a, self.bench
        self.place_neighbours()
        tree_before = b.profile_tree()

        if not self.check(b.msiexec("/i", e2e.windows_path(a.msi)) == 0, "msiexec /i %s failed" % a.msi):
            return
        scrnsave = self.installed(a.version, a.scr)
        if scrnsave:
            self.saver_runs(scrnsave)
        self.dialog_saves()

        self.check(b.msiexec("/i", e2e.windows_path(a.upgrade_msi)) == 0, "msiexec /i %s (upgrade) failed" % a.upgrade_msi)
        self.installed(a.upgrade_version, a.upgrade_scr)
        self.check(self.arp_entry(a.version) is None, "the entry of %s is left after the upgrade" % a.version)
        ini = os.path.join(b.install_dir, "Corvane.ini")
        self.check(os.path.isfile(ini) and open(ini, "rb").read() == b"\x00", "the upgrade did not keep Corvane.ini")

        self.check(b.msiexec("/x", e2e.windows_path(a.upgrade_msi)) == 0, "msiexec /x failed")
        self.gone("after uninstall", tree_before)
        self.neighbours_intact("after uninstall")

        # Without %LOCALAPPDATA%\Programs beforehand, the install makes it and
        # the uninstall takes it away again. An older version is refused over
        # a newer one. (Tried on a fresh install: Wine 8 loses a product's
        # upgrade code when an upgrade removes the product before it, which
        # Windows keeps.)
        shutil.rmtree(b.programs)
        tree_before = b.profile_tree()
        self.check(b.msiexec("/i", e2e.windows_path(a.upgrade_msi)) == 0, "msiexec /i without a Programs folder failed")
        self.check(os.path.isfile(os.path.join(b.install_dir, "Corvane.scr")), "no Corvane.scr without a Programs folder")
        self.check(b.msiexec("/i", e2e.windows_path(a.msi)) != 0, "the older version installed over the newer")
        self.check(self.arp_entry(a.version) is None, "the older version is registered beside the newer")
        self.check(same_file(os.path.join(b.install_dir, "Corvane.scr"), a.upgrade_scr),
                   "the older version's Corvane.scr replaced the newer")
        self.check(b.msiexec("/x", e2e.windows_path(a.upgrade_msi)) == 0, "msiexec /x without a Programs folder failed")
        self.check(not os.path.exists(b.programs), "the Programs folder that the install made is left behind")
        self.check(b.profile_tree() == tree_before, "the profile differs after the second uninstall")

        self.choice_cases()

    def close(self):
        if self.probe:
            self.probe.close()
        self.bench.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    for name in ("loader", "winearch", "prefix", "msi", "upgrade-msi", "scr", "upgrade-scr", "probe", "version",
                 "upgrade-version"):
        p.add_argument("--" + name, required=True)
    args = p.parse_args()
    started = time.monotonic()
    test = Test(args)
    try:
        test.main()
    finally:
        test.close()
    return e2e.report(test.problems, "%.0f s" % (time.monotonic() - started))


if __name__ == "__main__":
    sys.exit(main())
