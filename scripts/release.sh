#!/usr/bin/env bash
# Makes everything a release of Corvane XE publishes, in dist/, from one
# version (project() in CMakeLists.txt): the zips and MSIs of win32 and win64,
# the Linux packages CPack makes (.deb, and .rpm where the build makes one),
# the winget and Scoop manifests, SHA256SUMS and SIGNATURES.txt.
# The same commit gives the same files, byte for byte, wherever, whenever and
# by whomever it is built: every time in them is SOURCE_DATE_EPOCH (default:
# the last commit's time). With a key in the environment (see
# scripts/sign-file.sh) Corvane.scr, the MSIs' action program and the MSIs
# are signed; without, the release is unsigned and says so.
#
# Usage: release.sh [--no-deps]   (--no-deps: do not run install-deps.sh first)
# CORVANE_RELEASE_URL: where the files will be downloaded from, with {version}
# and {file} in it; it goes into the manifests.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") bash scripts/install-deps.sh ;;
  --no-deps) ;;
  *) echo "usage: $0 [--no-deps]" >&2; exit 2 ;;
esac

# Nothing of the builder's settings reaches the files.
umask 022
export LC_ALL=C TZ=UTC
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(Corvane VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }

sign=OFF
if [ -n "${CORVANE_SIGN_PKCS12:-}" ] || [ -n "${CORVANE_SIGN_CERT:-}" ]; then
  sign=ON
fi
builds=build/release
jobs=$(nproc)
rm -rf dist
mkdir -p dist

# Only what a release ships: no tests.
for preset in win32 win64; do
  echo "== $preset"
  cmake --preset "$preset" -B "$builds/$preset" -DCORVANE_BUILD_TESTS=OFF -DCORVANE_SIGN="$sign" >/dev/null
  rm -rf "$builds/$preset/packages"
  cmake --build "$builds/$preset" -j "$jobs" --target packages
  cp "$builds/$preset"/packages/Corvane-"$version"-"$preset".zip "$builds/$preset"/packages/Corvane-"$version"-"$preset".msi dist/
done

echo "== Linux packages"
cmake --preset native -B "$builds/native" -DCORVANE_BUILD_TESTS=OFF -DCORVANE_X11=ON >/dev/null
# What the Linux packages carry: the programs (corvane-wayland where the
# build makes it) and the package's documents.
targets=(corvane corvane_deb_doc)
# (The list is read whole first: grep -q stops reading at its match, and the
# list's writer, cut off, would fail the pipeline under pipefail.)
build_targets=$(cmake --build "$builds/native" --target help)
if grep -q '^[^ ]*corvane-wayland:' <<<"$build_targets"; then
  targets+=(corvane-wayland corvane_wayland_man)
fi
cmake --build "$builds/native" -j "$jobs" --target "${targets[@]}"
rm -rf "$builds/native/cpack"
cpack --config "$builds/native/CPackConfig.cmake" -B "$builds/native/cpack" >/dev/null
if [ -f cmake/PackagingRpm.cmake ]; then
  cpack -G RPM --config "$builds/native/CPackConfig.cmake" -B "$builds/native/cpack" >/dev/null
fi
find "$builds/native/cpack" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.rpm' \) -exec cp {} dist/ \;

echo "== manifests"
/usr/bin/python3 packaging/manifests/make_manifests.py --dist dist --version "$version" \
  --url "${CORVANE_RELEASE_URL:-}"

if [ "$sign" = ON ]; then
  # The signer as the signature names it (verify fails where the machine does
  # not trust the certificate's issuer, and still shows it).
  subject=$( (osslsigncode verify -in dist/Corvane-"$version"-win64.msi 2>&1 || true) \
             | sed -n 's/^[[:space:]]*Subject: //p' | head -n 1)
  signatures="Corvane.scr (in both zips and both MSIs), the MSIs' action program corvane-saver-choice.exe
and the MSIs of Corvane XE $version are signed
(Authenticode, SHA-256) by: $subject"
else
  signatures="Corvane XE $version is UNSIGNED: no file of this release carries a signature.
Check the files against SHA256SUMS, or rebuild the release and compare (see the README)."
fi
printf '%s\n' "$signatures" > dist/SIGNATURES.txt
# The list is written beside dist/, then moved in: it names every file of the
# release but itself (sha256sum -c SHA256SUMS in dist/ checks them all).
sums=$(mktemp "$PWD/build/SHA256SUMS.XXXXXX")
(cd dist && find . -type f | sed 's|^\./||' | sort | xargs -d '\n' sha256sum --) > "$sums"
chmod 644 "$sums"
mv "$sums" dist/SHA256SUMS
echo "== dist/"
(cd dist && find . -type f | sort | xargs -d '\n' ls -l)
echo "$signatures"
