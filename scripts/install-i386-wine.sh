#!/usr/bin/env bash
# Makes the 32-bit Windows build runnable on this 64-bit-only machine: 32-bit Wine
# (wine32:i386, apt), qemu-user 10 from Debian's bookworm-backports (fetched with
# apt-get download into the build tree and unpacked there, not installed: the
# suite's qemu-i386 keeps thread-local segments per thread, Debian 12's does not)
# and the loader folder through which every 32-bit Wine process starts under it.
# Called by install-deps.sh; does nothing when all is there. Uses no project code.
#
# Result, under build/i386-wine of the source tree (CORVANE_I386_WINE_DIR):
#   qemu-i386            the emulator
#   lib/wine/wine        the loader to run programs with (a script: qemu-i386 -0 itself wine.elf)
#   lib/wine/wine.elf    a copy of the system's 32-bit Wine loader
#   lib/wine/wineserver  the system's 64-bit wineserver
#   lib/i386-linux-gnu/wine, share/wine   the system's Wine libraries and data
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=${CORVANE_I386_WINE_DIR:-$root/build/i386-wine}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# 32-bit Wine from the machine's own suites, with the 32-bit Xinerama library
# (without it 32-bit Wine sees one monitor as large as the whole X screen).
i386_packages=(wine32:i386 libxinerama1:i386)
missing=()
for package in "${i386_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

qemu_ok() {
  [ -x "$dest/qemu-i386" ] && "$dest/qemu-i386" --version 2>/dev/null | grep -Eq 'version (1[0-9]|[2-9][0-9])\.'
}

if ! qemu_ok; then
  # A private apt state that adds bookworm-backports on the mirror the machine
  # already uses; apt checks the suite's signature and the package's hash.
  mirror=$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null \
             | grep -v security | head -n 1 | tr -d ' ' || true)
  mirror=${mirror:-http://deb.debian.org/debian}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/deb"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${mirror%/} bookworm-backports main" \
    > "$work/sources.list"
  apt_private=(-o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=- -o Dir::State::Lists="$work/lists"
               -o Dir::Cache="$work/cache" -o APT::Architectures::=amd64 -o APT::Sandbox::User=root -qq)
  echo "Fetching qemu-user from bookworm-backports ($mirror)"
  apt-get "${apt_private[@]}" update
  (cd "$work/deb" && apt-get "${apt_private[@]}" download qemu-user/bookworm-backports)
  dpkg -x "$work"/deb/qemu-user_*.deb "$work/unpacked"
  mkdir -p "$dest"
  install -m 755 "$work/unpacked/usr/bin/qemu-i386" "$dest/qemu-i386"
  qemu_ok || { echo "the fetched qemu-i386 is not version 10 or later"; exit 1; }
fi

# The loader folder. Wine starts each new process by running the loader named
# in its own argv[0] again, and finds wineserver and its libraries beside the
# loader's real file: so argv[0] is this script, and the real file a copy here.
mkdir -p "$dest/lib/wine" "$dest/lib/i386-linux-gnu" "$dest/share"
if ! cmp -s /usr/lib/wine/wine "$dest/lib/wine/wine.elf"; then
  install -m 755 /usr/lib/wine/wine "$dest/lib/wine/wine.elf"
fi
ln -sfn /usr/lib/wine/wineserver64 "$dest/lib/wine/wineserver"
ln -sfn /usr/lib/i386-linux-gnu/wine "$dest/lib/i386-linux-gnu/wine"
ln -sfn /usr/share/wine "$dest/share/wine"
cat > "$dest/lib/wine/wine.new" <<'EOF'
#!/bin/sh
# 32-bit Wine's loader under qemu-user (made by scripts/install-i386-wine.sh).
# CORVANE_EMULATOR tells the tests that the processor is emulated.
here=$(dirname "$0")
exec "$here/../../qemu-i386" -E CORVANE_EMULATOR=qemu-i386 -0 "$0" "$here/wine.elf" "$@"
EOF
chmod 755 "$dest/lib/wine/wine.new"
mv -f "$dest/lib/wine/wine.new" "$dest/lib/wine/wine"
