#!/usr/bin/env bash
# Times ScanContents against the floor (read() of the whole file into a fresh buffer) and
# grep -F -c '## ' on 1 GiB documents of each kind, each measurement its own process. The
# scan looks for "## ", or for "#!" in the worst case (a text of '#' that never holds it).
#   bench/compare-scan.sh            build with ./dev bench (build-bench), 1 GiB, 5 runs
#   BUILD_DIR=... SIZE=... RUNS=... KINDS="lf crlf" bench/compare-scan.sh
#   SCRATCH=dir  where the documents go (default: a fresh folder under $TMPDIR or /tmp)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE=${SIZE:-1073741824}
RUNS=${RUNS:-5}
KINDS=${KINDS:-"lf crlf mixed worst everyline"}

if [ -n "${BUILD_DIR:-}" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" --target tl_scanbench tl_gendoc
else
    BUILD_DIR=$ROOT/build-bench
    "$ROOT/dev" bench
fi
BIN=$BUILD_DIR/bench/scan
GEN=$BIN/tl_gendoc
BENCH=$BIN/tl_scanbench

SCRATCH=$(mktemp -d "${SCRATCH:-${TMPDIR:-/tmp}}/tomelet-scan-bench.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# time rss_kib of one measurement: "time <s> rss_kib <k>" is the last line tl_scanbench prints.
measure() {
    "$BENCH" time "$@" | awk '/^time / { print $2, $4 }' | tail -n 1
}

# median min max of the numbers on stdin
stats() {
    sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                        printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

echo "document size $SIZE bytes, $RUNS runs each, medians (min-max) of wall seconds"
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A scan_med
for kind in $KINDS; do
    key='## '
    [ "$kind" = worst ] && key='#!'
    doc=$SCRATCH/$kind.txt
    "$GEN" "$kind" "$SIZE" "$doc"
    cat "$doc" >/dev/null # into the page cache
    info=$("$BENCH" scan "$key" "$doc")
    : >"$SCRATCH/floor" >"$SCRATCH/scan" >"$SCRATCH/grep" >"$SCRATCH/rss"
    for ((run = 0; run < RUNS; run++)); do
        measure "$BENCH" floor "$doc" | awk '{ print $1 }' >>"$SCRATCH/floor"
        read -r t rss < <(measure "$BENCH" scan "$key" "$doc")
        echo "$t" >>"$SCRATCH/scan"
        echo "$rss" >>"$SCRATCH/rss"
        measure grep -F -c '## ' "$doc" | awk '{ print $1 }' >>"$SCRATCH/grep"
    done
    read -r fm fmin fmax < <(stats <"$SCRATCH/floor")
    read -r sm smin smax < <(stats <"$SCRATCH/scan")
    read -r gm gmin gmax < <(stats <"$SCRATCH/grep")
    rss=$(sort -n "$SCRATCH/rss" | tail -n 1)
    doc_text=$(awk '{ print $2 }' <<<"$info")
    scan_med[$kind]=$sm
    echo
    echo "== $kind (scan key '$key', grep key '## '): $info"
    printf '  %-14s %8s   %-17s\n' measure median min-max
    printf '  %-14s %8.3f   %.3f-%.3f\n' floor "$fm" "$fmin" "$fmax"
    printf '  %-14s %8.3f   %.3f-%.3f\n' ScanContents "$sm" "$smin" "$smax"
    printf '  %-14s %8.3f   %.3f-%.3f\n' "grep -F -c" "$gm" "$gmin" "$gmax"
    awk -v s="$sm" -v f="$fm" -v g="$gm" -v r="$rss" -v d="$doc_text" 'BEGIN {
        printf "  ScanContents / floor %.2fx (goal <= 1.3x), / grep %.2fx (goal <= 0.6x)\n", s / f, s / g;
        printf "  peak RSS of the scan %.1f MiB = %.3fx doc_text (goal <= 1.1x)\n", r / 1024, r * 1024 / d }'
    rm -f "$doc"
done
if [ -n "${scan_med[lf]:-}" ]; then
    echo
    for kind in worst everyline; do
        [ -n "${scan_med[$kind]:-}" ] || continue
        goal=1.5
        [ "$kind" = everyline ] && goal=2
        awk -v k="$kind" -v s="${scan_med[$kind]}" -v t="${scan_med[lf]}" -v g="$goal" \
            'BEGIN { printf "%s per byte against lf: %.2fx (goal <= %sx)\n", k, s / t, g }'
    done
fi
