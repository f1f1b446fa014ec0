#!/usr/bin/env bash
# Signs Windows binaries in place with a code-signing certificate (Authenticode, osslsigncode).
#   tools/windows/sign.sh <file.exe|file.dll>...
# The certificate is a PKCS#12 file named by PELOMIR_SIGN_PKCS12; its password, if any, is
# read from the file named by PELOMIR_SIGN_PASSWORD_FILE (never from the command line, where
# other users could read it). PELOMIR_SIGN_TIMESTAMP, when set, is the RFC 3161 server whose
# time stamp keeps the signature valid after the certificate expires.
set -euo pipefail
: "${PELOMIR_SIGN_PKCS12:?names the certificate}"
args=(-pkcs12 "$PELOMIR_SIGN_PKCS12" -h sha256 -n Pelomir)
if [ -n "${PELOMIR_SIGN_PASSWORD_FILE:-}" ]; then
    args+=(-readpass "$PELOMIR_SIGN_PASSWORD_FILE")
fi
if [ -n "${PELOMIR_SIGN_TIMESTAMP:-}" ]; then
    args+=(-ts "$PELOMIR_SIGN_TIMESTAMP")
fi
for file in "$@"; do
    osslsigncode sign "${args[@]}" -in "$file" -out "$file.signed" >/dev/null
    mv "$file.signed" "$file"
done
echo "sign: $# files signed" >&2
