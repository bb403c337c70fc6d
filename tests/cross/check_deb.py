#!/usr/bin/env python3
# The .deb of a cross build, read with dpkg-deb (not installed): its
# architecture, Depends naming that architecture's library packages (never a
# -cross one of this machine), programs for that processor and stripped, and
# the same files as the x86 build's package. Standard library, dpkg-deb, file.
"""usage: check_deb.py PACKAGE_DIR ARCHITECTURE WAYLAND [X86_DEB]

WAYLAND is 1 when the build made corvane-wayland; X86_DEB, when given, is
the x86 build's package, whose file list this one must have.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

# What `file` says of a program of each architecture.
MACHINE = {"arm64": "ARM aarch64", "amd64": "x86-64"}
PROGRAMS = ["./usr/libexec/xscreensaver/corvane"]
WAYLAND_PROGRAMS = ["./usr/bin/corvane-wayland"]
FILES = [
    "./usr/libexec/xscreensaver/corvane",
    "./usr/share/applications/screensavers/corvane.desktop",
    "./usr/share/doc/corvane/changelog.gz",
    "./usr/share/doc/corvane/copyright",
    "./usr/share/xscreensaver/config/corvane.xml",
]
WAYLAND_FILES = ["./usr/bin/corvane-wayland", "./usr/share/man/man1/corvane-wayland.1.gz"]
# The libraries the programs link, by package.
DEPENDS = {"libc6", "libgcc-s1", "libstdc++6", "libx11-6", "libxext6"}
WAYLAND_DEPENDS = {"libdecor-0-0", "libsystemd0", "libwayland-client0", "libxkbcommon0"}


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb"] + list(args), capture_output=True, text=True, timeout=60, check=True).stdout


def files_of(deb):
    """The regular files of a package (paths as dpkg-deb -c lists them)."""
    return sorted(line.split()[-1] for line in dpkg_deb("-c", deb).splitlines() if line.startswith("-"))


def depends_of(deb):
    """{package name: the whole clause} of the Depends field."""
    field = dpkg_deb("-f", deb, "Depends").strip()
    clauses = [c.strip() for c in field.split(",") if c.strip()]
    return {re.match(r"[a-z0-9.+-]+", c).group(0): c for c in clauses}


def check(deb, arch, wayland, reference):
    problems = []
    if dpkg_deb("-f", deb, "Architecture").strip() != arch:
        problems.append("Architecture is %r, not %s" % (dpkg_deb("-f", deb, "Architecture").strip(), arch))
    depends = depends_of(deb)
    expected = DEPENDS | (WAYLAND_DEPENDS if wayland else set())
    if set(depends) != expected:
        problems.append("Depends names %s, expected %s" % (sorted(depends), sorted(expected)))
    cross = [c for name, c in depends.items() if name.endswith("-cross")]
    if cross:
        problems.append("Depends on this machine's cross libraries: %s" % cross)
    files = files_of(deb)
    expected_files = sorted(FILES + (WAYLAND_FILES if wayland else []))
    if files != expected_files:
        problems.append("files %s, expected %s" % (files, expected_files))
    if reference and files != files_of(reference):
        problems.append("files %s, the x86 package's %s" % (files, files_of(reference)))
    with tempfile.TemporaryDirectory(prefix="corvane-deb-") as root:
        dpkg_deb("-x", deb, root)
        for program in PROGRAMS + (WAYLAND_PROGRAMS if wayland else []):
            path = os.path.join(root, program)
            if not os.access(path, os.X_OK):
                problems.append("%s is not executable" % program)
                continue
            said = subprocess.run(["file", "-b", path], capture_output=True, text=True, timeout=60).stdout
            if MACHINE[arch] not in said or ", stripped" not in said:
                problems.append("%s: %s (expected a stripped %s program)" % (program, said.strip(), MACHINE[arch]))
    return problems


def main():
    package_dir, arch, wayland = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
    reference = sys.argv[4] if len(sys.argv) > 4 else None
    debs = glob.glob(os.path.join(package_dir, "corvane_*_%s.deb" % arch))
    if len(debs) != 1:
        print("expected one corvane_*_%s.deb in %s, found %s" % (arch, package_dir, os.listdir(package_dir)))
        return 1
    print(dpkg_deb("-I", debs[0]))
    problems = check(debs[0], arch, wayland, reference)
    for problem in problems:
        print("FAIL " + problem)
    print("%s: %s" % (os.path.basename(debs[0]), "%d problems" % len(problems) if problems else "as expected"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
