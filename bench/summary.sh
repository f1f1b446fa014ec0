# The summary tables of bench/run.sh, read from the files its measurements left in $RESULTS.
# Sourced by run.sh; uses its helpers (median, mean, column, hf_median, gb_value, machine).

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 == 0 || b == "n/a") print "n/a"; else printf "%.2f", b / a }'; }

# verdict VALUE LIMIT: met when VALUE <= LIMIT.
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { if (v == "n/a") print "n/a"; else print (v <= l) ? "met" : "**missed**" }'; }

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }

row() { # what anchor program ratio target verdict
    printf '| %s | %s | %s | %s | %s | %s |\n' "$@"
}

ms() { awk -v v="$1" 'BEGIN { if (v == "n/a") print v; else printf "%.2f ms", v }'; }

ratio_row() { # what anchor-ms program-ms limit
    local r
    r=$(ratio "$2" "$3")
    row "$1" "$(ms "$2")" "$(ms "$3")" "$r ×" "≤ $4 ×" "$(verdict "$r" "$4")"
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
# field FILE KEY: the value after KEY on each line of a "key value key value" file.
field() { awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1) }' "$1"; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a - b }'; }

# "photo48.png" -> "48 MP PNG"
described() { sed -E 's/^photo([0-9]+)\.(.*)$/\1 MP \2/' <<<"$1" | tr a-z A-Z | sed 's/JPG/JPEG/'; }

peak_rows() {
    local entry name what v p d
    for entry in photo12.jpg photo48.jpg photo100.jpg photo48.png; do
        name=${entry/./_}
        what=$(described "$entry")
        v=$(column "$RESULTS/peak_$name" 1 | median)
        p=$(column "$RESULTS/peak_$name" 2 | median)
        d=$(column "$RESULTS/peak_$name" 3 | median)
        row "peak memory of an import, $what, real program: paste / file dialog" "$(mib "$v")" \
            "$(mib "$p") / $(mib "$d")" "$(ratio "$v" "$p") / $(ratio "$v" "$d") ×" "≤ 1.0 ×" \
            "$(verdict "$(ratio "$v" "$d")" 1.0)"
    done
}

summary_targets() {
    local a p before after grown keys
    echo '| What | Anchor (median) | Pelomir (median) | Ratio | Target | Verdict |'
    echo '|---|---|---|---|---|---|'
    read -r a p <<<"$(pair_ms start_text | xargs)"
    ratio_row "start to first painted frame (warm), beside a Qt window showing one line of Chinese text" "$a" "$p" 1.10
    a=$(cat "$RESULTS/rest.anchor_text")
    p=$(cat "$RESULTS/rest.program")
    row "memory at rest (VmRSS), same anchor" "$(mib "$a")" "$(mib "$p")" "$(ratio "$a" "$p") ×" "≤ 1.05 ×" "$(verdict "$(ratio "$a" "$p")" 1.05)"
    peak_rows
    budget_row "import 100 MP JPEG, memory for decoding above a small import" import_jpeg100
    budget_row "import 144 MP 16-bit RGBA PNG, memory for decoding above a small import" import_png16
    budget_row "import 144 MP 1-bit BMP, memory for decoding above a small import" import_bmp1
    budget_row "import 144 MP RLE8 BMP, memory for decoding above a small import" import_bmp_rle
    budget_row "import 144 MP interlaced GIF, memory for decoding above a small import" import_gif
    budget_row "import 144 MP group 4 TIFF, memory for decoding above a small import" import_tiff_fax
    before=$(field "$RESULTS/grow" rss_before_kib)
    after=$(field "$RESULTS/grow" rss_after_kib)
    grown=$(awk -v a="$before" -v b="$after" 'BEGIN { if (a == "" || b == "") print "n/a"; else printf "%.0f", (b - a) * 1024 / 1e6 }')
    row "memory after 20 imports of 10 MB photos (paste), above the start" "—" "+$grown MB ($(mib "$before") → $(mib "$after"))" "—" "≤ +100 MB" "$(verdict "$grown" 100)"
    keys=$(field "$RESULTS/keys" p99_ms | median)
    row "key press answered during a 48 MP PNG import, p99 (median of 3 imports)" "—" "$(ms "$keys")" "—" "≤ 50 ms" "$(verdict "$keys" 50)"
    ratio_row "save, click to file in place, beside libjpeg-turbo in process + synced write" \
        "$(gb_value save/alternating anchor_p50_ms)" "$(gb_value save/alternating click_p50_ms)" 1.2
    ratio_row "download, Enter to pixels, beside a libcurl transfer in process" \
        "$(gb_value download/enter anchor_p50_ms)" "$(gb_value download/enter p50_ms)" 1.5
    animation_rows
    read -r a p <<<"$(pair_ms cli_export | xargs)"
    ratio_row "pelomir export of a 12 MP photo and a sticker to 640 PNG, beside vips thumbnail + composite" "$a" "$p" 1.2
    read -r a p <<<"$(pair_ms cli_batch | xargs)"
    ratio_row "pelomir batch of 200 numbers (50 ms answers), beside 4 parallel curl + our batch without delay" "$a" "$p" 1.2
    p=$(peak_kib cli_batch program)
    row "pelomir batch of 200 numbers, peak memory" "—" "$(mib "$p")" "—" "≤ 200 MB" "$(verdict "$p" $((200 * 1000 * 1000 / 1024)))"
    p=$(gb_value drag/step_to_pixels p99_ms)
    row "pointer step to pixels while dragging, p99" "—" "$(ms "$p")" "—" "≤ 4 ms" "$(verdict "$p" 4)"
    p=$(gb_value drag/sticker_step_64 p99_ms)
    row "pointer step to pixels while dragging a sticker among 64, p99" "—" "$(ms "$p")" "—" "≤ 4 ms" "$(verdict "$p" 4)"
    grown=$(sticker_growth "$RESULTS/stickers")
    row "memory at rest with 64 stickers (the built-in icons in turn), above none (median of 3)" "—" "+$grown MB" "—" "≤ +64 MB" "$(verdict "$grown" 64)"
}

