#!/usr/bin/env bash
# Drives the installed program as an ordinary user on an X server: clicks
# 保存高清图片 and checks that the picture went to the user's Pictures folder,
# as the program's own folder (/usr/bin) cannot be written. The message box's
# text cannot be read from outside, so SAVE_TEST (desktop_save_as_user from a
# build with the tests) then checks it for the same user, folder and desktop.
# Run as root; creates the user pelotest when missing.
#   tests/desktop/installed-save.sh [PROGRAM [SAVE_TEST]]
# PROGRAM defaults to /usr/bin/pelomir. Needs: xvfb xauth xdotool file.
set -euo pipefail

program=${1:-/usr/bin/pelomir}
save_test=${2:-}
user=pelotest
work=$(mktemp -d /tmp/pelomir-save.XXXXXX)
chmod 755 "$work"
pids=()
failed=0
passed=0

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

[ "$(id -u)" -eq 0 ] || { echo "run as root: it creates and uses the user $user" >&2; exit 2; }
id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

as_user() {
    runuser -u "$user" -- env -i HOME="$home" USER="$user" DISPLAY="$DISPLAY" LANG=C.UTF-8 \
        PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/runtime" "$@"
}
mkdir -m 700 "$work/runtime" && chown "$user:" "$work/runtime"

# The window's controls, in window coordinates (the window has no frame).
save_button=(228 184)
close_button=(324 180)

check() { # description, test command...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok    $what"
    else
        failed=$((failed + 1))
        echo "FAIL  $what"
    fi
}

# One save: folders is how ~/.config/user-dirs.dirs names the Pictures folder
# (empty: no such file), expected is where the picture must land.
save_once() { # label, user-dirs line, expected folder
    local label=$1 dirs_line=$2 expected=$3
    rm -rf "$home/.config/user-dirs.dirs" "$home/Pictures" "$home/图片"
    if [ -n "$dirs_line" ]; then
        as_user mkdir -p "$home/.config"
        echo "$dirs_line" | as_user tee "$home/.config/user-dirs.dirs" >/dev/null
    fi
    as_user "$program" >"$work/program.log" 2>&1 &
    local pid=$!
    local window box
    window=$(timeout 20 xdotool search --sync --name '^Pelomir$' | head -1)
    xdotool mousemove --window "$window" "${save_button[@]}" click 1
    box=$(timeout 20 xdotool search --sync --name '^Zelvor提示：保存成功！$' | head -1)
    check "$label: the success message shows" test -n "$box"
    xdotool windowfocus --sync "$box" key Return
    sleep 0.3
    xdotool mousemove --window "$window" "${close_button[@]}" click 1
    local code=0
    wait "$pid" || code=$?

    local saved
    saved=$(find "$expected" -maxdepth 1 -name 'Kwent*.jpg' 2>/dev/null | head -1)
    check "$label: picture in $expected" test -n "$saved"
    check "$label: picture belongs to $user" test "$(stat -c %U "${saved:-/}")" = "$user"
    check "$label: a 150 x 150 JPEG" grep -q 'JPEG image data.*150x150' <<<"$(file -b "${saved:-/}")"
    check "$label: nothing beside the program" test -z "$(find "$(dirname "$program")" \
        -maxdepth 1 -name 'Kwent*.jpg')"
    check "$label: 关闭 ends the program with 0" test "$code" -eq 0
    if [ -n "$save_test" ]; then
        check "$label: the message names $expected" run_save_test
        grep -E '^(FAIL|SKIP|   )' "$work/runtime/save.txt" || true
    fi
}

# Passes only when it ran: as a user who could write /usr/bin it would skip.
run_save_test() {
    as_user "$work/save-test" -o "$work/runtime/save.txt,txt" &&
        grep -q '^Totals: 3 passed, 0 failed, 0 skipped' "$work/runtime/save.txt"
}

if [ -n "$save_test" ]; then
    # Copied where the user may run it; it needs only the system's libraries.
    install -m 755 "$save_test" "$work/save-test"
fi

save_once "default folders" "" "$home/Pictures"
save_once "Chinese desktop" 'XDG_PICTURES_DIR="$HOME/图片"' "$home/图片"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
