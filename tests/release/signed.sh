#!/usr/bin/env bash
# Signs a release with a throwaway certificate made here and checks it:
# osslsigncode verifies Corvane.scr in both zips, the action program inside
# both MSIs (which Windows Installer runs from a temporary folder) and both
# MSIs, and fails on a copy of each with one byte changed; apart from the signatures the signed
# release is the unsigned one (scripts/compare-release.py --ignore-signatures);
# the signed win64 MSI installs under Wine and the signed Corvane.scr runs from
# there (tests/package/test_msi_install.py, in the X display of a Wine session).
# Usage: signed.sh WORK WIN64_BUILD
#   WORK: reproducible.sh's folder (WORK/first is a clone with its unsigned release)
#   WIN64_BUILD: a built win64 test build (its upgrade and other-package MSIs and corvane-probe)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 WORK WIN64_BUILD" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(cd "$1" && pwd)
win64=$(cd "$2" && pwd)
clone="$work/first"
keys="$work/keys"
rm -rf "$keys" "$work/unsigned" "$work/check"
mkdir -m 700 "$keys"
mkdir -p "$work/check"
mv "$clone/dist" "$work/unsigned"
# The signing code of the tree's own commit (the same one in a test run),
# with the time of the unsigned build.
epoch=$(git -C "$clone" log -1 --format=%ct)
git -C "$clone" checkout -q --detach "$(git -C "$root" rev-parse HEAD)"

# A self-signed code-signing certificate, its key in a PKCS#12 file with a
# password that only the environment carries.
export CORVANE_SIGN_PASSWORD
CORVANE_SIGN_PASSWORD=$(head -c 18 /dev/urandom | base64)
openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -nodes -subj "/CN=Corvane XE test signing" \
  -addext extendedKeyUsage=codeSigning -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null
openssl pkcs12 -export -in "$keys/cert.pem" -inkey "$keys/key.pem" -out "$keys/key.p12" \
  -passout env:CORVANE_SIGN_PASSWORD
rm -f "$keys/key.pem"

start=$SECONDS
(cd "$clone" && SOURCE_DATE_EPOCH=$epoch CORVANE_SIGN_PKCS12="$keys/key.p12" bash scripts/release.sh --no-deps >"$work/signed.log" 2>&1) \
  || { tail -n 40 "$work/signed.log"; echo "the signed release build failed"; exit 1; }
echo "signed release build (after the unsigned one): $((SECONDS - start)) s"
signed="$clone/dist"
problems=0
fail() { echo "FAILED: $*"; problems=$((problems + 1)); }
if grep -qF "$CORVANE_SIGN_PASSWORD" "$work/signed.log" || grep -rqF "$CORVANE_SIGN_PASSWORD" "$clone/build/release" "$signed"; then
  fail "the password appears in the log, the build tree or the release"
fi
grep -q "are signed" "$signed/SIGNATURES.txt" || fail "SIGNATURES.txt does not say the release is signed"
grep -q "UNSIGNED" "$work/unsigned/SIGNATURES.txt" || fail "the unsigned release does not say it is unsigned"

# Every signed file: verified, and a changed byte in its middle caught.
version=$(sed -n 's/^project(Corvane VERSION \([0-9][0-9.]*\).*/\1/p' "$clone/CMakeLists.txt")
files=()
for arch in win32 win64; do
  /usr/bin/python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
    "$signed/Corvane-$version-$arch.zip" "Corvane-$version-$arch/Corvane.scr" > "$work/check/Corvane-$arch.scr"
  msiinfo extract "$signed/Corvane-$version-$arch.msi" Binary.SaverChoice > "$work/check/saver-choice-$arch.exe"
  files+=("$work/check/Corvane-$arch.scr" "$work/check/saver-choice-$arch.exe" "$signed/Corvane-$version-$arch.msi")
done
for f in "${files[@]}"; do
  if ! osslsigncode verify -CAfile "$keys/cert.pem" -in "$f" >"$work/check/verify.log" 2>&1; then
    cat "$work/check/verify.log"
    fail "osslsigncode verify: $f"
  fi
  /usr/bin/python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[len(d) // 2] ^= 0x20
open(sys.argv[2], "wb").write(d)' "$f" "$work/check/changed"
  if osslsigncode verify -CAfile "$keys/cert.pem" -in "$work/check/changed" >/dev/null 2>&1; then
    fail "a copy of $f with one byte changed still verifies"
  fi
done
echo "verified: ${#files[@]} signed files; each fails with one byte changed"

# Windows Installer takes two packages with one package code for the same
# package: the signed MSI, whose cabinet holds the signed program, has its own.
for arch in win32 win64; do
  codes=$(for d in "$work/unsigned" "$signed"; do
            msiinfo suminfo "$d/Corvane-$version-$arch.msi" | sed -n 's/^Revision number (UUID): //p'
          done | sort -u | wc -l)
  [ "$codes" -eq 2 ] || fail "the signed and unsigned $arch MSIs share their package code"
done

# The content apart from the signatures is the unsigned release's.
/usr/bin/python3 "$root/scripts/compare-release.py" --ignore-signatures "$work/unsigned" "$signed" \
  || fail "the signed release differs from the unsigned one apart from its signatures"

# The signed MSI installs, and the signed program runs from where it put it.
/usr/bin/python3 "$root/tests/package/test_msi_install.py" --loader /usr/lib/wine/wine64 --winearch win64 \
  --prefix "$work/check/wineprefix" --msi "$signed/Corvane-$version-win64.msi" \
  --scr "$work/check/Corvane-win64.scr" --probe "$win64/tools/corvane-probe/corvane-probe.exe" \
  --upgrade-msi "$(ls "$win64"/tests/package/upgrade/Corvane-*-win64.msi)" \
  --other-arch-msi "$(ls "$win64"/tests/package/other-arch/Corvane-*-x86.msi)" \
  --upgrade-scr "$win64/tests/package/upgrade/Corvane.scr" --version "$version" \
  --upgrade-version "$(ls "$win64"/tests/package/upgrade/Corvane-*-win64.msi | sed 's/.*Corvane-\(.*\)-win64.msi/\1/')" \
  || fail "the signed MSI under Wine"

rm -rf "$keys"
[ "$problems" -eq 0 ] || exit 1
echo "signing: all checks passed"
