#!/usr/bin/env bash
# Sets up, builds and runs Pelomir on Debian 12 / Ubuntu 24.04.
#   ./dev.sh run         build (release) and start the program
#   ./dev.sh test        build with warnings as errors and run the tests headless
#   ./dev.sh asan        the tests again under AddressSanitizer + UBSan
#   ./dev.sh format      reformat the sources; ./dev.sh format-check only checks
#   ./dev.sh screenshot  render the window headless into docs/screenshot.png
#   ./dev.sh assets      regenerate the pictures in assets/
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config git qt6-base-dev qt6-image-formats-plugins
          qt6-translations-l10n libcurl4-openssl-dev libjpeg-dev libpng-dev libtiff-dev
          libfontconfig-dev libxcb1-dev fonts-wqy-microhei clang-format libssl-dev xvfb xauth)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

build() { # preset
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}

run_tests() { # preset
    build "$1"
    QT_QPA_PLATFORM=offscreen ctest --preset "$1" -j "$(nproc)"
}

sources() { git ls-files '*.cpp' '*.h'; }

case "${1:-}" in
run)
    ensure_packages
    build release
    exec ./build/release/app/pelomir
    ;;
test)
    ensure_packages
    run_tests ci
    ;;
asan)
    ensure_packages
    export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests asan
    ;;
format)
    sources | xargs clang-format -i
    ;;
format-check)
    ensure_packages
    sources | xargs clang-format --dry-run --Werror
    ;;
screenshot)
    ensure_packages
    build ci
    QT_QPA_PLATFORM=offscreen ./build/ci/tools/render_window docs/screenshot.png
    ;;
assets)
    ensure_packages
    build ci
    ./build/ci/tools/make_assets assets
    ;;
*)
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