file_kib() { awk -v b="$(stat -c %s "$1" 2>/dev/null || echo 0)" 'BEGIN { printf "%.0f", b / 1024 }'; }

# The animated GIF export beside vips and gifsicle: time, size and quality.
animation_rows() {
    local out=$RESULTS/animation name='animatedExport/gif2_webp3:2' a p r ours theirs
    a=$(hf_median "$RESULTS/vips_gif.csv")
    p=$(GB_JSON=$RESULTS/animation.json gb_value "$name" real_time)
    ratio_row "animated GIF export, 100 frames of 640 × 640 and a sticker (in process), beside \`vips copy in.gif out.gif\` of the same frames drawn" "$a" "$p" 1.0
    a=$(file_kib "$out/gifsicle.gif")
    p=$(file_kib "$out/out.gif")
    r=$(ratio "$a" "$p")
    row "its size, beside \`gifsicle -O3 --colors 256\` of vips' file (vips' own: $(file_kib "$out/vips.gif") KiB)" "$a KiB" "$p KiB" "$r ×" "≤ 1.1 ×" "$(verdict "$r" 1.1)"
    ours=$(GB_JSON=$RESULTS/animation.json gb_value "$name" mean_PSNR_dB)
    theirs=$(GB_JSON=$RESULTS/animation_vips.json gb_value "$name" compared_PSNR_dB)
    row "its quality, mean PSNR of the decoded frames against the frames drawn, beside vips'" "$theirs dB" "$ours dB" "—" "≥ vips'" \
        "$(awk -v o="$ours" -v t="$theirs" 'BEGIN { print (o + 0 >= t + 0) ? "met" : "**missed**" }')"
}

# sticker_growth FILE: the median growth in MB from rss_before_kib to rss_after_kib, a run a line.
sticker_growth() {
    awk '{ for (i = 1; i < NF; ++i) { if ($i == "rss_before_kib") b = $(i + 1); if ($i == "rss_after_kib") a = $(i + 1) }
           if (b != "" && a != "") printf "%.0f\n", (a - b) * 1024 / 1e6 }' "$1" | median
}

