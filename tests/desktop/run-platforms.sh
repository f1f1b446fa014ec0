#!/usr/bin/env bash
# Runs the window tests on a real X server (Xvfb, no window manager) and on a
# real Wayland compositor (Weston's headless backend) instead of Qt's
# offscreen platform, then starts the given program on both for a moment.
#   tests/desktop/run-platforms.sh BUILD_DIR [PROGRAM]
# BUILD_DIR holds a build with the tests; PROGRAM defaults to its app/pelomir.
# Needs: xvfb xauth weston qt6-wayland xdotool.
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR [PROGRAM]}")
program=${2:-$build/app/pelomir}
work=$(mktemp -d /tmp/pelomir-platforms.XXXXXX)
pids=()
failed=0
passed=0

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

wait_for() { # seconds, test command...
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    wait_for 10 test -s "$work/display" || { cat "$work/xvfb.log"; return 1; }
    x_display=":$(cat "$work/display")"
}

start_weston() {
    export XDG_RUNTIME_DIR="$work/xdg"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    weston --no-config --backend=headless-backend.so --use-pixman --socket=wayland-pelomir \
        --width=1280 --height=800 --idle-time=0 >"$work/weston.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -S "$XDG_RUNTIME_DIR/wayland-pelomir" || { cat "$work/weston.log"; return 1; }
}

# Every test function of a binary except the ones named.
functions_except() { # binary, excluded...
    local binary=$1
    shift
    "$binary" -functions | sed 's/()$//' | grep -vxF -f <(printf '%s\n' "$@" "")
}

run_suite() { # platform label, binary, [functions...]; the environment is set by the caller
    local label=$1 binary=$2
    shift 2
    local log="$work/$label-$(basename "$binary").log"
    if timeout 300 "$binary" "$@" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "ok    $label $(basename "$binary"): $(grep -m1 '^Totals' "$log")"
    else
        failed=$((failed + 1))
        echo "FAIL  $label $(basename "$binary")"
        grep -E '^(FAIL|XPASS)|^   (Actual|Expected|Loc)' "$log" | head -40 || tail -40 "$log"
    fi
}

# The program itself must come up and stay up until it is ended; check, when
# given, looks at it while it runs.
run_program() { # platform label, [check command...]
    local label=$1
    shift
    "$program" >"$work/$label-program.log" 2>&1 &
    local pid=$!
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
        failed=$((failed + 1))
        echo "FAIL  $label program ended at start:"
        cat "$work/$label-program.log"
    elif [ $# -gt 0 ] && ! "$@"; then
        failed=$((failed + 1))
        echo "FAIL  $label program: $*"
    else
        passed=$((passed + 1))
        echo "ok    $label program starts and runs"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Without a window manager the X server puts the window where it asks: centred.
x11_window_centred() {
    local geometry
    geometry=$(xdotool search --name '^Pelomir$' getwindowgeometry --shell 2>/dev/null) || return 1
    echo "      x11 window: $(echo "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' ')"
    grep -qx 'X=455' <<<"$geometry" && grep -qx 'Y=273' <<<"$geometry" &&
        grep -qx 'WIDTH=369' <<<"$geometry" && grep -qx 'HEIGHT=253' <<<"$geometry"
}

t=$build/tests
window_suites=("$t/app_main_window_test" "$t/features_drag_test" "$t/features_save_test"
               "$t/features_import_test" "$t/platform_skin_controls_test")

start_xvfb
[ "$(xdpyinfo -display "$x_display" | awk '/dimensions:/ {print $2}')" = 1280x800 ]
(
    export DISPLAY=$x_display QT_QPA_PLATFORM=xcb LANG=C.UTF-8
    unset WAYLAND_DISPLAY
    for suite in "${window_suites[@]}" "$t/desktop/desktop_accessibility_test" \
        "$t/desktop/desktop_x11_clipboard_test"; do
        run_suite x11 "$suite"
    done
    run_program x11 x11_window_centred
    echo "$passed $failed" >"$work/x11.count"
)
read -r passed failed <"$work/x11.count"

start_weston
(
    export WAYLAND_DISPLAY=wayland-pelomir QT_QPA_PLATFORM=wayland LANG=C.UTF-8
    unset DISPLAY
    # Headless Weston has no seat (no keyboard or pointer), and Qt 6.4's text
    # input support dereferences the missing seat on the first key: use none.
    export QT_IM_MODULE=none
    for suite in "${window_suites[@]}"; do
        case $(basename "$suite") in
        app_main_window_test)
            # A Wayland client neither places its window (nor its message boxes) nor
            # learns where it is: the compositor centres it, and moves it after
            # startSystemMove. Keys need the keyboard focus, which a seatless
            # compositor never gives.
            mapfile -t only < <(functions_except "$suite" windowIsFixedCentredAndFrameless \
                backgroundMovesTheWindow messageBoxIsCentredOnTheWindow escapeDoesNotClose)
            ;;
        features_import_test)
            # The real dialog is typed into only once it is active, and Ctrl+Z needs
            # the keyboard focus. Headless Weston has no seat, so no window is ever
            # active; a desktop compositor has one.
            mapfile -t only < <(functions_except "$suite" realDialogImports photoComesSquareCut)
            ;;
        features_save_test)
            # Types into the number box while a save is under way: keyboard focus.
            mapfile -t only < <(functions_except "$suite" slowDiskLeavesTheWindowGoing)
            ;;
        platform_skin_controls_test)
            # Keyboard focus, which a seatless compositor never gives.
            mapfile -t only < <(functions_except "$suite" defaultButtonFollowsTheEditsFocus \
                marksAreForTheEyesOnly buttonClicksFromPointerAndKeyboard \
                editTextReadsBackAsTyped)
            ;;
        *) only=() ;;
        esac
        run_suite wayland "$suite" "${only[@]}"
    done
    # The keyboard test needs keyboard focus, which a seatless compositor never gives.
    run_program wayland
    echo "$passed $failed" >"$work/wayland.count"
)
read -r passed failed <"$work/wayland.count"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
