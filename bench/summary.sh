# The summary tables of bench/run.sh, read from the files its measurements left in $RESULTS.
# Sourced by run.sh; uses its helpers (median, mean, column, hf_median, gb_value, machine).

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }

# verdict VALUE LIMIT: met when VALUE <= LIMIT.
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "met" : "**missed**" }'; }

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

row() { # what anchor program ratio target verdict
    printf '| %s | %s | %s | %s | %s | %s |\n' "$@"
}

ms() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v }'; }

ratio_row() { # what anchor-ms program-ms limit
    local r
    r=$(ratio "$2" "$3")
    row "$1" "$(ms "$2")" "$(ms "$3")" "$r ×" "≤ $4 ×" "$(verdict "$r" "$4")"
}

memory_row() { # what anchor-KiB program-KiB limit
    local r
    r=$(ratio "$2" "$3")
    row "$1" "$(mib "$2")" "$(mib "$3")" "$r ×" "≤ $4 ×" "$(verdict "$r" "$4")"
}

budget_row() { # what result-name: peak RSS above the small import's, at most 150 MiB
    local extra
    extra=$(($(peak_kib "$2" program) - $(peak_kib import_small program)))
    row "$1" "—" "$(mib "$extra")" "—" "≤ 150 MiB" "$(verdict "$extra" $((150 * 1024)))"
}

# Medians of a pair: "anchor program" in milliseconds.
pair_ms() { column "$RESULTS/$1.times" 1 | median; column "$RESULTS/$1.times" 2 | median; }
peak_kib() { column "$RESULTS/$1.res.$2" 2 | median; }
cpu_ms() { column "$RESULTS/$1.res.$2" 1 | mean; }

summary_targets() {
    local a p p50 p99 idle
    echo '| What | Anchor (median) | Pelomir (median) | Ratio | Target | Verdict |'
    echo '|---|---|---|---|---|---|'
    read -r a p <<<"$(pair_ms start | xargs)"
    ratio_row "Cold start to first painted frame" "$a" "$p" 1.3
    read -r a p <<<"$(pair_ms import_jpeg | xargs)"
    ratio_row "Import 48 MP JPEG, whole process" "$a" "$p" 1.0
    memory_row "Import 48 MP JPEG, peak RSS" "$(peak_kib import_jpeg anchor)" \
        "$(peak_kib import_jpeg program)" 1.5
    read -r a p <<<"$(pair_ms import_png | xargs)"
    ratio_row "Import 100 MP PNG, whole process" "$a" "$p" 1.5
    budget_row "Import 48 MP JPEG, memory for decoding" import_jpeg
    budget_row "Import 100 MP JPEG, memory for decoding" import_jpeg100
    budget_row "Import 100 MP PNG, memory for decoding" import_png
    budget_row "Import 144 MP 16-bit RGBA PNG, memory for decoding" import_png16
    budget_row "Import 144 MP 1-bit BMP, memory for decoding" import_bmp1
    budget_row "Import 144 MP RLE8 BMP, memory for decoding" import_bmp_rle
    budget_row "Import 144 MP interlaced GIF, memory for decoding" import_gif
    budget_row "Import 144 MP group 4 TIFF, memory for decoding" import_tiff_fax
    p50=$(gb_value drag/repaint p50_ms)
    p99=$(gb_value drag/repaint p99_ms)
    row "Whole-window repaint during a drag, p50" "—" "$(ms "$p50")" "—" "≤ 2 ms" "$(verdict "$p50" 2)"
    row "Whole-window repaint during a drag, p99" "—" "$(ms "$p99")" "—" "≤ 4 ms" "$(verdict "$p99" 4)"
    ratio_row "Save: capture, encode, file on disk" "$(hf_median "$RESULTS/cjpeg.csv")" \
        "$(gb_value save/whole p50_ms)" 1.5
    ratio_row "Download 100 KB avatar, click to pixels" "$(hf_median "$RESULTS/curl.csv")" \
        "$(gb_value download/click_to_pixels p50_ms)" 1.2
    read -r _ idle _ <"$RESULTS/idle.active"
    row "Idle 10 s, window active: CPU time" "—" "$(ms "$idle")" "—" "< 5 ms" "$(verdict "$idle" 4.999)"
    memory_row "Memory at rest (VmRSS)" "$(cat "$RESULTS/rest.anchor")" \
        "$(cat "$RESULTS/rest.program")" 1.3
}

idle_figures() { # name
    local ticks ns wakeups
    read -r ticks ns wakeups <"$RESULTS/idle.$1"
    echo "$ticks ms / $ns ms / $wakeups"
}

summary_details() {
    local name a p
    echo '| Detail | Anchor | Pelomir |'
    echo '|---|---|---|'
    read -r a p <<<"$(pair_ms start_text | xargs)"
    echo "| start beside an anchor showing one line of Chinese text (median; ratio $(ratio "$a" "$p") ×) | $(ms "$a") | $(ms "$p") |"
    a=$(cat "$RESULTS/rest.anchor_text")
    p=$(cat "$RESULTS/rest.program")
    echo "| memory at rest beside that anchor (ratio $(ratio "$a" "$p") ×) | $(mib "$a") | $(mib "$p") |"
    for name in start import_jpeg import_png; do
        echo "| $name: CPU time (user+sys, mean of 5) | $(cpu_ms "$name" anchor) ms | $(cpu_ms "$name" program) ms |"
    done
    echo "| import_png: peak RSS | $(mib "$(peak_kib import_png anchor)") | $(mib "$(peak_kib import_png program)") |"
    echo "| in-process decode to 150×150: 48 MP JPEG / 100 MP PNG | — | $(gb_value import/decode_jpeg real_time) / $(gb_value import/decode_png real_time) ms |"
    echo "| repaint during a drag: max of 1000 | — | $(gb_value drag/repaint max_ms) ms |"
    echo "| repaint during a drag, GUI-thread CPU: p50 / p99 | — | $(gb_value drag/repaint cpu_p50_ms) / $(gb_value drag/repaint cpu_p99_ms) ms |"
    echo "| save p99 | — | $(gb_value save/whole p99_ms) ms |"
    echo "| save parts: capture / encode / synced write | — | $(gb_value save/part_capture real_time) / $(gb_value save/part_encode real_time) / $(gb_value save/part_write_synced real_time) ms |"
    echo "| same pixels in process: libjpeg with cjpeg's settings / unsynced write | $(gb_value save/anchor_encode real_time) / $(gb_value save/anchor_write real_time) ms | — |"
    echo "| download: p99; first click of a process | — | $(gb_value download/click_to_pixels p99_ms) ms; $(gb_value download/click_to_pixels first_ms) ms |"
    echo "| idle 10 s, window inactive ($PLATFORM): utime+stime / run time / wake-ups | $(idle_figures anchor) | $(idle_figures program) |"
    echo "| idle 10 s, window active (offscreen): utime+stime / run time / wake-ups | — | $(idle_figures active) |"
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
