#!/usr/bin/env bash
# Checks the signing step with a throwaway self-signed certificate: a copy of the binary is
# signed through tools/windows/sign.sh and its signature verified against that certificate.
#   tools/windows/sign-check.sh <file.exe>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Pelomir test signing" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
printf 'not-a-real-secret\n' >"$work/password"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.p12" \
    -passout "file:$work/password"
cp "$1" "$work/signed.exe"
PELOMIR_SIGN_PKCS12="$work/cert.p12" PELOMIR_SIGN_PASSWORD_FILE="$work/password" \
    "$here/sign.sh" "$work/signed.exe"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/signed.exe" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt" >&2; exit 1; }
echo "sign-check: signed and verified" >&2
