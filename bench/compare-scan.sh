#!/usr/bin/env bash
# Times ScanContents against the floor (read() of the whole file into a fresh buffer), the
# file mapped with its position map built in one thread (the one pass over the bytes that
# opening without a copy needs, which ScanContents shares between two threads),
# grep -F -c '## ' and rg -c -F '## ' (when ripgrep is installed) on 1 GiB documents of each
# kind, each measurement its own process, with peak memory and private memory (resident pages
# that no file backs) beside the time. The scan looks for "## ", or for "#!" in the worst case
# (a text of '#' that never holds it).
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
RG=$(command -v rg || true)
[ -n "$RG" ] || echo "no rg (Debian package ripgrep, which ./dev bench installs): its column is left out" >&2

SCRATCH=$(mktemp -d "${SCRATCH:-${TMPDIR:-/tmp}}/tomelet-scan-bench.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# time rss_kib private_kib of one measurement: "time <s> rss_kib <k> private_kib <k>" is the
# last line tl_scanbench prints.
measure() {
    "$BENCH" time "$@" | awk '/^time / { print $2, $4, $6 }' | tail -n 1
}

# median min max of the numbers on stdin
stats() {
    sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                        printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

echo "document size $SIZE bytes, $RUNS runs each, medians (min-max) of wall seconds"
echo "machine: shared with other work, $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A scan_med
for kind in $KINDS; do
    key='## '
    [ "$kind" = worst ] && key='#!'
    doc=$SCRATCH/$kind.txt
    "$GEN" "$kind" "$SIZE" "$doc"
    cat "$doc" >/dev/null # into the page cache
    info=$("$BENCH" scan "$key" "$doc")
    tools=(floor map scan grep)
    [ -n "$RG" ] && tools+=(rg)
    for tool in "${tools[@]}"; do : >"$SCRATCH/$tool" >"$SCRATCH/$tool.rss" >"$SCRATCH/$tool.private"; done
    for ((run = 0; run < RUNS; run++)); do
        for tool in "${tools[@]}"; do
            case $tool in
                floor) command=("$BENCH" floor "$doc") ;;
                map) command=("$BENCH" map "$doc") ;;
                scan) command=("$BENCH" scan "$key" "$doc") ;;
                grep) command=(grep -F -c '## ' "$doc") ;;
                rg) command=("$RG" -c -F '## ' "$doc") ;;
            esac
            read -r t rss private < <(measure "${command[@]}")
            echo "$t" >>"$SCRATCH/$tool"
            echo "$rss" >>"$SCRATCH/$tool.rss"
            echo "$private" >>"$SCRATCH/$tool.private"
        done
    done
    doc_text=$(awk '{ print $2 }' <<<"$info")
    marks=$(awk '{ print $4 }' <<<"$info")
    held=$(awk '{ print $8 }' <<<"$info")
    echo
    echo "== $kind (scan key '$key', grep and rg key '## '): $info"
    printf '  %-14s %8s   %-13s %13s %16s\n' measure median min-max "peak RSS MiB" "peak private MiB"
    declare -A med=()
    for tool in "${tools[@]}"; do
        read -r m lo hi < <(stats <"$SCRATCH/$tool")
        med[$tool]=$m
        rss=$(sort -n "$SCRATCH/$tool.rss" | tail -n 1)
        private=$(sort -n "$SCRATCH/$tool.private" | tail -n 1)
        case $tool in
            scan) label=ScanContents ;;
            map) label="mapped + map" ;;
            grep) label="grep -F -c" ;;
            rg) label="rg -c -F" ;;
            *) label=$tool ;;
        esac
        printf '  %-14s %8.3f   %.3f-%.3f %13.1f %16.1f\n' "$label" "$m" "$lo" "$hi" \
            "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(awk -v k="$private" 'BEGIN { print k / 1024 }')"
        if [ "$tool" = scan ]; then scan_rss=$rss; fi
    done
    scan_med[$kind]=${med[scan]}
    awk -v s="${med[scan]}" -v f="${med[floor]}" -v g="${med[grep]}" -v r="$scan_rss" -v d="$doc_text" 'BEGIN {
        printf "  ScanContents / floor %.2fx (goal <= 1.3x), / grep %.2fx (goal <= 0.6x)\n", s / f, s / g;
        printf "  peak RSS of the scan %.1f MiB = %.3fx doc_text (goal <= 1.1x)\n", r / 1024, r * 1024 / d }'
    [ -z "$RG" ] || awk -v s="${med[scan]}" -v g="${med[rg]}" 'BEGIN {
        printf "  ScanContents / rg %.2fx (goal <= 1.5x)\n", s / g }'
    awk -v h="$held" -v m="$marks" 'BEGIN {
        goal = 64 + m * 32 / 1048576;
        printf "  private memory held by the open document %.1f MiB (goal <= %.1f MiB: 64 MiB + 32 bytes per heading)\n", h / 1024, goal }'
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
