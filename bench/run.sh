#!/usr/bin/env bash
# Builds the benchmarks and measures Pelomir beside its anchors on this machine, then prints
# a summary table (also written to $BUILD_DIR/bench-results/summary.md).
#   bench/run.sh
# Environment:
#   BUILD_DIR  build folder (default build/bench; Release, as the release preset, benches on)
#   RUNS       repetitions of each whole-process timing (default 30; imports of the big
#              pictures take a third of that, at least 5)
#   PLATFORM   xcb, on a private Xvfb server (default), or offscreen
#   NICE       scheduling priority for the measurements, e.g. -15 (needs root) on a machine
#              that other work keeps busy; empty (default) leaves it as it is
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n
          libcurl4-openssl-dev libjpeg-dev libpng-dev libtiff-dev libwebp-dev zlib1g-dev libheif-dev libjxl-dev libfontconfig-dev fonts-wqy-microhei libbenchmark-dev
          libvips-tools gifsicle libjpeg-turbo-progs hyperfine time xvfb xauth curl procps python3
          linux-perf)

BUILD_DIR=$(realpath -m "${BUILD_DIR:-build/bench}")
RUNS=${RUNS:-30}
PLATFORM=${PLATFORM:-xcb}
NICE=${NICE:-}
RESULTS=$BUILD_DIR/bench-results
DATA=$BUILD_DIR/bench-data
BIN=$BUILD_DIR/bench
AVATAR_URL='http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=10001&src_uin=zelvor.example&fid=blog&spec=100'

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

build() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DPELOMIR_BUILD_TESTS=OFF -DPELOMIR_BUILD_BENCH=ON >/dev/null
    cmake --build "$BUILD_DIR" -j4
}

XVFB_PID=
stop_display() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}

# Every program measured here, anchors included, runs on the same Qt platform.
start_display() {
    export QT_QPA_PLATFORM=$PLATFORM LANG=C.UTF-8
    export XDG_RUNTIME_DIR=$RESULTS/runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
    [ "$PLATFORM" = xcb ] || return 0
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$RESULTS/display" \
        >"$RESULTS/xvfb.log" 2>&1 &
    XVFB_PID=$!
    trap stop_display EXIT
    for _ in $(seq 300); do
        [ -s "$RESULTS/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$RESULTS/display" ]; then
        echo "Xvfb did not start; see $RESULTS/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$RESULTS/display")"
}

median() { # numbers on stdin, one a line
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

mean() { awk '{ s += $1 } END { printf "%.1f\n", s / NR }'; }

# column FILE N: the N-th column of a whitespace-separated file.
column() { awk -v n="$2" '{ print $n }' "$1"; }

# hf_median CSV: median in milliseconds of the single command of a hyperfine CSV export.
hf_median() {
    awk -F, 'NR == 2 { printf "%.2f\n", $4 * 1000 }' "$1"
}

# gb_value NAME FIELD: a figure (real_time in the benchmark's unit, or a counter) of the first
# benchmark whose name starts with NAME, from Google Benchmark's JSON output.
# GB_JSON names another output than the whole run's.
gb_value() {
    python3 -c '
import json, sys
path, name, field = sys.argv[1:]
runs = [b for b in json.load(open(path))["benchmarks"] if b["name"].startswith(name)]
print(f"{runs[0][field]:.3f}" if runs and field in runs[0] else "n/a")' \
        "${GB_JSON:-$RESULTS/inprocess.json}" "$1" "$2"
}

elapsed_ms() { # command...: wall time of one run, in milliseconds
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
}

# pair NAME RUNS: times the commands in the arrays ANCHOR and PROGRAM, alternating run by run
# so that a change in the machine's load hits both alike. Writes NAME.times ("anchor program"
# ms a line) and NAME.res.anchor / NAME.res.program ("user+sys ms, peak RSS KiB" a line).
pair() {
    local name=$1 runs=$2 i
    for _ in 1 2 3; do # warm the page cache
        "${ANCHOR[@]}" >/dev/null 2>&1
        "${PROGRAM[@]}" >/dev/null 2>&1
    done
    for i in $(seq "$runs"); do
        echo "$(elapsed_ms "${ANCHOR[@]}") $(elapsed_ms "${PROGRAM[@]}")"
    done >"$RESULTS/$name.times"
    resources "$RESULTS/$name.res.anchor" "${ANCHOR[@]}"
    resources "$RESULTS/$name.res.program" "${PROGRAM[@]}"
}

resources() { # file command...: five runs under /usr/bin/time
    local out=$1
    shift
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f '%U %S %M' -o "$RESULTS/time.out" "$@" >/dev/null 2>&1
        awk '{ printf "%.0f %d\n", ($1 + $2) * 1000, $3 }' "$RESULTS/time.out"
    done >"$out"
}

measure_start() {
    ANCHOR=("$BIN/bench_anchor_window")
    PROGRAM=("$BIN/pelomir_start_bench")
    pair start "$RUNS"
    ANCHOR=("$BIN/bench_anchor_window" --text)
    pair start_text "$RUNS"
}

# Each import beside vipsthumbnail; the 100 x 100 pictures give what each side's process
# costs before it decodes anything, so that the decode above it can be told apart. The program
# holds every picture at up to 2048 px on its long side before it scales it to the box, so the
# big pictures are also timed beside vips making a 2048 px picture (written uncompressed).
measure_imports() {
    local big=$(((RUNS + 2) / 3)) name
    [ "$big" -ge 5 ] || big=5
    for name in tiny.jpg tiny.png photo12.jpg photo48.jpg photo100.jpg photo48.png; do
        ANCHOR=(vipsthumbnail "$DATA/$name" -s 150x150 -o "$RESULTS/thumb.jpg")
        PROGRAM=("$BIN/pelomir_import_bench" "$DATA/$name")
        case $name in
        tiny.*) pair "import_${name/./_}" "$RUNS" ;;
        *)
            pair "import_${name/./_}" "$big"
            ANCHOR=(vipsthumbnail "$DATA/$name" -s 2048x2048 -o "$RESULTS/held.v")
            pair "held_${name/./_}" "$big"
            ;;
        esac
    done
}

