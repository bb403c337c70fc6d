# The MSI of a Windows build under Wine, in a fresh prefix of its own, as a
# user would meet it: a silent per-user install puts Corvane.scr in
# %LOCALAPPDATA%\Programs\Corvane and makes it the screen saver (the timeout
# untouched) with an entry under installed apps; the saver started as the
# system starts it runs from there and ends on a key; its dialog saves
# Corvane.ini beside it; a newer version installs over it and keeps that
# file; an older one is refused; uninstalling removes all it added and
# nothing else (another program's file and the user's values survive), and
# %LOCALAPPDATA%\Programs too when the install made it. The user's screen
# saver, case by case (CHOICE_CASES): the first install keeps the user's
# choice and makes Corvane the saver; an upgrade, a re-run or a repair leaves
# a later choice alone; the uninstall gives the kept choice back only while
# Corvane (however spelt) is still the saver; a transaction that fails after
# the choice's step leaves the choice as it was; the other package of the
# same version is refused; each change is told to the running system (a
# settings-changed notice reaches a window of the probe).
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
OURS = "<Corvane.scr>"  # SCRNSAVE.EXE names the installed Corvane.scr (short or long path)


def sz(text):
    return ("REG_SZ", text)


# The user's screen saver: each case sets SCRNSAVE.EXE and ScreenSaveActive
# (type and data; None: no such value), then runs its steps:
#   ("install" | "uninstall", PACKAGE)   msiexec /i or /x of msi, upgrade, other or failing
#   ("repair",)                          msiexec /i msi REINSTALL=ALL
#   ("refused", PACKAGE)                 msiexec /i fails and changes nothing
#   ("install-fails" | "uninstall-fails", )  the failing package's transaction
#                                        fails after the choice's step
#   ("choice-fails",)                    the install of a package whose choice step
#                                        itself fails fails, and nothing of it is left
#   ("choose", SAVER, ACTIVE)            the user chooses (OURS: the installed file; "/"
#                                        or "%" spell it with slashes or as REG_EXPAND_SZ)
#   ("stale",)                           kept values an earlier uninstall left behind
#   ("forget",)                          Corvane's key deleted
#   ("expect", SAVER, ACTIVE)            the desktop's values now
#   ("told",)                            the running system got a notice since the last step
# and must end with its last value pair, Corvane's key gone.
# Where Wine's msi differs from Windows:
# - an upgrade: Windows skips the old product's give-back (UPGRADINGPRODUCTCODE
#   is set for that removal); Wine runs it, and the action finds the new
#   product holding Corvane.scr and gives nothing back;
# - a repair: Wine cannot repair a per-user product (msiexec /fa returns
#   1605); msiexec /i with REINSTALL=ALL runs the maintenance install that a
#   repair runs on Windows (no choice step in either);
# - a downgrade is not refused by Wine when the newer version was itself an
#   upgrade (the refusal is tested on a fresh install in main());
# - a failed removal: Windows rolls all of it back; Wine puts back the files
#   and runs the rollback actions (the choice comes back) but leaves the
#   product unregistered, so the next msiexec /x runs as on a product not
#   installed (Installed unset): the first install's step must not run there;
# - a failed install: Wine rolls back all of it even when the failing action
#   runs after InstallFinalize, where Windows has committed the product and
#   leaves it installed. So the choice's failing step rolls the install back
#   here also when it is scheduled too late; package_contents checks that it
#   runs before InstallFinalize, this test that its failure fails the install.
CHOICE_CASES = [
    ("no saver before", (None, None),
     [("install", "msi"), ("told",), ("expect", OURS, sz("1")), ("uninstall", "msi"), ("told",)], (None, None)),
    ("another saver before", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("told",), ("uninstall", "msi"), ("told",)], (sz(OTHER_SAVER), sz("0"))),
    ("another saver chosen after install", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("choose", sz(CHOSEN_SAVER), sz("1")), ("uninstall", "msi")], (sz(CHOSEN_SAVER), sz("1"))),
    ("upgrade in between", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("install", "upgrade"), ("expect", OURS, sz("1")), ("uninstall", "upgrade"), ("told",)],
     (sz(OTHER_SAVER), sz("0"))),
    ("a later choice over an upgrade", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("choose", sz(CHOSEN_SAVER), sz("1")), ("install", "upgrade"),
      ("expect", sz(CHOSEN_SAVER), sz("1")), ("uninstall", "upgrade")], (sz(CHOSEN_SAVER), sz("1"))),
    ("a later choice over a re-run", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("choose", sz(CHOSEN_SAVER), sz("1")), ("install", "msi"),
      ("expect", sz(CHOSEN_SAVER), sz("1")), ("uninstall", "msi")], (sz(CHOSEN_SAVER), sz("1"))),
    ("a later choice over a repair", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("choose", sz(CHOSEN_SAVER), sz("1")), ("repair",),
      ("expect", sz(CHOSEN_SAVER), sz("1")), ("uninstall", "msi")], (sz(CHOSEN_SAVER), sz("1"))),
    ("stale kept values before the install", (OTHER_SAVER, sz("0")),
     [("stale",), ("install", "msi"), ("uninstall", "msi")], (sz(OTHER_SAVER), sz("0"))),
    ("Corvane named with forward slashes", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("choose", "/", sz("1")), ("uninstall", "msi"), ("told",)], (sz(OTHER_SAVER), sz("0"))),
    ("Corvane named as REG_EXPAND_SZ", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("choose", "%", sz("1")), ("uninstall", "msi"), ("told",)], (sz(OTHER_SAVER), sz("0"))),
    ("nothing kept: Corvane's key deleted", (OTHER_SAVER, sz("0")),
     [("install", "msi"), ("forget",), ("uninstall", "msi")], (None, sz("1"))),
    ("Corvane chosen by hand before", ("/", sz("1")),
     [("install", "msi"), ("uninstall", "msi")], (None, sz("1"))),
    ("kept REG_DWORD 0 and REG_EXPAND_SZ", (("REG_EXPAND_SZ", r"%SystemRoot%\system32\other.scr"), ("REG_DWORD", "0x0")),
     [("install", "msi"), ("uninstall", "msi"), ("told",)],
     (("REG_EXPAND_SZ", r"%SystemRoot%\system32\other.scr"), ("REG_DWORD", "0x0"))),
    ("the removal fails after the give-back", (OTHER_SAVER, sz("0")),
     [("install", "failing"), ("uninstall-fails",), ("expect", OURS, sz("1")), ("uninstall", "failing")],
     (sz(OTHER_SAVER), sz("0"))),
    ("the install fails after the choice", (OTHER_SAVER, sz("0")),
     [("stale",), ("install-fails",), ("expect", sz(OTHER_SAVER), sz("0")), ("forget",)], (sz(OTHER_SAVER), sz("0"))),
    ("the choice's own step fails", (OTHER_SAVER, sz("0")), [("choice-fails",)], (sz(OTHER_SAVER), sz("0"))),
    # On 64-bit systems only: a 32-bit one refuses the x64 package by its platform.
    ("the other package of the same version", (OTHER_SAVER, sz("0")),
     [("install", "other"), ("refused", "msi"), ("expect", OURS, sz("1")), ("uninstall", "other")],
     (sz(OTHER_SAVER), sz("0"))),
]
# Under the emulated 32-bit Wine (five times slower) only the cases where the
# 32-bit program's own Windows code decides: the registry, the file
# comparison, the products that hold the program, the rollback. The rest are
# the same rules (the native unit table) in the same package tables.
WIN32_CASES = {"another saver before", "upgrade in between", "Corvane named with forward slashes",
               "Corvane named as REG_EXPAND_SZ", "the removal fails after the give-back"}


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

    def reg_values(self, key):
        """{lower-case name: (type, data)} of a key's values as reg query shows them; {} without the key."""
        code, out = self.run(["reg", "query", key])
        values = {}
        for line in out.splitlines() if code == 0 else []:
            f = line.strip().split(None, 2)
            if len(f) >= 2 and f[1].startswith("REG_"):
                values[f[0].lower()] = (f[1], f[2] if len(f) == 3 else "")
        return values

    def set_reg_value(self, key, name, value):
        """Sets a value: a string, a (type, data) pair, or None to remove it."""
        if value is None:
            self.run(["reg", "delete", key, "/v", name, "/f"])
        else:
            kind, data = ("REG_SZ", value) if isinstance(value, str) else value
            self.run(["reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"])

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
    out = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True, check=True,
                         timeout=60).stdout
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
        """SCRNSAVE.EXE (OURS when it names the installed Corvane.scr without a
        blank) and ScreenSaveActive, each as (type, data) or None."""
        b = self.bench
        values = b.reg_values(DESKTOP)
        saver = values.get("scrnsave.exe")
        ours = os.path.join(b.install_dir, "Corvane.scr")
        path = b.unix_path(saver[1]) if saver and saver[0] == "REG_SZ" else None
        if path and os.path.exists(ours) and os.path.samefile(path, ours) and " " not in saver[1]:
            saver = OURS
        return saver, values.get("screensaveactive")

    def spelt(self, saver):
        """The installed Corvane.scr as the user may name it: "/" its long path
        with forward slashes, "%" a REG_EXPAND_SZ under %LOCALAPPDATA%."""
        long_path = "C:\\" + os.path.relpath(os.path.join(self.bench.install_dir, "Corvane.scr"),
                                               os.path.join(self.bench.prefix, "drive_c")).replace("/", "\\")
        if saver == "/":
            return sz(long_path.replace("\\", "/"))
        if saver == "%":
            return ("REG_EXPAND_SZ", r"%LOCALAPPDATA%\Programs\Corvane\Corvane.scr")
        return sz(saver) if isinstance(saver, str) else saver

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

    def failing_package(self):
        """A copy of the MSI with a deferred action that fails when
        CORVANE_TEST_FAIL is set: after the choice's step on install, after
        the give-back on removal (the action program run with a bad step)."""
        path = os.path.join(self.tmp, "failing", os.path.basename(self.a.msi))
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copy(self.a.msi, path)
            queries = []
            for action, condition, sequence in (("FailAfterChoice", "NOT Installed AND CORVANE_TEST_FAIL", 6595),
                                                ("FailAfterGiveBack", 'REMOVE~="ALL" AND CORVANE_TEST_FAIL', 3495)):
                queries += ["-q", "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES "
                                  "('%s', 1026, 'SaverChoice', 'fail x y z')" % action,
                            "-q", "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES "
                                  "('%s', '%s', %d)" % (action, condition.replace("'", "''"), sequence)]
            subprocess.run(["msibuild", path] + queries, check=True, timeout=60)
        return path

    def failing_choice_package(self):
        """A copy of the MSI whose choice step fails (the action program run
        without the program's path), as when it cannot write the choice."""
        path = os.path.join(self.tmp, "failing-choice", os.path.basename(self.a.msi))
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copy(self.a.msi, path)
            subprocess.run(["msibuild", path, "-q", "UPDATE CustomAction SET Target='first \"\" x y' "
                                                  "WHERE Action='ChooseCorvane'"], check=True, timeout=60)
        return path

    def choice_cases(self):
        """Each case's steps and end; a problem for each that differs. Prints
        the table of what each case ended with."""
        a, b = self.a, self.bench
        if self.probe:
            self.probe.one("host", 200, 150)  # a top-level window that notices reach
        packages = {"msi": a.msi, "upgrade": a.upgrade_msi, "other": a.other_arch_msi}
        rows = [("case", "after", "expected", "problems", "seconds")]
        print(" | ".join(rows[0]), flush=True)
        for name, before, steps, expected in CHOICE_CASES:
            started = time.monotonic()
            if a.winearch == "win32" and name not in WIN32_CASES:
                continue
            problems = len(self.problems)
            for value, data in zip(("SCRNSAVE.EXE", "ScreenSaveActive"), before):
                b.set_reg_value(DESKTOP, value, self.spelt(data) if data else None)
            self.notices()
            for step in steps:
                what = step[0]
                package = packages.get(step[1]) if len(step) > 1 and step[1] != "failing" else None
                if len(step) > 1 and step[1] == "failing":
                    package = self.failing_package()
                if what in ("install", "uninstall"):
                    self.notices()
                    code = b.msiexec("/i" if what == "install" else "/x", e2e.windows_path(package))
                    self.check(code == 0, "%s: msiexec %s %s: exit code %d" % (name, what, step[1], code))
                elif what == "repair":
                    self.notices()
                    code = b.msiexec("/i", e2e.windows_path(a.msi), "REINSTALL=ALL")
                    self.check(code == 0, "%s: the repair: exit code %d" % (name, code))
                elif what == "refused":
                    choice = self.saver_choice()
                    self.check(b.msiexec("/i", e2e.windows_path(package)) != 0,
                               "%s: %s installed beside the other package" % (name, step[1]))
                    self.check(self.saver_choice() == choice, "%s: the refused install changed the choice" % name)
                elif what in ("install-fails", "uninstall-fails"):
                    self.notices()
                    code = b.msiexec("/i" if what == "install-fails" else "/x", e2e.windows_path(self.failing_package()),
                                     "CORVANE_TEST_FAIL=1")
                    self.check(code != 0, "%s: the failing package's %s succeeded" % (name, what))
                elif what == "choice-fails":
                    # The step's failure fails the install, which is rolled
                    # back whole: no product registered, no file left.
                    self.notices()
                    code = b.msiexec("/i", e2e.windows_path(self.failing_choice_package()))
                    self.check(code != 0, "%s: the install succeeded" % name)
                    left = self.arp_entry(a.version) is not None
                    self.check(not left, "%s: the product is registered" % name)
                    self.check(not os.path.exists(os.path.join(b.install_dir, "Corvane.scr")),
                               "%s: Corvane.scr is left" % name)
                    if left:  # removed, so that the next cases start without it
                        b.msiexec("/x", e2e.windows_path(self.failing_choice_package()))
                elif what == "choose":
                    for value, data in zip(("SCRNSAVE.EXE", "ScreenSaveActive"), step[1:]):
                        b.set_reg_value(DESKTOP, value, self.spelt(data) if data else None)
                elif what == "stale":
                    for value, data in (("PreviousChoiceKept", "1"), ("PreviousSCRNSAVE.EXE", r"C:\stale.scr")):
                        b.set_reg_value(OUR_KEY, value, data)
                elif what == "forget":
                    b.run(["reg", "delete", OUR_KEY, "/f"])
                elif what == "expect":
                    got = self.saver_choice()
                    want = (step[1] if step[1] == OURS else self.spelt(step[1]), step[2])
                    self.check(got == want, "%s: after %r the choice is %r, expected %r" % (name, steps[:steps.index(step)][-1:], got, want))
                elif what == "told":
                    self.check(self.told(name) == "told", "%s: the running system was not told (after %r)" % (
                        name, steps[:steps.index(step)][-1:]))
            got = self.saver_choice()
            want = tuple(self.spelt(v) if v else None for v in expected)
            self.check(got == want, "%s: the choice is %r at the end, expected %r" % (name, got, want))
            self.check(not b.reg_key_exists(OUR_KEY), "%s: %s is left at the end" % (name, OUR_KEY))
            rows.append((name, got, want, len(self.problems) - problems, "%.0f" % (time.monotonic() - started)))
            print(" | ".join(str(cell) for cell in rows[-1]), flush=True)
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
    for name in ("loader", "winearch", "prefix", "msi", "upgrade-msi", "other-arch-msi", "scr", "upgrade-scr", "probe",
                 "version", "upgrade-version"):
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
