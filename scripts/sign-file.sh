#!/usr/bin/env bash
# Signs Windows files (a PE such as Corvane.scr, or an MSI) in place with
# Authenticode, SHA-256, through osslsigncode, with the key the environment
# names; adds an RFC 3161 time stamp when CORVANE_SIGN_TIMESTAMP_URL is set.
# Called by the build when it is configured with CORVANE_SIGN=ON.
#
# The key, either:
#   CORVANE_SIGN_CERT and CORVANE_SIGN_KEY   PEM files: the certificate (chain) and its private key
#   CORVANE_SIGN_PKCS12                      a PKCS#12 file, with its password in CORVANE_SIGN_PASSWORD
#                                            (or CORVANE_SIGN_PASSWORD_FILE, a file holding it)
# A password never appears on a command line or in a file of the build: it
# reaches osslsigncode through a pipe.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 FILE..." >&2
  exit 2
fi
key_args=()
if [ -n "${CORVANE_SIGN_PKCS12:-}" ]; then
  [ -r "$CORVANE_SIGN_PKCS12" ] || { echo "sign-file.sh: cannot read CORVANE_SIGN_PKCS12 ($CORVANE_SIGN_PKCS12)" >&2; exit 2; }
  key_args=(-pkcs12 "$CORVANE_SIGN_PKCS12")
elif [ -n "${CORVANE_SIGN_CERT:-}" ] && [ -n "${CORVANE_SIGN_KEY:-}" ]; then
  for f in "$CORVANE_SIGN_CERT" "$CORVANE_SIGN_KEY"; do
    [ -r "$f" ] || { echo "sign-file.sh: cannot read $f" >&2; exit 2; }
  done
  key_args=(-certs "$CORVANE_SIGN_CERT" -key "$CORVANE_SIGN_KEY")
else
  echo "sign-file.sh: no key: set CORVANE_SIGN_CERT and CORVANE_SIGN_KEY, or CORVANE_SIGN_PKCS12" >&2
  exit 2
fi
# The key's password, if it has one (CORVANE_SIGN_PASSWORD or _FILE; an
# encrypted PEM key takes one too).
password() {
  if [ -n "${CORVANE_SIGN_PASSWORD_FILE:-}" ]; then
    cat -- "$CORVANE_SIGN_PASSWORD_FILE"
  else
    printf '%s' "$CORVANE_SIGN_PASSWORD"
  fi
}
has_password=no
if [ -n "${CORVANE_SIGN_PASSWORD_FILE:-}" ] || [ -n "${CORVANE_SIGN_PASSWORD:-}" ]; then
  has_password=yes
fi
ts_args=()
if [ -n "${CORVANE_SIGN_TIMESTAMP_URL:-}" ]; then
  ts_args=(-ts "$CORVANE_SIGN_TIMESTAMP_URL")
fi

for file in "$@"; do
  [ -f "$file" ] || { echo "sign-file.sh: no file $file" >&2; exit 2; }
  signed="$file.signing"
  rm -f "$signed"
  # -readpass reads the password from a pipe; printf is a shell builtin, so no
  # process shows it in its arguments.
  if [ "$has_password" = yes ]; then
    osslsigncode sign "${key_args[@]}" -readpass <(password) -h sha256 -n "Corvane XE" \
      "${ts_args[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1 || status=$?
  else
    osslsigncode sign "${key_args[@]}" -h sha256 -n "Corvane XE" \
      "${ts_args[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1 || status=$?
  fi
  if [ "${status:-0}" -ne 0 ]; then
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    echo "sign-file.sh: signing $file failed" >&2
    exit 1
  fi
  rm -f "$signed.log"
  mv -f "$signed" "$file"
done
