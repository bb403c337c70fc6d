# What the release packages of a Windows build hold: the zip (Corvane.scr as
# built, README.txt and THIRD-PARTY-NOTICES.txt with Windows line ends, under
# a folder named like the zip), the version resource of every program, and
# the MSI's summary and tables (per-user, files, registry values, removal on
# uninstall, upgrade) and the files inside it (msiinfo, msiextract).
# Python 3 standard library and msitools only.
import argparse
import os
import subprocess
import sys
import tempfile
import zipfile

import pe_version

problems = []


def check(ok, text):
    if not ok:
        problems.append(text)
    return ok


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_program(path, version, machine):
    name = os.path.basename(path)
    try:
        got_machine, info = pe_version.version_info(path)
    except pe_version.PEError as e:
        return check(False, "%s: %s" % (name, e))
    numbers = tuple(int(v) for v in version.split(".")) + (0,)
    expected = {"FixedFileVersion": numbers, "FixedProductVersion": numbers, "FileVersion": version,
                "ProductVersion": version, "OriginalFilename": name, "CompanyName": "Corvane",
                "ProductName": "Corvane XE"}
    for key, value in expected.items():
        check(info.get(key) == value, "%s: version resource %s is %r, expected %r" % (name, key, info.get(key), value))
    check(got_machine == machine, "%s: machine %s, expected %s" % (name, got_machine, machine))


def check_text(name, data, version, must):
    text = data.decode("utf-8")
    check(b"\n" not in data.replace(b"\r\n", b""), "%s: a line end without carriage return" % name)
    for phrase in must:
        check(phrase in text, "%s does not mention %r" % (name, phrase))
    check(all(ord(c) < 128 for c in text), "%s holds characters outside ASCII" % name)


def check_zip(path, scr, version, arch_name, msi_name):
    """Checks the zip; the notices it holds."""
    top = os.path.basename(path)[:-len(".zip")]
    with zipfile.ZipFile(path) as z:
        names = sorted(i.filename for i in z.infolist() if not i.is_dir())
        expected = sorted(top + "/" + n for n in ("Corvane.scr", "README.txt", "THIRD-PARTY-NOTICES.txt"))
        if not check(names == expected, "%s holds %r, expected %r" % (path, names, expected)):
            return None
        check(z.read(top + "/Corvane.scr") == read(scr), "the zip's Corvane.scr is not the build's")
        check_text("README.txt", z.read(top + "/README.txt"), version,
                   ["Corvane XE %s (%s" % (version, arch_name), msi_name, "Right-click Corvane.scr and choose Install",
                    "%LOCALAPPDATA%\\Programs\\Corvane", "Corvane.ini", "write", "Uninstall", "msiexec /i", "msiexec /x"])
        check_text("THIRD-PARTY-NOTICES.txt", z.read(top + "/THIRD-PARTY-NOTICES.txt"), version,
                   ["mingw-w64 project", "Lucent Technologies", "David M. Gay", "Keith Marshall", "winpthreads",
                    "Lockless Inc.", "GCC RUNTIME LIBRARY EXCEPTION", "Version 3.1"])
        return z.read(top + "/THIRD-PARTY-NOTICES.txt")


def table(msi, name):
    """The rows of an MSI table as lists of fields (msiinfo export, without its three header lines)."""
    out = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True, check=True,
                         timeout=60).stdout
    return [line.split("\t") for line in out.splitlines()[3:]]


