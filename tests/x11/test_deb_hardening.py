# The programs in the .deb carry Debian's hardening, as Debian's own checker
# sees it: lintian's hardening tags (immediate binding, fortified functions,
# RELRO, position independence) are reported for none of them, whatever their
# severity. lintian and dpkg-deb only; Python 3 standard library.
# Usage: test_deb_hardening.py PACKAGE_DIR WAYLAND(0|1)
import glob
import os
import subprocess
import sys

TAGS = ["hardening-no-bindnow", "hardening-no-fortify-functions", "hardening-no-relro", "hardening-no-pie"]
PROGRAMS = {"usr/libexec/xscreensaver/corvane": True, "usr/bin/corvane-wayland": False}


def main():
    folder, wayland = sys.argv[1], sys.argv[2] == "1"
    debs = sorted(glob.glob(os.path.join(folder, "corvane_*.deb")))
    if len(debs) != 1:
        print("FAIL expected one corvane .deb in %s, found %s" % (folder, debs))
        return 1
    deb = debs[0]
    problems = []
    # The checker finds nothing in a package without the programs: they must be there.
    listing = subprocess.run(["dpkg-deb", "--contents", deb], capture_output=True, text=True, check=True,
                             timeout=60).stdout
    files = {line.split()[-1].lstrip("./") for line in listing.splitlines() if line.strip()}
    for program, always in PROGRAMS.items():
        if (always or wayland) and program not in files:
            problems.append("%s is not in %s" % (program, os.path.basename(deb)))
    p = subprocess.run(["lintian", "--tags", ",".join(TAGS), "--display-info", "--fail-on", "error,warning,info",
                        deb], capture_output=True, text=True, timeout=300)
    tagged = [line for line in p.stdout.splitlines() if any(tag in line for tag in TAGS)]
    problems += tagged
    if p.returncode != 0 and not tagged:
        problems.append("lintian ended with %d: %s" % (p.returncode, (p.stderr or p.stdout).strip()[:300]))
    for problem in problems:
        print("FAIL " + problem)
    print("%s: %s" % (os.path.basename(deb), "hardened" if not problems else "%d problems" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
