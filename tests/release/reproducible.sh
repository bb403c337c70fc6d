#!/usr/bin/env bash
# Builds the release of the checked-out commit twice, in two fresh clones in
# different folders, the second at a later time as another user with another
# language, locale and time zone, and compares every file of the two dist/
# folders (scripts/compare-release.py says where any two differ). Lists the
# files with their sizes and hashes, and checks them as a user does, with
# `sha256sum -c SHA256SUMS` in dist/ and no flags. Leaves the first clone in WORK/first for
# the signing test. Uses scripts/release.sh only.
# Usage: reproducible.sh WORK   (WORK: an empty or absent folder)
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 WORK" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
rev=$(git -C "$root" rev-parse HEAD)
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible.sh: the tree has uncommitted changes; the release is built from HEAD ($rev)"
fi
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

clone() {
  git clone -q --shared --no-checkout "$root" "$1"
  git -C "$1" checkout -q --detach "$rev"
}

start=$SECONDS
clone "$work/first"
(cd "$work/first" && bash scripts/release.sh --no-deps >"$work/first.log" 2>&1) \
  || { tail -n 40 "$work/first.log"; echo "the first release build failed"; exit 1; }
echo "first release build: $((SECONDS - start)) s"

sleep 2  # a later time, whole seconds apart
start=$SECONDS
mkdir -p "$work/other-home"
clone "$work/second/somewhere/else"
(cd "$work/second/somewhere/else" && env USER=rebuilder LOGNAME=rebuilder HOME="$work/other-home" \
   LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 TZ=Pacific/Kiritimati \
   bash -c 'umask 077 && bash scripts/release.sh --no-deps' >"$work/second.log" 2>&1) \
  || { tail -n 40 "$work/second.log"; echo "the second release build failed"; exit 1; }
echo "second release build: $((SECONDS - start)) s"

a="$work/first/dist" b="$work/second/somewhere/else/dist"
(cd "$a" && find . -type f | sort | sed 's|^\./||' | while read -r f; do
   printf '%10d  %s  %s\n' "$(stat -c %s "$f")" "$(sha256sum "$f" | cut -c1-64)" "$f"
 done)
# The user's own check: every listed file there, every file listed.
if ! (cd "$a" && sha256sum -c SHA256SUMS); then
  echo "sha256sum -c SHA256SUMS fails in the release's dist/"
  exit 1
fi
listed=$(wc -l <"$a/SHA256SUMS")
present=$(cd "$a" && find . -type f ! -name SHA256SUMS | wc -l)
[ "$listed" -eq "$present" ] || { echo "SHA256SUMS lists $listed files, dist/ holds $present besides it"; exit 1; }
if /usr/bin/python3 "$root/scripts/compare-release.py" "$a" "$b"; then
  echo "reproducible: every file of the two releases is the same"
else
  echo "NOT reproducible: the two release builds differ (above)"
  exit 1
fi
