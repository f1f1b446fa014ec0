#!/usr/bin/env bash
# Puts pelomir.exe together with everything it loads into one folder, as the zip and the
# installer ship it: the Qt libraries and plugins, libcurl, the picture libraries loaded at run
# time, the MinGW run time, Qt's Chinese
# translations and a qt.conf that points Qt at the folder. Fails when a library is left
# that Windows itself does not provide.
#   tools/windows/stage.sh <pelomir.exe> <folder> <dependency prefix>...
set -euo pipefail
exe="$1" out="$2"
shift 2
prefixes=("$@")
triplet=x86_64-w64-mingw32
objdump=$triplet-objdump

# Where DLLs are looked for: the prefixes' bin folders and the compiler's run time.
search=()
for p in "${prefixes[@]}"; do search+=("$p/bin"); done
search+=("$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")" "/usr/$triplet/lib")

# DLLs every Windows 10 has; anything else must be shipped.
system_dll() {
    case "${1,,}" in
    api-ms-win-* | advapi32.dll | bcrypt.dll | comctl32.dll | comdlg32.dll | crypt32.dll | \
        d3d9.dll | d3d11.dll | d3d12.dll | dcomp.dll | dwmapi.dll | dwrite.dll | dxgi.dll | \
        gdi32.dll | imm32.dll | kernel32.dll | mpr.dll | msvcrt.dll | netapi32.dll | \
        normaliz.dll | ntdll.dll | ole32.dll | oleaut32.dll | secur32.dll | setupapi.dll | \
        shell32.dll | shlwapi.dll | user32.dll | userenv.dll | uxtheme.dll | version.dll | \
        winmm.dll | ws2_32.dll | wtsapi32.dll | iphlpapi.dll | dnsapi.dll | authz.dll | \
        shcore.dll | wldap32.dll | rpcrt4.dll | cfgmgr32.dll | usp10.dll) return 0 ;;
    *) return 1 ;;
    esac
}

find_dll() {
    local d
    for d in "${search[@]}"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return 0; }
    done
    return 1
}

# Copies the imports of a binary, and theirs, into the folder.
copy_imports() { # binary
    local dll path
    for dll in $($objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
        system_dll "$dll" && continue
        [ -f "$out/$dll" ] && continue
        path="$(find_dll "$dll")" || { echo "stage: $1 needs $dll, which is not found" >&2; exit 1; }
        cp "$path" "$out/$dll"
        copy_imports "$out/$dll"
    done
}

# A plugin from whichever prefix has it.
copy_plugin() { # kind/name.dll
    local p
    for p in "${prefixes[@]}"; do
        if [ -f "$p/plugins/$1" ]; then
            mkdir -p "$out/$(dirname "$1")"
            cp "$p/plugins/$1" "$out/$1"
            copy_imports "$out/$1"
            return
        fi
    done
    echo "stage: no plugin $1 in ${prefixes[*]}" >&2
    exit 1
}

rm -rf "$out" && mkdir -p "$out/translations"
cp "$exe" "$out/pelomir.exe"
copy_imports "$out/pelomir.exe"
# Only the plugins the program loads: its own readers and writers take JPEG and TIFF, so Qt's
# plugins for them, each with a second libjpeg or libtiff inside, stay out. The offscreen
# platform serves the command line, which needs no window.
for plugin in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
    imageformats/qgif.dll imageformats/qico.dll imageformats/qwebp.dll; do
    copy_plugin "$plugin"
done
# libcurl is loaded when the first download starts, so no import names it.
cp "$(find_dll libcurl.dll)" "$out/libcurl.dll"
copy_imports "$out/libcurl.dll"
# Nor libjpeg, libtiff, libheif and libjxl, loaded when the first JPEG, TIFF, HEIC or AVIF,
# or JPEG XL is read; their own imports (libde265, dav1d, brotli, lcms2) come with them.
for dll in libjpeg-62.dll libjpeg.dll libtiff.dll libtiff-6.dll libheif.dll libjxl.dll; do
    path="$(find_dll "$dll")" || continue
    cp "$path" "$out/$dll"
    copy_imports "$out/$dll"
done
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$out/translations/"
# The licences of the libraries that came with theirs (LGPL ones among them).
for p in "${prefixes[@]}"; do
    [ -d "$p/share/licenses" ] && mkdir -p "$out/licenses" && cp -r "$p/share/licenses/." "$out/licenses/"
done
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$out/qt.conf"
find "$out" -name '*.dll' -o -name '*.exe' | xargs $triplet-strip --strip-unneeded
echo "stage: $(find "$out" -type f | wc -l) files, $(du -sh "$out" | cut -f1)" >&2