import_rows() {
    local name a p ta tp
    read -r ta tp <<<"$(pair_ms import_tiny_jpg | xargs)"
    echo "| 100 × 100 JPEG: each side's process start | $(ms "$ta") | $(ms "$tp") | $(ratio "$ta" "$tp") × | | |"
    for name in photo12_jpg photo48_jpg photo100_jpg photo48_png; do
        [ "$name" = photo48_png ] && read -r ta tp <<<"$(pair_ms import_tiny_png | xargs)"
        read -r a p <<<"$(pair_ms "import_$name" | xargs)"
        echo "| ${name/_/.} | $(ms "$a") | $(ms "$p") | $(ratio "$a" "$p") × | $(minus "$a" "$ta") / $(minus "$p" "$tp") ms | $(ratio "$(minus "$a" "$ta")" "$(minus "$p" "$tp")") × |"
    done
    read -r ta tp <<<"$(pair_ms import_tiny_png | xargs)"
    echo "| 100 × 100 PNG: each side's process start | $(ms "$ta") | $(ms "$tp") | $(ratio "$ta" "$tp") × | | |"
}

held_rows() {
    local name a p
    for name in photo12_jpg photo48_jpg photo100_jpg photo48_png; do
        read -r a p <<<"$(pair_ms "held_$name" | xargs)"
        echo "| ${name/_/.} | $(ms "$a") | $(ms "$p") | $(ratio "$a" "$p") × |"
    done
}

summary_imports() {
    echo '| Import (whole process, median) | vipsthumbnail | pelomir_import_bench | Ratio | Above start: vips / Pelomir | Ratio |'
    echo '|---|---|---|---|---|---|'
    import_rows
    echo
    echo '| Import (whole process, median) | vipsthumbnail to 2048 px | pelomir_import_bench | Ratio |'
    echo '|---|---|---|---|'
    held_rows
    echo
    echo 'Where the time of an import goes (perf, share of samples by shared object):'
    echo
    for name in jpeg png; do
        echo "- 48 MP ${name^^}: $(awk 'NF >= 2 { printf "%s%s %s", sep, $2, $1; sep = ", " }' "$RESULTS/profile_$name.dso" | head -c 300)"
    done
}

idle_figures() { # name
    local ticks ns wakeups
    read -r ticks ns wakeups <"$RESULTS/idle.$1"
    echo "$ticks ms / $ns ms / $wakeups"
}

cold_row() {
    if [ -s "$RESULTS/cold.times" ]; then
        local a p
        read -r a p <<<"$(pair_ms cold | xargs)"
        echo "| first start after dropping the page cache, beside the text window (median of 5; ratio $(ratio "$a" "$p") ×) | $(ms "$a") | $(ms "$p") |"
    else
        echo "| first start after dropping the page cache | $(cat "$RESULTS/cold.note" 2>/dev/null) | — |"
    fi
}

