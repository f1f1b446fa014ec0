#!/usr/bin/env bash
# Builds the Windows (MinGW-w64) libraries Pelomir links, from Debian's source
# packages, each into its own cached prefix:
#   ${PELOMIR_WIN_CACHE:-~/.cache/pelomir-windows}/<package>-<key>
# The key covers the package's source version, the compiler, the toolchain file
# and the build steps below (and the prefixes built before it), so a second run only
# checks and prints the prefixes.
# Prints the prefixes, one a line, on stdout; the build logs go to stderr.
#   tools/windows/build-deps.sh [-j N]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$here/mingw-toolchain.cmake"
cache="${PELOMIR_WIN_CACHE:-$HOME/.cache/pelomir-windows}"
jobs="$(nproc)"
[ "${1:-}" = "-j" ] && jobs="$2"
triplet=x86_64-w64-mingw32
mkdir -p "$cache/src"

log() { echo "build-deps: $*" >&2; }

# The versions of a source package the configured sources list, newest first.
source_versions() {
    apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -Vru
}

# The key of one package's prefix.
prefix_key() { # name version
    { echo "$2"; ${triplet}-g++-posix --version | head -1; cat "$toolchain"
      declare -f "build_$1" configure_cmake; printf '%s\n' "${deps_path[@]}"; } |
        sha256sum | cut -c1-16
}

