# The summary tables of bench/run.sh, read from the files its measurements left in $RESULTS.
# Sourced by run.sh; uses its helpers (hf_median, hf_cpu, gb_value, machine).

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }

# verdict VALUE LIMIT: met when VALUE <= LIMIT.
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "met" : "**missed**" }'; }

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

row() { # what anchor program ratio target verdict
    printf '| %s | %s | %s | %s | %s | %s |\n' "$@"
}

ratio_row() { # what anchor-ms program-ms limit
    local r
    r=$(ratio "$2" "$3")
    row "$1" "$2 ms" "$3 ms" "$r ×" "≤ $4 ×" "$(verdict "$r" "$4")"
}

memory_row() { # what anchor-KiB program-KiB limit
    local r
    r=$(ratio "$2" "$3")
    row "$1" "$(mib "$2")" "$(mib "$3")" "$r ×" "≤ $4 ×" "$(verdict "$r" "$4")"
}

summary_targets() {
    local p50 p99 idle
    echo '| What | Anchor (median) | Pelomir (median) | Ratio | Target | Verdict |'
    echo '|---|---|---|---|---|---|'
    ratio_row "Cold start to first painted frame" "$(hf_median "$RESULTS/start.csv" 1)" \
        "$(hf_median "$RESULTS/start.csv" 2)" 1.3
    ratio_row "Import 48 MP JPEG, whole process" "$(hf_median "$RESULTS/import_jpeg.csv" 2)" \
        "$(hf_median "$RESULTS/import_jpeg.csv" 1)" 1.0
    memory_row "Import 48 MP JPEG, peak RSS" "$(cat "$RESULTS/import_jpeg.rss.anchor")" \
        "$(cat "$RESULTS/import_jpeg.rss.program")" 1.5
    ratio_row "Import 100 MP PNG, whole process" "$(hf_median "$RESULTS/import_png.csv" 2)" \
        "$(hf_median "$RESULTS/import_png.csv" 1)" 1.5
    p50=$(gb_value drag/repaint p50_ms)
    p99=$(gb_value drag/repaint p99_ms)
    row "Whole-window repaint during a drag, p50" "—" "$p50 ms" "—" "≤ 2 ms" "$(verdict "$p50" 2)"
    row "Whole-window repaint during a drag, p99" "—" "$p99 ms" "—" "≤ 4 ms" "$(verdict "$p99" 4)"
    ratio_row "Save: capture, encode, file on disk" "$(hf_median "$RESULTS/cjpeg.csv" 1)" \
        "$(gb_value save/whole p50_ms)" 1.5
    ratio_row "Download 100 KB avatar, click to pixels" "$(hf_median "$RESULTS/curl.csv" 1)" \
        "$(gb_value download/click_to_pixels p50_ms)" 1.2
    read -r _ idle _ <"$RESULTS/idle.program"
    row "Idle 10 s: CPU time" "—" "$idle ms" "—" "< 5 ms" "$(verdict "$idle" 4.999)"
    memory_row "Memory at rest (VmRSS)" "$(cat "$RESULTS/rest.anchor")" \
        "$(cat "$RESULTS/rest.program")" 1.3
}

summary_details() {
    local ticks ns switches name
    echo '| Detail | Figure |'
    echo '|---|---|'
    echo "| start, CPU (user+sys): anchor / Pelomir | $(hf_cpu "$RESULTS/start.csv" 1) / $(hf_cpu "$RESULTS/start.csv" 2) ms |"
    echo "| import 100 MP PNG, peak RSS: vipsthumbnail / Pelomir | $(mib "$(cat "$RESULTS/import_png.rss.anchor")") / $(mib "$(cat "$RESULTS/import_png.rss.program")") |"
    echo "| in-process decode 48 MP JPEG to 150×150 | $(gb_value import/decode_jpeg real_time) ms |"
    echo "| in-process decode 100 MP PNG to 150×150 | $(gb_value import/decode_png real_time) ms |"
    echo "| repaint during drag, max of 1000 | $(gb_value drag/repaint max_ms) ms |"
    echo "| save p99 | $(gb_value save/whole p99_ms) ms |"
    echo "| save parts: capture / encode / synced write | $(gb_value save/part_capture real_time) / $(gb_value save/part_encode real_time) / $(gb_value save/part_write_synced real_time) ms |"
    echo "| same pixels, libjpeg with cjpeg's settings / unsynced write | $(gb_value save/anchor_encode real_time) / $(gb_value save/anchor_write real_time) ms |"
    echo "| download p99; first click of a process | $(gb_value download/click_to_pixels p99_ms) ms; $(gb_value download/click_to_pixels first_ms) ms |"
    for name in program anchor; do
        read -r ticks ns switches <"$RESULTS/idle.$name"
        echo "| idle 10 s, $name: utime+stime / scheduler run time / context switches | $ticks ms / $ns ms / $switches |"
    done
}

summary() {
    echo "## Figures"
    echo
    machine
    echo
    summary_targets
    echo
    summary_details
}