# Where the time of an import goes: perf's share of samples per shared object (Debian's
# libraries carry no symbols). Skipped with a note where perf cannot sample here.
measure_profile() { # picture, result name
    if ! perf record -q -o "$RESULTS/$2.perf" -F 2000 -- "$BIN/pelomir_import_bench" "$1" \
        >/dev/null 2>"$RESULTS/$2.perf.err"; then
        echo "perf could not sample: $(head -n1 "$RESULTS/$2.perf.err")" >"$RESULTS/$2.dso"
        return 0
    fi
    perf report -q -i "$RESULTS/$2.perf" --stdio --sort dso >"$RESULTS/$2.report" 2>/dev/null || true
    head -n 8 "$RESULTS/$2.report" >"$RESULTS/$2.dso"
}

# Peak memory of the real program through its window (offscreen), by paste and by the file
# dialog, alternating with vipsthumbnail's on the same file: "anchor paste dialog" KiB a line.
measure_peaks() {
    local name hwm
    for name in photo12.jpg photo48.jpg photo100.jpg photo48.png; do
        for _ in 1 2 3; do
            /usr/bin/time -f '%M' -o "$RESULTS/time.out" \
                vipsthumbnail "$DATA/$name" -s 150x150 -o "$RESULTS/thumb.jpg" >/dev/null 2>&1
            hwm=$(cat "$RESULTS/time.out")
            for how in paste dialog; do
                hwm="$hwm $(window_bench peak "$how" "$DATA/$name" | awk '{ print $2 }')"
            done
            echo "$hwm"
        done >"$RESULTS/peak_${name/./_}"
    done
}

window_bench() { QT_QPA_PLATFORM=offscreen "$BIN/pelomir_window_bench" "$@" 2>/dev/null || echo "n/a n/a"; }

# Memory after 20 pastes of 10 MB photos, key presses waiting during a 48 MP PNG import, and
# memory at rest with 64 stickers (built-in icons in turn; then 512 x 512 photos) over none.
measure_window() {
    window_bench grow "$DATA/photo10a.jpg" "$DATA/photo10b.jpg" 20 >"$RESULTS/grow"
    for _ in 1 2 3; do
        window_bench keys "$DATA/photo48.png"
    done >"$RESULTS/keys"
    for _ in 1 2 3; do
        window_bench stickers builtin 64
    done >"$RESULTS/stickers"
    window_bench stickers photos 64 >"$RESULTS/stickers_photos"
}

# The first start after the page cache was dropped, both sides in turn; needs root.
measure_cold_start() {
    local i
    : >"$RESULTS/cold.times"
    for i in 1 2 3 4 5; do
        if ! drop_caches; then
            echo "skipped: the page cache cannot be dropped here (needs root)" >"$RESULTS/cold.note"
            return 0
        fi
        local a p
        a=$(elapsed_ms "$BIN/bench_anchor_window" --text)
        drop_caches
        p=$(elapsed_ms "$BIN/pelomir_start_bench")
        echo "$a $p" >>"$RESULTS/cold.times"
    done
}