summary_details() {
    local a p
    echo '| Detail | Anchor | Pelomir |'
    echo '|---|---|---|'
    cold_row
    read -r a p <<<"$(pair_ms start | xargs)"
    echo "| warm start beside an empty Qt window (median; ratio $(ratio "$a" "$p") ×) | $(ms "$a") | $(ms "$p") |"
    a=$(cat "$RESULTS/rest.anchor")
    echo "| memory at rest beside the empty window (ratio $(ratio "$a" "$(cat "$RESULTS/rest.program")") ×) | $(mib "$a") | $(mib "$(cat "$RESULTS/rest.program")") |"
    echo "| start: CPU time (user+sys, mean of 5) | $(cpu_ms start anchor) ms | $(cpu_ms start program) ms |"
    local sa=save/alternating
    a=$(gb_value $sa anchor_p50_ms)
    echo "| save beside the durable anchor (the same encode, then temp file, flush, rename, folder flush): click to file (ratio $(ratio "$(gb_value $sa durable_anchor_p50_ms)" "$(gb_value $sa click_p50_ms)") ×) | $(ms "$(gb_value $sa durable_anchor_p50_ms)") | $(ms "$(gb_value $sa click_p50_ms)") |"
    echo "| save in process, what the handler does before its message (ratio $(ratio "$a" "$(gb_value $sa inprocess_p50_ms)") ×) | $(ms "$a") | $(ms "$(gb_value $sa inprocess_p50_ms)") |"
    echo "| save: click until the message saying where the file went shows | — | $(ms "$(gb_value $sa message_p50_ms)") |"
    echo "| save: the write alone, synced file / SafeFileWriter (temp file, flush, rename, folder flush) | $(ms "$(gb_value $sa anchor_write_p50_ms)") | $(ms "$(gb_value $sa safe_write_p50_ms)") |"
    echo "| save p99: anchor / click to file | $(ms "$(gb_value $sa anchor_p99_ms)") | $(ms "$(gb_value $sa click_p99_ms)") |"
    echo "| save parts, apart: capture / encode / synced write; cjpeg's settings encode | $(ms "$(gb_value save/anchor_encode real_time)") | $(gb_value save/part_capture real_time) / $(gb_value save/part_encode real_time) / $(gb_value save/part_write_synced real_time) ms |"
    echo "| \`cjpeg\` whole process (hyperfine), for the record | $(ms "$(hf_median "$RESULTS/cjpeg.csv")") | — |"
    echo "| download: until the picture was shown (before its paint) / its parts on the GUI thread: client / decode / thread hand-off | — | $(ms "$(gb_value download/enter shown_p50_ms)") / $(ms "$(gb_value download/enter client_p50_ms)") / $(ms "$(gb_value download/enter decode_p50_ms)") / $(ms "$(gb_value download/enter handoff_p50_ms)") |"
    echo "| download p99; first download of a process | $(ms "$(gb_value download/enter anchor_p99_ms)") | $(ms "$(gb_value download/enter p99_ms)"); $(ms "$(gb_value download/enter first_ms)") |"
    echo "| \`curl\` whole process through the same proxy (hyperfine), for the record | $(ms "$(hf_median "$RESULTS/curl.csv")") | — |"
    echo "| whole-window repaint during a drag (repaint only): p50 / p99 | — | $(ms "$(gb_value drag/repaint p50_ms)") / $(ms "$(gb_value drag/repaint p99_ms)") |"
    echo "| pointer step to pixels: p50 / max of 1000; GUI-thread CPU p50 / p99 | — | $(ms "$(gb_value drag/step_to_pixels p50_ms)") / $(ms "$(gb_value drag/step_to_pixels max_ms)"); $(ms "$(gb_value drag/step_to_pixels cpu_p50_ms)") / $(ms "$(gb_value drag/step_to_pixels cpu_p99_ms)") |"
    echo "| key presses during a 48 MP PNG import: p50 / max (median of 3) | — | $(ms "$(field "$RESULTS/keys" p50_ms | median)") / $(ms "$(field "$RESULTS/keys" max_ms | median)") |"
    echo "| sticker among 64 dragged, pointer step to pixels: p50 / max; GUI-thread CPU p50 / p99 | — | $(ms "$(gb_value drag/sticker_step_64 p50_ms)") / $(ms "$(gb_value drag/sticker_step_64 max_ms)"); $(ms "$(gb_value drag/sticker_step_64 cpu_p50_ms)") / $(ms "$(gb_value drag/sticker_step_64 cpu_p99_ms)") |"
    echo "| memory at rest with 64 stickers, each its own 512 × 512 photo (64 MiB of pixels by themselves), above none | — | +$(sticker_growth "$RESULTS/stickers_photos") MB |"
    echo "| in-process import to 150×150 (held at 2048 px, then scaled): 48 MP JPEG / 48 MP PNG | — | $(gb_value import/decode_jpeg real_time) / $(gb_value import/decode_png real_time) ms |"
    echo "| the same decoded straight to 150×150, as the boxes once did: 48 MP JPEG / 48 MP PNG | — | $(gb_value import/box_decode_jpeg real_time) / $(gb_value import/box_decode_png real_time) ms |"
    echo "| a held 2048 × 1536 picture scaled to the avatar box (its first paint) | — | $(gb_value import/part_scale_held real_time) ms |"
    echo "| idle 10 s, window inactive ($PLATFORM): utime+stime / run time / wake-ups | $(idle_figures anchor) | $(idle_figures program) |"
    echo "| idle 10 s, window active (offscreen): utime+stime / run time / wake-ups | — | $(idle_figures active) |"
    echo "| 10 s of a 150 × 150, 20-frame GIF avatar at 10 frames/s ($PLATFORM): utime+stime / run time / wake-ups | — | $(idle_figures animated) |"
}

summary() {
    echo "## Figures"
    echo
    machine
    echo
    summary_targets
    echo
    summary_imports
    echo
    summary_details
}