# Unpacks a Debian source package (with its patches) into $cache/src; prints the folder.
unpack_source() { # package version
    local dir="$cache/src/$1-$2"
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" "$dir.dl" && mkdir -p "$dir.dl"
        (cd "$dir.dl" && apt-get source -qq --download-only "$1=$2" >&2 2>/dev/null) ||
            { rm -rf "$dir.dl"; return 1; }
        dpkg-source --no-check -x "$dir.dl"/*.dsc "$dir" >&2 || return 1
        rm -rf "$dir.dl" && touch "$dir/.unpacked"
    fi
    echo "$dir"
}

# Builds one package with build_<name> unless its keyed prefix is already there.
# Runs with the prefixes built before it on CMAKE_PREFIX_PATH. A lock per package keeps
# two builds sharing the cache from unpacking or building the same package at once; the
# second waits, then finds the prefix done.
deps_path=()
component() { # name source-package
    local name="$1" pkg="$2" versions version out="" src lock
    mkdir -p "$cache/locks"
    exec {lock}>"$cache/locks/$name.lock"
    if ! flock -n "$lock"; then
        log "waiting for another build of $name"
        flock "$lock"
    fi
    versions="$(source_versions "$pkg")"
    [ -n "$versions" ] || { log "no source package $pkg (is deb-src configured?)"; exit 1; }
    # The newest version, cached or fetched; an older one only when a mirror lags behind
    # its index and the newest cannot be fetched.
    for version in $versions; do
        out="$cache/$name-$(prefix_key "$name" "$version")"
        [ -f "$out/.complete" ] && break
        if src="$(unpack_source "$pkg" "$version")"; then
            build_into "$name" "$version" "$src" "$out"
            break
        fi
        log "$pkg $version cannot be fetched; trying an older version"
        out=""
    done
    [ -n "$out" ] || { log "cannot fetch the source of $pkg"; exit 1; }
    exec {lock}>&-
    deps_path+=("$out")
    echo "$out"
}

build_into() { # name version source prefix
    local name="$1" work="$cache/work/$1" started=$SECONDS rc=0
    log "building $name $2 into $4"
    rm -rf "$work" "$4" && mkdir -p "$work"
    set +e
    (set -e && cd "$work" && "build_$name" "$3" "$4") >"$cache/$name.log" 2>&1
    rc=$?
    set -e
    if [ $rc -ne 0 ]; then
        tail -40 "$cache/$name.log" >&2
        log "$name failed, see $cache/$name.log"
        exit 1
    fi
    rm -rf "$work" && touch "$4/.complete"
    log "$name done in $((SECONDS - started)) s"
}

configure_cmake() { # source prefix extra-args...
    local src="$1" out="$2"
    shift 2
    local IFS=';'
    cmake -G Ninja -S "$src" -B . -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
        -DCMAKE_PREFIX_PATH="${deps_path[*]}" "$@"
}

# Where the build machine's Qt keeps its CMake packages (moc, rcc and uic come from there).
qt_host_cmake_dir() { echo "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"; }

build_qtbase() { # Qt Core, Gui, Widgets, Network, Test and the Windows plugins
    configure_cmake "$1" "$2" -DQT_HOST_PATH=/usr -DBUILD_SHARED_LIBS=ON \
        -DQt6HostInfo_DIR="$(qt_host_cmake_dir)/Qt6HostInfo" \
        -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF \
        -DFEATURE_opengl_dynamic=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
        -DINPUT_openssl=no -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_pcre2=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
}

zlib_args=(-DZLIB_INCLUDE_DIR=/usr/$triplet/include -DZLIB_LIBRARY=/usr/$triplet/lib/libz.a)

build_imageformats() { # Qt's TIFF and WebP plugins, with the libraries bundled in its source
    configure_cmake "$1" "$2" -DQT_HOST_PATH=/usr \
        -DQt6HostInfo_DIR="$(qt_host_cmake_dir)/Qt6HostInfo" \
        -DFEATURE_system_tiff=OFF -DFEATURE_system_webp=OFF -DFEATURE_jasper=OFF \
        -DFEATURE_mng=OFF -DINPUT_tiff=qt -DINPUT_webp=qt
    cmake --build . --parallel "$jobs"
    cmake --install .
}

build_libjpeg() {
    configure_cmake "$1" "$2" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
}

build_libpng() {
    configure_cmake "$1" "$2" "${zlib_args[@]}" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
}

build_libtiff() { # with zlib and libjpeg only
    configure_cmake "$1" "$2" "${zlib_args[@]}" -DBUILD_SHARED_LIBS=ON -Dtiff-tools=OFF \
        -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Djpeg=ON -Dzlib=ON -Dold-jpeg=ON \
        -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Dcxx=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
}

build_libwebp() { # the codec with its animation demuxer and muxer, no tools
    configure_cmake "$1" "$2" -DBUILD_SHARED_LIBS=ON -DWEBP_BUILD_ANIM_UTILS=OFF \
        -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
        -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
        -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
}

build_curl() { # HTTP(S) through Windows' own TLS (Schannel), zlib linked in
    configure_cmake "$1" "$2" "${zlib_args[@]}" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF \
        -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=ON \
        -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
        -DUSE_NGHTTP2=OFF -DENABLE_MANUAL=OFF -DCURL_DISABLE_LDAP=ON
    cmake --build . --parallel "$jobs"
    cmake --install .
}

# pkg-config looks only in the prefixes built before, never on the build machine.
use_prefix_pkgconfig() {
    local IFS=':' dirs=()
    for p in "${deps_path[@]}"; do dirs+=("$p/lib/pkgconfig"); done
    export PKG_CONFIG_LIBDIR="${dirs[*]}"
}

# The licence texts a package ships with, into <prefix>/share/licenses/<name>/.
install_licence() { # source prefix name file...
    local src="$1" out="$2" name="$3" f
    shift 3
    for f in "$@"; do install -Dm644 "$src/$f" "$out/share/licenses/$name/$f"; done
}

build_libde265() { # the HEVC decoder libheif reads HEIC with
    configure_cmake "$1" "$2" -DBUILD_SHARED_LIBS=ON -DENABLE_SDL=OFF -DENABLE_DECODER=OFF \
        -DENABLE_ENCODER=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
    install_licence "$1" "$2" libde265 COPYING
}

build_dav1d() { # the AV1 decoder libheif reads AVIF with; meson, with a cross file of its own
    cat >cross.txt <<CROSS
[binaries]
c = '$triplet-gcc-posix'
cpp = '$triplet-g++-posix'
ar = '$triplet-ar'
strip = '$triplet-strip'
windres = '$triplet-windres'
nasm = 'nasm'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
    meson setup --cross-file cross.txt --prefix "$2" --libdir lib --buildtype release \
        --default-library shared -Denable_tools=false -Denable_tests=false build "$1"
    ninja -C build -j "$jobs"
    ninja -C build install
    install_licence "$1" "$2" dav1d COPYING
}

build_libheif() { # HEIC through libde265 and AVIF through dav1d; no encoders, no plugins
    use_prefix_pkgconfig
    configure_cmake "$1" "$2" -DBUILD_SHARED_LIBS=ON -DWITH_LIBDE265=ON -DWITH_DAV1D=ON \
        -DWITH_X265=OFF -DWITH_AOM_DECODER=OFF -DWITH_AOM_ENCODER=OFF -DWITH_RAV1E=OFF \
        -DWITH_SvtEnc=OFF -DWITH_JPEG_DECODER=OFF -DWITH_JPEG_ENCODER=OFF \
        -DWITH_EXAMPLES=OFF -DWITH_GDK_PIXBUF=OFF -DENABLE_PLUGIN_LOADING=OFF \
        -DBUILD_TESTING=OFF -DWITH_FUZZERS=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
    install_licence "$1" "$2" libheif COPYING
}

build_lcms2() { # the colour management libjxl is built with (autotools)
    "$1/configure" --host=$triplet --prefix="$2" --enable-shared --disable-static \
        --without-jpeg --without-tiff --without-zlib CC=$triplet-gcc-posix
    make -j "$jobs"
    make install
    install_licence "$1" "$2" lcms2 COPYING
}

build_brotli() {
    configure_cmake "$1" "$2" -DBUILD_SHARED_LIBS=ON -DBROTLI_DISABLE_TESTS=ON
    cmake --build . --parallel "$jobs"
    cmake --install .
    install_licence "$1" "$2" brotli LICENSE
}

build_highway() { # linked into libjxl
    configure_cmake "$1" "$2" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
        -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
        -DHWY_ENABLE_INSTALL=ON
    cmake --build . --parallel "$jobs"
    cmake --install .
    install_licence "$1" "$2" highway LICENSE
}

build_libjxl() { # the library only, with the system's (here: the prefixes') dependencies
    use_prefix_pkgconfig
    # Its CMake files take lcms2's headers from where a system keeps them.
    local p
    for p in "${deps_path[@]}"; do [[ $p == */lcms2-* ]] && export CPATH="$p/include"; done
    configure_cmake "$1" "$2" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
        -DJPEGXL_ENABLE_TOOLS=OFF -DJPEGXL_ENABLE_DEVTOOLS=OFF -DJPEGXL_ENABLE_BENCHMARK=OFF \
        -DJPEGXL_ENABLE_EXAMPLES=OFF -DJPEGXL_ENABLE_MANPAGES=OFF -DJPEGXL_ENABLE_DOXYGEN=OFF \
        -DJPEGXL_ENABLE_JNI=OFF -DJPEGXL_ENABLE_SJPEG=OFF -DJPEGXL_ENABLE_OPENEXR=OFF \
        -DJPEGXL_ENABLE_SKCMS=OFF -DJPEGXL_ENABLE_PLUGINS=OFF -DJPEGXL_ENABLE_VIEWERS=OFF \
        -DJPEGXL_ENABLE_TCMALLOC=OFF -DJPEGXL_FORCE_SYSTEM_BROTLI=ON \
        -DJPEGXL_FORCE_SYSTEM_HWY=ON -DJPEGXL_FORCE_SYSTEM_LCMS2=ON \
        -DJPEGXL_WARNINGS_AS_ERRORS=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
    install_licence "$1" "$2" libjxl LICENSE PATENTS
}

main() {
    component qtbase qt6-base
    component imageformats qt6-imageformats
    component libjpeg libjpeg-turbo
    component libpng libpng1.6
    component libtiff tiff
    component libwebp libwebp
    component curl curl
    component libde265 libde265
    component dav1d dav1d
    component libheif libheif
    component lcms2 lcms2
    component brotli brotli
    component highway highway
    component libjxl jpeg-xl
}

main "$@"; exit
