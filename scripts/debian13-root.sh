#!/usr/bin/env bash
# A Debian 13 (trixie) root to test on today's desks: made with debootstrap,
# packages added, commands run inside with the project folder at its own path.
# Needs root, debootstrap and the network; touches nothing outside ROOT but its mounts.
#
#   debian13-root.sh make ROOT [PACKAGE...]  makes ROOT once (again if a try was cut
#                                            short), then installs what is missing
#   debian13-root.sh run ROOT COMMAND...     runs COMMAND inside, as root, in a clean
#                                            environment, this project bound at its path
#   debian13-root.sh umount ROOT             unmounts whatever is mounted under ROOT
#
# Every mount is made by the call that needs it and undone when it ends, on
# failure too; make and run may be repeated, and wait for one another (a lock
# beside ROOT): one call's unmounting never pulls the floor from another.
set -euo pipefail

MIRROR=${CORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
SECURITY=${CORVANE_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
project=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: $0 make ROOT [PACKAGE...] | run ROOT COMMAND... | umount ROOT" >&2
  exit 2
}

# Everything mounted at or under the root, deepest first.
mounts_under() {
  local root=$1
  awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

unmount_all() {
  local root=$1 target
  while read -r target; do
    [ -n "$target" ] || continue
    umount "$target" 2>/dev/null || umount -l "$target"
  done < <(mounts_under "$root")
}

# A bind that receives the host's mounts but sends none back (a tmpfs on its
# /dev/shm must not land on the host's).
bind_private() {
  local from=$1 to=$2
  mkdir -p "$to"
  mount --bind "$from" "$to"
  mount --make-rslave "$to"
}

mount_all() {
  local root=$1
  mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
  mountpoint -q "$root/sys" || { mount -t sysfs sysfs "$root/sys" && mount --make-rslave "$root/sys"; }
  mountpoint -q "$root/dev" || bind_private /dev "$root/dev"
  mountpoint -q "$root/dev/pts" || bind_private /dev/pts "$root/dev/pts"
  mountpoint -q "$root/dev/shm" || mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  mountpoint -q "$root/run" || mount -t tmpfs -o mode=755,nosuid,nodev run "$root/run"
  mkdir -p "$root$project"
  mountpoint -q "$root$project" || bind_private "$project" "$root$project"
}

in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

bootstrap() {
  local root=$1
  [ -f "$root/.corvane-bootstrapped" ] && return 0
  # A try cut short leaves a root that cannot be trusted: start again.
  if [ -e "$root" ]; then
    unmount_all "$root"
    # Binds are on the same file system: never remove through one left mounted.
    if [ -n "$(mounts_under "$root")" ]; then
      echo "debian13-root: still mounted under $root: $(mounts_under "$root" | tr '\n' ' ')" >&2
      exit 1
    fi
    rm -rf --one-file-system "$root"
  fi
  mkdir -p "$(dirname "$root")"
  debootstrap --variant=minbase trixie "$root" "$MIRROR"
  cat >"$root/etc/apt/sources.list" <<EOF
deb $MIRROR trixie main
deb $MIRROR trixie-updates main
deb $SECURITY trixie-security main
EOF
  # Packages installed here start no services.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  touch "$root/.corvane-bootstrapped"
}

make_root() {
  local root=$1
  shift
  bootstrap "$root"
  trap 'unmount_all "$root"' EXIT
  mount_all "$root"
  local missing=() p
  for p in "$@"; do
    in_root "$root" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "debian13-root: installing ${missing[*]}"
    in_root "$root" apt-get update -qq
    in_root "$root" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    in_root "$root" apt-get clean
  fi
  unmount_all "$root"
  trap - EXIT
}

run_in_root() {
  local root=$1
  shift
  [ -f "$root/.corvane-bootstrapped" ] || { echo "debian13-root: $root is not made yet (run: $0 make $root)" >&2; exit 1; }
  trap 'unmount_all "$root"' EXIT
  mount_all "$root"
  local code=0
  in_root "$root" "$@" || code=$?
  unmount_all "$root"
  trap - EXIT
  return "$code"
}

# A signal ends the call through its EXIT trap, which unmounts.
trap 'exit 143' TERM INT HUP
[ $# -ge 2 ] || usage
[ "$(id -u)" -eq 0 ] || { echo "debian13-root: needs root (debootstrap, chroot, mount)" >&2; exit 1; }
action=$1
root=$(realpath -m "$2")
shift 2
case "$root" in
  / | "") echo "debian13-root: refusing the root folder /" >&2; exit 1 ;;
esac
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
case "$action" in
  make) make_root "$root" "$@" ;;
  run) [ $# -ge 1 ] || usage; run_in_root "$root" "$@" ;;
  umount) unmount_all "$root" ;;
  *) usage ;;
esac
