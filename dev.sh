#!/usr/bin/env bash
# Sets up, builds and runs Pelomir on Debian 12 / Ubuntu 24.04.
#   ./dev.sh run         build (release) and start the program
#   ./dev.sh test        build with warnings as errors and run the tests headless
#   ./dev.sh asan        the tests again under AddressSanitizer + UBSan
#   ./dev.sh coverage    the tests in a coverage build; the map in build/coverage/html/index.html
#   ./dev.sh format      reformat the sources; ./dev.sh format-check only checks
#   ./dev.sh screenshot  render the window headless into docs/screenshot.png
#   ./dev.sh assets      regenerate the pictures in assets/
#   ./dev.sh windows     cross-build for Windows: dist/pelomir-<version>-win64.zip and -setup.exe
#                        (signed when PELOMIR_SIGN_PKCS12 names a certificate: tools/windows/sign.sh)
#   ./dev.sh windows-test  the Windows build's tests under Wine (headless, fresh prefix)
set -euo pipefail
cd "$(dirname "$0")"

# The fonts after WenQuanYi are the ones tools/make_assets letters the artwork with.
PACKAGES=(build-essential cmake ninja-build pkg-config git qt6-base-dev qt6-image-formats-plugins
          qt6-translations-l10n libcurl4-openssl-dev libjpeg-dev libpng-dev libtiff-dev libwebp-dev zlib1g-dev
          libheif-dev libjxl-dev
          libfontconfig-dev libxcb1-dev fonts-wqy-microhei clang-format libssl-dev xvfb xauth
          fonts-dejavu-core fonts-urw-base35)

# The Windows build: MinGW-w64, the tools that unpack Debian's source packages and build
# them, Wine for the tests, NSIS and zip for the artefacts, osslsigncode to sign them.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm meson
                  dpkg-dev xz-utils bzip2 wine wine64 nsis zip osslsigncode openssl)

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
    # One build at a time per tree: two ninjas compiling the same object lose its header
    # dependencies (the second finds the depfile gone and records none), so that object is
    # never rebuilt again when a header changes.
    flock "build/$1/.build-lock" cmake --build --preset "$1"
}

run_tests() { # preset
    build "$1"
    QT_QPA_PLATFORM=offscreen ctest --preset "$1" -j "$(nproc)"
}

sources() { git ls-files '*.cpp' '*.h'; }

# Source packages need deb-src entries: the configured Debian sources' own URIs again.
ensure_deb_src() {
    apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package:' && return
    local list=/etc/apt/sources.list.d/pelomir-deb-src
    if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
        sed -n '/^Types:/s/.*/Types: deb-src/;p' /etc/apt/sources.list.d/*.sources |
            as_root tee "$list.sources" >/dev/null
    else
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | as_root tee "$list.list" >/dev/null
    fi
    as_root apt-get update
}

# The dependency prefixes (built once, then cached), and pelomir.exe with its tests.
windows_build() {
    ensure_packages "${WINDOWS_PACKAGES[@]}"
    ensure_deb_src
    mapfile -t WINDOWS_PREFIXES < <(tools/windows/build-deps.sh -j "${PELOMIR_JOBS:-$(nproc)}")
    PELOMIR_WIN_PREFIXES="$(IFS=';' && echo "${WINDOWS_PREFIXES[*]}")"
    export PELOMIR_WIN_PREFIXES
    cmake --preset windows-mingw >/dev/null
    cmake --build --preset windows-mingw -j "${PELOMIR_JOBS:-$(nproc)}"
}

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
coverage)
    # A map of the lines the tests reach, not a gate: failing tests still give one.
    ensure_packages gcovr
    build coverage
    find build/coverage -name '*.gcda' -delete
    QT_QPA_PLATFORM=offscreen ctest --preset coverage -j "$(nproc)" || echo "Some tests failed; the map shows the run as it went."
    mkdir -p build/coverage/html
    gcovr --root . --object-directory build/coverage --filter 'app/' --filter 'features/' \
          --filter 'platform/' --exclude-unreachable-branches --print-summary \
          --html-details build/coverage/html/index.html build/coverage
    echo "Coverage map: build/coverage/html/index.html"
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
windows)
    windows_build
    tools/windows/package.sh build/windows-mingw dist "${WINDOWS_PREFIXES[@]}"
    ;;
windows-test)
    windows_build
    source tools/windows/wine-env.sh "$PWD/build/windows-mingw/wine" "${WINDOWS_PREFIXES[@]}"
    ctest --preset windows-mingw -j "${PELOMIR_JOBS:-$(nproc)}"
    tools/windows/sign-check.sh build/windows-mingw/app/pelomir.exe
    ;;
*)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
