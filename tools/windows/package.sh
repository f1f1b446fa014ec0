#!/usr/bin/env bash
# Makes the release artefacts of a Windows build: pelomir-<version>-win64.zip (the staged
# folder, unpacked anywhere and started from there) and pelomir-<version>-win64-setup.exe.
#   tools/windows/package.sh <build folder> <output folder> <dependency prefix>...
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$(dirname "$here")")"
build="$(realpath "$1")"
mkdir -p "$2"
out="$(realpath "$2")"
shift 2
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="pelomir-$version-win64"
stage="$out/$name"

"$here/stage.sh" "$build/app/pelomir.exe" "$stage" "$@"
cp "$root/LICENSE" "$stage/LICENSE.txt"
if [ -n "${PELOMIR_SIGN_PKCS12:-}" ]; then
    mapfile -t binaries < <(find "$stage" -name '*.exe' -o -name '*.dll' | sort)
    "$here/sign.sh" "${binaries[@]}"
fi

rm -f "$out/$name.zip"
(cd "$out" && zip -qr9X "$name.zip" "$name")

# The uninstaller removes exactly the staged files, deepest first.
{
    (cd "$stage" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|^|  Delete "$INSTDIR\\|; s|$|"|'
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|'
} >"$stage.uninstall.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DLICENSE="$root/LICENSE" \
    -DICON="$root/assets/pelomir.ico" -DOUTFILE="$out/$name-setup.exe" \
    "$root/packaging/windows/pelomir.nsi"
rm "$stage.uninstall.nsh"
if [ -n "${PELOMIR_SIGN_PKCS12:-}" ]; then
    "$here/sign.sh" "$out/$name-setup.exe"
fi
ls -l "$out/$name.zip" "$out/$name-setup.exe" >&2