drop_caches() {
    sync && { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null
}

# Peak RSS of imports of the largest pictures, beside one of a small avatar: what decoding
# adds to the process, whatever the picture's size.
measure_import_memory() {
    local name file
    for name in import_small:avatar100k.jpg import_jpeg100:photo100.jpg import_png16:deep144.png \
        import_bmp1:drawing144.bmp import_bmp_rle:drawing144_rle.bmp import_gif:drawing144.gif \
        import_tiff_fax:drawing144.tiff; do
        file=${name#*:}
        resources "$RESULTS/${name%%:*}.res.program" "$BIN/pelomir_import_bench" "$DATA/$file"
    done
}

measure_in_process() {
    PELOMIR_BENCH_DATA=$DATA "$BIN/pelomir_bench" --benchmark_out="$RESULTS/inprocess.json" \
        --benchmark_out_format=json
}

measure_save_anchor() {
    hyperfine -N --warmup 5 --runs "$RUNS" --export-csv "$RESULTS/cjpeg.csv" \
        "cjpeg -quality 95 -sample 1x1 -outfile $RESULTS/cjpeg.jpg $DATA/avatar_box.ppm"
}

measure_download_anchor() {
    local fifo=$RESULTS/server.in port=
    rm -f "$fifo" "$RESULTS/server.port"
    mkfifo "$fifo"
    "$BIN/bench_http_server" "$DATA/avatar100k.jpg" <"$fifo" >"$RESULTS/server.port" &
    local server=$!
    exec 7>"$fifo" # the server runs until this closes
    for _ in $(seq 100); do
        port=$(head -n1 "$RESULTS/server.port")
        [ -n "$port" ] && break
        sleep 0.1
    done
    hyperfine -N --warmup 5 --runs "$RUNS" --export-csv "$RESULTS/curl.csv" \
        "curl -s --fail -o /dev/null -x http://127.0.0.1:$port $AVATAR_URL"
    exec 7>&-
    wait "$server"
}

# start_server NAME DELAY_MS: bench_http_server serving the avatar in the background, each
# answer after the delay; its port in NAME.port, and it runs until stop_servers.
SERVER_PIDS=()
start_server() {
    local fifo=$RESULTS/$1.in
    rm -f "$fifo" "$RESULTS/$1.port"
    mkfifo "$fifo"
    "$BIN/bench_http_server" "$DATA/avatar100k.jpg" "$2" <"$fifo" >"$RESULTS/$1.port" &
    SERVER_PIDS+=($!)
    exec {fd}>"$fifo"
    SERVER_FDS+=("$fd")
    for _ in $(seq 100); do
        [ -s "$RESULTS/$1.port" ] && break
        sleep 0.1
    done
}
SERVER_FDS=()
stop_servers() {
    local fd
    for fd in "${SERVER_FDS[@]}"; do exec {fd}>&-; done
    wait "${SERVER_PIDS[@]}" 2>/dev/null || true
    SERVER_PIDS=() SERVER_FDS=()
}

# The animated GIF export (in process) beside vips coding the same 100 frames drawn, read from
# its own format (page-height 640), and gifsicle -O3 of vips' file; then the mean PSNR of vips'
# frames against those drawn, by the benchmark's own measure.
measure_animation_anchor() {
    local out=$RESULTS/animation bench=("$BIN/pelomir_bench" --benchmark_filter='animatedExport/gif2_webp3:2')
    mkdir -p "$out"
    PELOMIR_ANIMATION_OUT=$out "${bench[@]}" --benchmark_out="$RESULTS/animation.json" \
        --benchmark_out_format=json >/dev/null
    vips copy "$out/frames.png" "$out/frames.v[page-height=640]"
    hyperfine -N --warmup 1 --runs 5 --export-csv "$RESULTS/vips_gif.csv" \
        "vips copy $out/frames.v $out/vips.gif"
    gifsicle -O3 --colors 256 "$out/vips.gif" -o "$out/gifsicle.gif"
    PELOMIR_ANIMATION_COMPARE=$out/vips.gif "${bench[@]}" --benchmark_out="$RESULTS/animation_vips.json" \
        --benchmark_out_format=json >/dev/null
}

# pelomir export of a 12 MP photo with one sticker to a 640 PNG, beside vips making the same
# (thumbnail, then the sticker composited over it); each run starts without the file.
measure_cli_export() {
    local out=$RESULTS/cli sticker=$ROOT/assets/gallery/crown.png
    mkdir -p "$out"
    ANCHOR=(sh -c "rm -f $out/v.png $out/v.v && vips thumbnail $DATA/photo12.jpg $out/v.v 640 \
        --crop centre && vips composite2 $out/v.v $sticker $out/v.png over --x 160 --y 0")
    PROGRAM=(sh -c "rm -f $out/p.png && $BUILD_DIR/app/pelomir export --avatar $DATA/photo12.jpg \
        --sticker crown --size 640 -o $out/p.png")
    pair cli_export "$RUNS"
}

# pelomir batch of 200 numbers from a server answering each in 50 ms, beside 4 parallel curl
# transfers of the same 200 answers followed by our batch from a server that answers at once
# (the export of each): the transfers should overlap the rendering.
measure_cli_batch() {
    local out=$RESULTS/cli runs=$(((RUNS + 5) / 6)) slow fast i
    [ "$runs" -ge 3 ] || runs=3
    mkdir -p "$out"
    start_server slow 50
    start_server fast 0
    slow=http://127.0.0.1:$(head -n1 "$RESULTS/slow.port")
    fast=http://127.0.0.1:$(head -n1 "$RESULTS/fast.port")
    seq 100001 100200 >"$out/numbers"
    for i in $(seq 100001 100200); do
        echo "url = \"http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=$i&src_uin=zelvor.example&fid=blog&spec=640\""
        echo "output = \"/dev/null\""
    done >"$out/curl.cfg"
    local batch="$BUILD_DIR/app/pelomir batch --numbers $out/numbers --jobs 4 -o $out/batch"
    ANCHOR=(sh -c "curl -s -Z --parallel-max 4 -x $slow -K $out/curl.cfg && rm -rf $out/batch \
        && http_proxy=$fast $batch")
    PROGRAM=(sh -c "rm -rf $out/batch && http_proxy=$slow $batch")
    pair cli_batch "$runs"
    stop_servers
}

# cpu_state PID: "<utime+stime ticks> <run time ns> <voluntary switches>", threads summed.
cpu_state() {
    local ticks ns=0 switches=0 t
    ticks=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    for t in /proc/"$1"/task/*; do
        ns=$((ns + $(cut -d' ' -f1 "$t/schedstat")))
        switches=$((switches + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")))
    done
    echo "$ticks $ns $switches"
}

# measure_idle NAME COMMAND...: CPU use of a started program over 10 quiet seconds, from 2 s
# after its start: "<utime+stime ms> <run time ms> <wake-ups>" in idle.NAME.
measure_idle() {
    local name=$1 pid before after
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    before=$(cpu_state "$pid")
    sleep 10
    after=$(cpu_state "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$before $after" | awk -v tck="$(getconf CLK_TCK)" \
        '{ printf "%.1f %.3f %d\n", ($4 - $1) * 1000 / tck, ($5 - $2) / 1e6, $6 - $3 }' \
        >"$RESULTS/idle.$name"
}

rss_at_rest() { # command...: median VmRSS in KiB two seconds after start, over 5 starts
    local pid
    for _ in 1 2 3 4 5; do
        "$@" >/dev/null 2>&1 &
        pid=$!
        sleep 2
        awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    done | median
}

machine() {
    echo "- CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -n1), nproc $(nproc)," \
        "$(free -g | awk '/^Mem:/ { print $2 }') GiB memory"
    echo "- $(uname -sr), Qt $(dpkg-query -W -f='${Version}' qt6-base-dev), platform $PLATFORM," \
        "priority (nice) $(ps -o ni= -p $$ | xargs)"
    echo "- load average at the start: $(sed 's/.*load average: //' "$RESULTS/load.start")," \
        "at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
}

source "$ROOT/bench/summary.sh"

main() {
    ensure_packages
    build
    mkdir -p "$RESULTS" "$DATA"
    if [ -n "$NICE" ]; then
        renice -n "$NICE" -p $$ >/dev/null # every measured process and Xvfb inherit it
    fi
    start_display
    "$BIN/bench_make_pictures" "$DATA"
    uptime >"$RESULTS/load.start"
    measure_start
    measure_cold_start
    measure_imports
    measure_profile "$DATA/photo48.jpg" profile_jpeg
    measure_profile "$DATA/photo48.png" profile_png
    measure_peaks
    measure_window
    measure_import_memory
    measure_in_process
    measure_save_anchor
    measure_download_anchor
    measure_animation_anchor
    measure_cli_export
    measure_cli_batch
    measure_idle program "$BUILD_DIR/app/pelomir"
    measure_idle anchor "$BIN/bench_anchor_window" --stay
    measure_idle animated "$BIN/bench_animated_window"
    # Without a window manager nothing activates the window on Xvfb; offscreen does, as a
    # desktop would, and the focused number box then blinks its caret.
    QT_QPA_PLATFORM=offscreen measure_idle active "$BUILD_DIR/app/pelomir"
    rss_at_rest "$BUILD_DIR/app/pelomir" >"$RESULTS/rest.program"
    rss_at_rest "$BIN/bench_anchor_window" --stay >"$RESULTS/rest.anchor"
    rss_at_rest "$BIN/bench_anchor_window" --stay --text >"$RESULTS/rest.anchor_text"
    summary | tee "$RESULTS/summary.md"
}

main "$@"
