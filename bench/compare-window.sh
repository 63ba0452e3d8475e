#!/usr/bin/env bash
# Drives the real main window on the offscreen platform and compares it with the reader core
# alone, each measurement in its own process (so that peak memory is per measurement):
#   - opening a 1 GiB document (LF, a heading every ~50 lines) in each interface mode,
#     against ScanContents alone (goal: within 1.3x), and ScanContents alone against
#     rg -c -F on the same file (when ripgrep is installed);
#   - private memory (resident pages no file backs) with the document open, beside the peak;
#   - opening a 256 MiB document with a heading on every line in each mode, against
#     ScanContents alone, in time and in peak memory (goal: within 1.5x each);
#   - opening the drop-down list with about a million entries (goal: within 100 ms, as wide as
#     its widest title + 8 px);
#   - showing a 1 MB section (goal: within 50 ms) and a 16 MB section (goal: within 1.2x a bare
#     setPlainText of the same text into the same pane);
#   - the progress bar changes at most 101 times per scan;
#   - a 600 MiB document that is one line (one heading, one section): the contents shown and
#     the section's first screen shown each within 2x ScanContents alone, the peak memory with
#     the whole section in the pane within 3x the document;
#   - a 500 MiB document (LF) opened through the open window on an X server (xvfb-run), the
#     screen sampled every 16 ms from another thread: time from "Open" to the contents shown,
#     frames that showed the bar and in which it moved (goal: in most of them), frames that
#     still showed the closed open window (goal: none), the longest time the event loop stood
#     still (goal: 100 ms), bar paints (goal: 101); and Escape 150 ms into such an open (goal:
#     the open is cancelled and the window empty again within 100 ms).
#   bench/compare-window.sh                build with ./dev bench (build-bench), 5 runs
#   BUILD_DIR=... RUNS=... SCRATCH=dir BIG=bytes EVERY=bytes ONELINE=bytes FRAMES=bytes \
#       bench/compare-window.sh
#   PARTS="oneline" RUNS=1 bench/compare-window.sh   only some of: big every drop sections oneline
#                                                     frames
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-5}
BIG=${BIG:-1073741824}
EVERY=${EVERY:-268435456}
ONELINE=${ONELINE:-629145600}
FRAMES=${FRAMES:-524288000}
PARTS=" ${PARTS:-big every drop sections oneline frames} "
part() { [[ $PARTS == *" $1 "* ]]; }
# The frames part samples a real screen: an X server of its own, without a window manager.
X_RUN=(xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb)
if part frames && ! command -v xvfb-run >/dev/null; then
    echo "no xvfb-run (Debian package xvfb): the frames part is left out" >&2
    PARTS=${PARTS/ frames / }
fi