def check_msi(msi, scr, version, arch, notices, saver_choice):
    suminfo = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True, check=True,
                         timeout=60).stdout
    fields = dict(line.split(": ", 1) for line in suminfo.splitlines() if ": " in line)
    template = {"x64": "x64;1033", "x86": "Intel;1033"}[arch]
    check(fields.get("Template") == template, "MSI platform %r, expected %r" % (fields.get("Template"), template))
    word_count = int(fields.get("Source", "0").split()[0])
    check(word_count & 8, "the MSI asks for elevated rights (word count %d)" % word_count)
    check(word_count & 2, "the MSI's files are not compressed (word count %d)" % word_count)

    props = {r[0]: r[1] for r in table(msi, "Property")}
    for key, value in (("ProductName", "Corvane XE"), ("ProductVersion", version), ("Manufacturer", "Corvane")):
        check(props.get(key) == value, "MSI property %s is %r, expected %r" % (key, props.get(key), value))
    check("ALLUSERS" not in props, "the MSI sets ALLUSERS=%r: not a per-user install" % props.get("ALLUSERS"))

    dirs = {r[0]: (r[1], r[2]) for r in table(msi, "Directory")}
    check(dirs.get("INSTALLDIR") == ("ProgramsFolder", "Corvane") and dirs.get("ProgramsFolder") == (
        "LocalAppDataFolder", "Programs") and dirs.get("LocalAppDataFolder", ("",))[0] == "TARGETDIR",
        "install folder is not %%LOCALAPPDATA%%\\Programs\\Corvane: %r" % dirs)
    components = {r[0]: r for r in table(msi, "Component")}
    files = table(msi, "File")
    check(sorted(f[2] for f in files) == ["Corvane.scr", "THIRD-PARTY-NOTICES.txt"]
          and all(components.get(f[1], [""] * 4)[2] == "INSTALLDIR" for f in files), "MSI files %r" % files)
    if arch == "x64":
        check(all(int(c[3]) & 256 for c in components.values()), "64-bit MSI with 32-bit components %r" % components)

    registry = sorted((r[1], r[2], r[3], r[4]) for r in table(msi, "Registry"))
    # The user's screen saver is set by the installer's action, not by this table.
    expected = sorted([("1", "Software\\Corvane\\Corvane XE", "InstallDir", "[INSTALLDIR]"),
                       ("1", "Software\\Corvane\\Corvane XE", "ProgramsFolder", "[ProgramsFolder]")])
    check(registry == expected, "MSI registry values %r, expected %r" % (registry, expected))
    removal = sorted((r[2], r[3], r[4]) for r in table(msi, "RemoveFile"))
    check(removal == sorted([("Corvane.ini", "INSTALLDIR", "2"), ("", "INSTALLDIR", "2"), ("", "ProgramsFolder", "2")]),
          "MSI removal on uninstall %r" % removal)

    upgrades = table(msi, "Upgrade")
    check(any(r[0] == props.get("UpgradeCode") and r[2] == version and r[6] == "WIX_UPGRADE_DETECTED" for r in upgrades)
          and any(r[1] == version and r[6] == "WIX_DOWNGRADE_DETECTED" for r in upgrades),
          "MSI upgrade rows %r" % upgrades)
    sequence = {r[0]: int(r[2]) for r in table(msi, "InstallExecuteSequence")}
    check(sequence.get("RemoveExistingProducts", 0) > sequence.get("InstallFinalize", 1 << 30),
          "an older version is removed before the new one is in place: %r" % sequence)

    # The screen-saver choice: deferred steps of the build's
    # corvane-saver-choice inside the transaction, each after its rollback
    # action and before the commit: the first install's choice once the files
    # and values are in place (its failure fails the install), the give-back
    # on a removal that is no upgrade's while Corvane.scr is still there (its
    # failure does not block the removal).
    actions = {r[0]: r[1:4] for r in table(msi, "CustomAction")}
    conditions = {r[0]: r[1] for r in table(msi, "InstallExecuteSequence")}
    first, give_back = "NOT Installed AND NOT REMOVE AND NOT WIX_UPGRADE_DETECTED", 'REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE'
    component = components.get("Saver", ["", ""])[1].strip("{}")
    arguments = '"[INSTALLDIR]Corvane.scr" [ProductCode] [\\{]%s[\\}]' % component
    expected_actions = {  # name: type, step, condition, (after, before)
        "UndoGiveBackChoice": ("1346", "rollback", give_back, ("InstallInitialize", "GiveBackChoice")),
        "GiveBackChoice": ("1090", "give-back", give_back, ("UndoGiveBackChoice", "RemoveFiles")),
        "UndoChooseCorvane": ("1346", "rollback", first, ("WriteRegistryValues", "ChooseCorvane")),
        "ChooseCorvane": ("1026", "first", first, ("InstallFiles", "ForgetChoiceUndo")),
        "ForgetChoiceUndo": ("1602", "commit", "(%s) OR (%s)" % (first, give_back), ("ChooseCorvane", "InstallFinalize")),
    }
    for name, (kind, step, condition, (after, before)) in expected_actions.items():
        check(actions.get(name) == [kind, "SaverChoice", "%s %s" % (step, arguments)]
              and conditions.get(name) == condition
              and sequence.get(after, 1 << 30) < sequence.get(name, -1) < sequence.get(before, -1),
              "MSI action %s: %r, condition %r, sequence %r" % (name, actions.get(name), conditions.get(name),
                                                               sequence.get(name)))
    # The same version from the other package (x86 or x64) is found and refused.
    check(any(r[0] == props.get("UpgradeCode") and r[1] == version and r[2] == version and r[4] == "770"
              and r[6] == "CORVANE_OTHER_BUILD" for r in upgrades), "MSI upgrade rows %r" % upgrades)
    launch = {r[0] for r in table(msi, "LaunchCondition")}
    check("Installed OR NOT CORVANE_OTHER_BUILD" in launch and "CORVANE_OTHER_BUILD" in
          props.get("SecureCustomProperties", "").split(";"), "MSI launch conditions %r" % launch)
    stream = subprocess.run(["msiinfo", "extract", msi, "Binary.SaverChoice"], capture_output=True, check=True,
                            timeout=60).stdout
    check(stream == read(saver_choice), "the MSI's SaverChoice is not the build's %s" % saver_choice)

    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["msiextract", "-C", out, msi], check=True, stdout=subprocess.DEVNULL, timeout=120)
        found = {f: os.path.join(top, f) for top, _, names in os.walk(out) for f in names}
        check(sorted(found) == ["Corvane.scr", "THIRD-PARTY-NOTICES.txt"]
              and read(found["Corvane.scr"]) == read(scr) and read(found["THIRD-PARTY-NOTICES.txt"]) == notices,
              "msiextract gives %r, expected the build's Corvane.scr and the zip's notices" % sorted(found))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--zip", required=True)
    p.add_argument("--msi", required=True)
    p.add_argument("--scr", required=True)
    p.add_argument("--version", required=True)
    p.add_argument("--arch", required=True, choices=("x86", "x64"))
    p.add_argument("--saver-choice", required=True)
    p.add_argument("--programs", nargs="+", required=True)
    a = p.parse_args()
    arch_name = {"x86": "win32", "x64": "win64"}[a.arch]
    stem = "Corvane-%s-%s" % (a.version, arch_name)
    check(os.path.basename(a.zip) == stem + ".zip" and os.path.basename(a.msi) == stem + ".msi",
          "package names %s, %s" % (a.zip, a.msi))
    for program in a.programs:
        check_program(program, a.version, a.arch)
    notices = check_zip(a.zip, a.scr, a.version, arch_name, stem + ".msi")
    check_msi(a.msi, a.scr, a.version, a.arch, notices, a.saver_choice)
    for path in (a.zip, a.msi):
        print("%s: %d bytes" % (os.path.basename(path), os.path.getsize(path)))
    for p_ in problems:
        print("FAIL", p_)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
