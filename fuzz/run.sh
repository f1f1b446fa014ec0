#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) if needed and runs each for a time.
#   fuzz/run.sh <seconds> [target...]     targets: picture_fuzzer http_fuzzer design_fuzzer
#                                         heif_fuzzer jxl_fuzzer (default: all)
# Environment:
#   FUZZ_BUILD_DIR   build directory (default: build/fuzz)
#   FUZZ_WORKERS     processes per target (default: 1)
#   FUZZ_KEEP_GOING  1: a process that finds something starts again (default: it stops there)
#   FUZZ_JOBS        parallel compile jobs of the build (default: 4)
# Targets run side by side. The corpus found so far is kept in <build>/corpus/<target> and
# resumed on the next run; finds go to <build>/artifacts/<target>/, logs to <build>/logs/.
# Exits 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO=$PWD

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
SECONDS_EACH=$1
shift
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(picture_fuzzer http_fuzzer design_fuzzer heif_fuzzer jxl_fuzzer)
BUILD=${FUZZ_BUILD_DIR:-$REPO/build/fuzz}
WORKERS=${FUZZ_WORKERS:-1}

if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$REPO" -B "$BUILD" -G Ninja -DPELOMIR_FUZZ=ON \
        -DPELOMIR_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j "${FUZZ_JOBS:-4}" --target make_corpus "${TARGETS[@]}"

rm -rf "$BUILD/seeds"
"$BUILD/fuzz/make_corpus" "$REPO/tests/fixtures" "$BUILD/seeds"
if [[ " ${TARGETS[*]} " == *" design_fuzzer "* ]]; then
    PELOMIR_DESIGN_SEEDS=$BUILD/seeds/design "$BUILD/fuzz/design_fuzzer" \
        "$REPO/tests/fixtures/alpha.png" "$REPO/tests/fixtures/grid.gif"
fi

# One process of a target, restarted after a find when FUZZ_KEEP_GOING=1, until the deadline.
# Processes of one target share its corpus directory and pick up each other's finds.
run_worker() { # target worker deadline
    local target=$1 worker=$2 deadline=$3 kind=${1%_fuzzer}
    local corpus=$BUILD/corpus/$target artifacts=$BUILD/artifacts/$target/
    local log=$BUILD/logs/$target.$worker.log cpu=$BUILD/logs/$target.cpu
    : >"$log"
    while :; do
        local left=$((deadline - $(date +%s)))
        [ "$left" -gt 0 ] || return 0
        ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$BUILD/lsan-$kind.supp" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            /usr/bin/time -a -f "%U %S" -o "$cpu" \
            "$BUILD/fuzz/$target" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 \
            -dict="$REPO/fuzz/$kind.dict" -artifact_prefix="$artifacts" -print_final_stats=1 \
            "$corpus" "$BUILD/seeds/$kind" >>"$log" 2>&1 && continue
        [ "${FUZZ_KEEP_GOING:-0}" = 1 ] || return 1
    done
}

# The tests' suppressions, and a target's own where it has them (fuzz/<kind>-lsan.supp).
for target in "${TARGETS[@]}"; do
    kind=${target%_fuzzer}
    cat "$REPO/tests/lsan.supp" $(ls "$REPO/fuzz/$kind-lsan.supp" 2>/dev/null) >"$BUILD/lsan-$kind.supp"
done

deadline=$(($(date +%s) + SECONDS_EACH))
pids=()
for target in "${TARGETS[@]}"; do
    mkdir -p "$BUILD/corpus/$target" "$BUILD/artifacts/$target" "$BUILD/logs"
    rm -f "$BUILD/logs/$target".*
    echo "fuzzing $target for ${SECONDS_EACH}s in $WORKERS process(es); logs: $BUILD/logs/$target.*.log"
    for worker in $(seq "$WORKERS"); do
        run_worker "$target" "$worker" "$deadline" &
        pids+=($!)
    done
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
for target in "${TARGETS[@]}"; do
    finds=$(find "$BUILD/artifacts/$target" -type f | wc -l)
    runs=$(cat "$BUILD/logs/$target".*.log | awk '/^stat::number_of_executed_units/ { n += $2 } END { print n + 0 }')
    cpu=$(awk '$1 ~ /^[0-9.]+$/ { t += $1 + $2 } END { printf "%.0f", t }' "$BUILD/logs/$target.cpu")
    echo "$target: $runs inputs, ${cpu}s CPU, corpus $(find "$BUILD/corpus/$target" -type f | wc -l) files," \
         "$finds find(s) in $BUILD/artifacts/$target"
    [ "$finds" -eq 0 ] || status=1
done
exit $status