if [ -n "${BUILD_DIR:-}" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" --target tl_bench_window tl_gendoc tl_scanbench >/dev/null
else
    BUILD_DIR=$ROOT/build-bench
    "$ROOT/dev" bench >/dev/null
fi
GEN=$BUILD_DIR/bench/scan/tl_gendoc
TIMER=$BUILD_DIR/bench/scan/tl_scanbench
RG=$(command -v rg || true)
[ -n "$RG" ] || echo "no rg (Debian package ripgrep, which ./dev bench installs): it is left out" >&2
BENCH=$BUILD_DIR/bench/window/tl_bench_window

SCRATCH=$(mktemp -d "${SCRATCH:-${TMPDIR:-/tmp}}/tomelet-window-bench.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
export TOMELET_BENCH_DIR=$SCRATCH
export QT_QPA_PLATFORM=offscreen

echo "making documents in $SCRATCH"
part big && "$GEN" lf "$BIG" "$SCRATCH/big.txt"
part every && "$GEN" everyline "$EVERY" "$SCRATCH/every.txt"
part drop && "$GEN" everyline 27000000 "$SCRATCH/drop1m.txt"
part oneline && "$GEN" oneline "$ONELINE" "$SCRATCH/oneline.txt"
part frames && "$GEN" lf "$FRAMES" "$SCRATCH/frames.txt"
printf '## tiny\n' >"$SCRATCH/tiny.txt"
section_doc() { # bytes out: one long section between two "@@" headings
    printf '@@ long section\n' >"$2"
    "$GEN" lf "$1" "$SCRATCH/body.txt"
    cat "$SCRATCH/body.txt" >>"$2"
    printf '\n@@ short section\nend\n' >>"$2"
    rm "$SCRATCH/body.txt"
}
if part sections; then
    section_doc 1048576 "$SCRATCH/sec1m.txt"
    section_doc 16777216 "$SCRATCH/sec16m.txt"
fi
cat "$SCRATCH"/*.txt >/dev/null # into the page cache

# One run of one benchmark: prints "real_ms counter=value ..." from its CSV line.
run_one() {
    local run=("$BENCH")
    [[ $1 == *Watched/* ]] && run=("${X_RUN[@]}" "$BENCH")
    "${run[@]}" --benchmark_filter="^$1/" --benchmark_format=csv 2>/dev/null | awk -F, '
        /^name,/ { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); col[$i] = i }; next }
        /^"/ {
            line = $col["real_time"]
            for (name in col)
                if (name !~ /^(name|iterations|real_time|cpu_time|time_unit|bytes_per_second|items_per_second|label|error_occurred|error_message)$/ && $col[name] != "")
                    line = line " " name "=" $col[name]
            if ($col["error_occurred"] == "true") line = line " ERROR=" $col["error_message"]
            print line
        }'
}

declare -A MED PEAK EXTRA
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() { # benchmark name
    local name=$1 times="" peak=0 last=""
    for ((run = 0; run < RUNS; run++)); do
        last=$(run_one "$name")
        case $last in ''|*ERROR=*) echo "$name failed: ${last:-no result}" >&2; exit 1 ;; esac
        times+="${last%% *}"$'\n'
        p=$(grep -o 'peak_MB=[0-9.e+]*' <<<"$last" | cut -d= -f2 || true)
        [ -n "$p" ] && peak=$(awk -v a="$peak" -v b="$p" 'BEGIN { print (b > a ? b : a) }')
    done
    MED[$name]=$(median <<<"${times%$'\n'}")
    PEAK[$name]=$peak
    EXTRA[$name]=${last#* }
    printf '%-26s median %9s ms  (%s)\n' "$name" "${MED[$name]}" "${EXTRA[$name]}"
}

echo "machine: shared with other work, $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg); $RUNS runs each, each run its own process"
names=()
for doc in big every; do
    part $doc && names+=("ScanAlone/$doc" "OpenList/$doc" "OpenDrop/$doc")
done
part drop && names+=(DropDownFirst/1M DropDownAgain/1M)
part sections && names+=(Section/sec1m BareSetPlainText/sec1m Section/sec16m BareSetPlainText/sec16m)
part oneline && names+=(ScanAlone/oneline OpenList/oneline OpenDrop/oneline DropDownFirst/oneline Section/oneline)
part frames && names+=(OpenWatched/frames EscapeWatched/frames)
for name in "${names[@]}"; do
    measure "$name"
done
# The same documents through rg, each run its own process timed from outside.
for doc in big every; do
    { part $doc && [ -n "$RG" ]; } || continue
    times=""
    for ((run = 0; run < RUNS; run++)); do
        t=$("$TIMER" time "$RG" -c -F '##' "$SCRATCH/$doc.txt" | awk '/^time / { print $2 * 1000 }')
        times+="$t"$'\n'
    done
    MED[rg/$doc]=$(median <<<"${times%$'\n'}")
    printf '%-26s median %9s ms\n' "rg -c -F/$doc" "${MED[rg/$doc]}"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v + 0 == v && v <= g ? "ok" : "MISSED") }'; }
counter() { grep -oE "(^| )$2=[-0-9.e+]*" <<<"${EXTRA[$1]}" | cut -d= -f2; }

echo
echo "goal                                           measured     goal   verdict"
for doc in big every; do
    part $doc || continue
    goal=1.3; [ $doc = every ] && goal=1.5
    for mode in List Drop; do
        r=$(ratio "${MED[Open$mode/$doc]}" "${MED[ScanAlone/$doc]}")
        printf '%-46s %8sx %7sx   %s\n' "open $doc in $mode mode / scan alone (time)" "$r" "$goal" "$(verdict "$r" "$goal")"
    done
done
for doc in big every; do
    { part $doc && [ -n "$RG" ]; } || continue
    r=$(ratio "${MED[ScanAlone/$doc]}" "${MED[rg/$doc]}")
    printf '%-46s %8sx %7sx   %s\n' "scan $doc alone / rg -c -F (time)" "$r" 1.5 "$(verdict "$r" 1.5)"
done
for doc in big every; do
    part $doc || continue
    for mode in List Drop; do
        entries=$(counter "Open$mode/$doc" entries)
        private=$(counter "Open$mode/$doc" private_MB)
        goal=$(awk -v n="$entries" 'BEGIN { printf "%.1f", 64 + n * 32 / 1048576 }')
        printf '%-46s %5.1f MB %5s MB   %s   (64 MiB + 32 bytes per heading; peak %s MB)\n' "private memory, $doc open in $mode mode" "$private" "$goal" "$(verdict "$private" "$goal")" "${PEAK[Open$mode/$doc]}"
    done
done
if part every; then
    for mode in List Drop; do
        r=$(ratio "${PEAK[Open$mode/every]}" "${PEAK[ScanAlone/every]}")
        printf '%-46s %8sx %7sx   %s   (%s MB against %s MB)\n' "open every in $mode mode / scan alone (peak)" "$r" 1.5 "$(verdict "$r" 1.5)" "${PEAK[Open$mode/every]}" "${PEAK[ScanAlone/every]}"
    done
fi
if part drop; then
    printf '%-46s %7s ms %6s ms   %s\n' "drop-down list, first opening" "${MED[DropDownFirst/1M]}" 100 "$(verdict "${MED[DropDownFirst/1M]}" 100)"
    printf '%-46s %7s ms %6s ms   %s\n' "drop-down list, later openings" "${MED[DropDownAgain/1M]}" 100 "$(verdict "${MED[DropDownAgain/1M]}" 100)"
    room=$(counter DropDownFirst/1M text_room_px); want=$(counter DropDownFirst/1M widest_plus_8_px); box=$(counter DropDownFirst/1M box_px)
    [ "$(awk -v w="$want" -v b="$box" 'BEGIN { print (w > b ? w : b) }')" -le "$room" ] && wv=ok || wv=MISSED
    printf '%-46s %7s px %6s px   %s   (box %s px, %s entries)\n' "drop-down list text room / widest + 8" "$room" "$want" "$wv" "$box" "$(counter DropDownFirst/1M entries)"
fi
if part sections; then
    printf '%-46s %7s ms %6s ms   %s\n' "1 MB section" "${MED[Section/sec1m]}" 50 "$(verdict "${MED[Section/sec1m]}" 50)"
    r=$(ratio "${MED[Section/sec16m]}" "${MED[BareSetPlainText/sec16m]}")
    printf '%-46s %8sx %7sx   %s   (all of it in after %s ms)\n' "16 MB section / bare setPlainText" "$r" 1.2 "$(verdict "$r" 1.2)" "$(counter Section/sec16m all_filled_ms)"
fi
for doc in big every; do
    part $doc || continue
    for mode in List Drop; do
        b=$(counter "Open$mode/$doc" bar_paints)
        printf '%-46s %8s %8s   %s\n' "bar paints per scan, Open$mode/$doc" "$b" 101 "$(verdict "$b" 101)"
    done
done
if part oneline; then
    for name in OpenList/oneline OpenDrop/oneline Section/oneline; do
        # The section: its first screen; all of it is in after all_filled_ms.
        r=$(ratio "${MED[$name]}" "${MED[ScanAlone/oneline]}")
        printf '%-46s %8sx %7sx   %s   (%s ms against %s ms)\n' "$name / scan alone (time)" "$r" 2 "$(verdict "$r" 2)" "${MED[$name]}" "${MED[ScanAlone/oneline]}"
    done
    doc_mb=$(awk -v b="$ONELINE" 'BEGIN { printf "%.1f", b / 1048576 }')
    r=$(ratio "${PEAK[Section/oneline]}" "$doc_mb")
    printf '%-46s %8sx %7sx   %s   (%s MB against a %s MB document)\n' "Section/oneline peak / document" "$r" 3 "$(verdict "$r" 3)" "${PEAK[Section/oneline]}" "$doc_mb"
    printf '%-46s %7s ms            (the scan alone peaks at %s MB)\n' "Section/oneline, all of the section in" "$(counter Section/oneline all_filled_ms)" "${PEAK[ScanAlone/oneline]}"
fi
if part frames; then
    w=OpenWatched/frames
    e=EscapeWatched/frames
    mb=$(awk -v b="$FRAMES" 'BEGIN { printf "%.0f", b / 1048576 }')
    frames=$(counter $w frames)
    moved=$(counter $w bar_moved_frames)
    half=$(awk -v f="$frames" 'BEGIN { printf "%d", (f + 1) / 2 }')
    [ "$moved" -ge "$half" ] && mv=ok || mv=MISSED
    printf '%-46s %7s ms            (%s entries, peak %s MB)\n' "open $mb MiB through the open window" "$(counter $w open_ms)" "$(counter $w entries)" "${PEAK[$w]}"
    printf '%-46s %8s            (one every 16 ms from Open to contents shown)\n' "  frames sampled" "$frames"
    printf '%-46s %8s            (the first %s ms after Open)\n' "  frames showing the bar" "$(counter $w bar_frames)" "$(counter $w first_bar_ms)"
    printf '%-46s %8s %8s   %s\n' "  frames in which the bar moved" "$moved" ">=$half" "$mv"
    printf '%-46s %8s %8s   %s\n' "  frames still showing the closed open window" "$(counter $w ghost_frames)" 0 "$(verdict "$(counter $w ghost_frames)" 0)"
    printf '%-46s %7s ms %6s ms   %s\n' "  longest time the event loop stood still" "$(counter $w longest_stall_ms)" 100 "$(verdict "$(counter $w longest_stall_ms)" 100)"
    printf '%-46s %8s %8s   %s\n' "  bar paints" "$(counter $w bar_paints)" 101 "$(verdict "$(counter $w bar_paints)" 101)"
    if [ "$(counter $e cancelled)" = 1 ]; then
        cv=ok; ev=$(verdict "$(counter $e escape_to_empty_ms)" 100)
    else
        cv=MISSED; ev=MISSED
    fi
    printf '%-46s %8s %8s   %s   (Escape read %s ms late)\n' "Escape 150 ms into the open: cancelled" "$(counter $e cancelled)" 1 "$cv" "$(counter $e escape_read_late_ms)"
    printf '%-46s %7s ms %6s ms   %s\n' "  from Escape to the window empty again" "$(counter $e escape_to_empty_ms)" 100 "$ev"
fi
