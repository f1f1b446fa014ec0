#!/usr/bin/env bash
# Pelomir on the Linux desktop: validates the desktop entry and the AppStream
# data, builds the Debian package and checks it with lintian, installs it,
# saves with the installed program as an ordinary user, runs the window tests
# on X11 (Xvfb) and Wayland (headless Weston), and removes the package again.
# Run as root (CI is): bash packaging/check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

APP_ID=example.pelomir.pelomir
PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n
          libcurl4-openssl-dev libjpeg-dev libpng-dev libtiff-dev libwebp-dev zlib1g-dev libheif-dev libjxl-dev libfontconfig-dev libxcb1-dev fonts-wqy-microhei dpkg-dev desktop-file-utils
          appstream lintian file xvfb xauth x11-utils xdotool weston qt6-wayland)

step() { printf '\n== %s\n' "$*"; }

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        apt-get update
        apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

[ "$(id -u)" -eq 0 ] || { echo "run as root: it installs the package" >&2; exit 2; }
ensure_packages

step "desktop entry and AppStream data"
desktop-file-validate "packaging/$APP_ID.desktop"
appstreamcli validate --no-net "packaging/$APP_ID.metainfo.xml"

step "Debian package"
build=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELOMIR_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build"
rm -f "$build"/pelomir_*.deb
(cd "$build" && cpack -G DEB)
deb=$(realpath "$build"/pelomir_*_"$(dpkg --print-architecture)".deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb" | awk '{print $6}' | tee "$build/contents.txt"
for f in usr/bin/pelomir "usr/share/applications/$APP_ID.desktop" \
    "usr/share/metainfo/$APP_ID.metainfo.xml" usr/share/man/man1/pelomir.1.gz \
    usr/share/doc/pelomir/copyright usr/share/doc/pelomir/changelog.Debian.gz \
    "usr/share/mime/packages/$APP_ID.xml"; do
    grep -qx "./$f" "$build/contents.txt" || { echo "missing from the package: $f"; exit 1; }
done
for size in 16 24 32 48 64 128 256; do
    grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png" "$build/contents.txt" ||
        { echo "missing from the package: the ${size}px icon"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in "qt6-image-formats-plugins" "qt6-translations-l10n" "fonts-wqy-microhei | fonts-noto-cjk" libqt6gui6 libcurl4 \
    libjpeg62-turbo libwebpdemux2 libwebpmux3 libheif1 libjxl0.7; do
    grep -qF "$d" <<<"$depends" || { echo "the package does not depend on $d"; exit 1; }
done
lintian --fail-on error,warning --info "$deb"

step "installing"
was_installed=no
dpkg-query -W -f='${Status}' pelomir 2>/dev/null | grep -q "ok installed" && was_installed=yes
remove_package() {
    if [ "$was_installed" = no ]; then
        apt-get remove --purge -y pelomir >/dev/null
    fi
}
trap remove_package EXIT
apt-get install --simulate "$deb" >/dev/null
apt-get install -y "$deb"
desktop-file-validate "/usr/share/applications/$APP_ID.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml"
if [ -e /usr/share/mime/globs2 ]; then # shared-mime-info's trigger has run
    grep -q '^[0-9]*:application/x-pelomir:\*\.pelomir$' /usr/share/mime/globs2 ||
        { echo "the desktop does not know *.pelomir"; exit 1; }
fi
code=0
QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/pelomir || code=$?
[ "$code" -eq 124 ] || { echo "the installed program ended by itself with $code"; exit 1; }
echo "the installed program starts and runs"

step "the test build"
cmake --preset ci >/dev/null
cmake --build --preset ci

step "saving with the installed program as an ordinary user"
tests/desktop/installed-save.sh /usr/bin/pelomir build/ci/tests/desktop/desktop_save_as_user

step "X11 and Wayland"
tests/desktop/run-platforms.sh build/ci /usr/bin/pelomir

step "removing"
remove_package
trap - EXIT
if [ "$was_installed" = no ] && [ -e /usr/bin/pelomir ]; then
    echo "removing the package left /usr/bin/pelomir"
    exit 1
fi
echo "desktop checks passed"
