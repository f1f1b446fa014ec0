#!/usr/bin/env bash
# Runs a command with Qt on an X server of its own (Xvfb, no window manager).
#   tests/desktop/with-xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
work=$(mktemp -d /tmp/pelomir-xvfb.XXXXXX)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
code=0
DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb "$@" || code=$?
exit "$code"
