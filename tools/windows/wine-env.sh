# Sourced: a fresh 64-bit Wine prefix that runs the cross-built programs headless.
#   source tools/windows/wine-env.sh <prefix folder> <dependency prefix>...
# The Qt and MinGW libraries are found through WINEPATH, Qt's plugins through
# WINEQT_PLUGIN_PATH (Wine hands a WINEQT_X variable to the program as QT_X).
pelomir_wine_prefix="$1"
shift
export WINEPREFIX="$pelomir_wine_prefix" WINEARCH=win64 WINEDEBUG=-all
# No offer to install Mono or Gecko, and no menu entries or icons for the Unix desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

pelomir_windows_path() { # unix path -> Z:\...
    local p="${1//\//\\}"
    echo "Z:$p"
}

rm -rf "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1
wineserver --wait
# Wine links Desktop, Pictures and the like to the Unix home folder; the tests keep to the prefix.
for pelomir_dep in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$pelomir_dep" ] && rm "$pelomir_dep" && mkdir "$pelomir_dep"
done
# Wine has no font with Chinese characters of its own.
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"

pelomir_path=() pelomir_plugins=()
for pelomir_dep in "$@"; do
    [ -d "$pelomir_dep/bin" ] && pelomir_path+=("$(pelomir_windows_path "$pelomir_dep/bin")")
    [ -d "$pelomir_dep/plugins" ] && pelomir_plugins+=("$(pelomir_windows_path "$pelomir_dep/plugins")")
done
pelomir_path+=("$(pelomir_windows_path "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")")")
pelomir_path+=("$(pelomir_windows_path /usr/x86_64-w64-mingw32/lib)")
WINEPATH="$(IFS=';' && echo "${pelomir_path[*]}")"
WINEQT_PLUGIN_PATH="$(IFS=';' && echo "${pelomir_plugins[*]}")"
export WINEPATH WINEQT_PLUGIN_PATH 'WINEQT_QPA_FONTDIR=C:\windows\Fonts'
unset pelomir_dep pelomir_path pelomir_plugins
