#!/usr/bin/env bash
# Times deciding a document's encoding against ScanContents on 1 GiB documents of each kind:
# plain ASCII (lf), Russian in UTF-8, in Windows-1251 and in UTF-16 LE with a byte-order mark.
# Goal: the decision costs at most 5% of ScanContents. The scan looks for "## "; on the
# Windows-1251 document it also looks for a key typed in Russian, which is searched again in
# that encoding once the encoding is decided.
#   bench/compare-encoding.sh            build with ./dev bench (build-bench), 1 GiB, 3 runs
#   BUILD_DIR=... SIZE=... RUNS=... KINDS="utf8 cp1251" bench/compare-encoding.sh
#   SCRATCH=dir  where the documents go (default: a fresh folder under $TMPDIR or /tmp)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE=${SIZE:-1073741824}
RUNS=${RUNS:-3}
KINDS=${KINDS:-"lf utf8 cp1251 utf16le"}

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

SCRATCH=$(mktemp -d "${SCRATCH:-${TMPDIR:-/tmp}}/tomelet-encoding-bench.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# median of the numbers on stdin
median() {
    sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

scan_median() { # key path
    for ((run = 0; run < RUNS; run++)); do
        "$BENCH" time "$BENCH" scan "$1" "$2" | awk '/^time / { print $2 }' | tail -n 1
    done | median
}

echo "document size $SIZE bytes, $RUNS runs of each scan (median), decision best of 5"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in $KINDS; do
    doc=$SCRATCH/$kind.txt
    "$GEN" "$kind" "$SIZE" "$doc"
    cat "$doc" >/dev/null # into the page cache
    read -r _ decided _ decide _ ascii < <("$BENCH" decide "$doc")
    scan=$(scan_median '## ' "$doc")
    echo
    echo "== $kind: decided $decided"
    awk -v s="$scan" -v d="$decide" -v a="$ascii" 'BEGIN {
        printf "  ScanContents %.3f s; deciding %.1f ms = %.2f%% of it (goal <= 5%%)\n", s, d * 1000, d / s * 100;
        printf "  (the ASCII check of the read, over the whole text at once: %.1f ms = %.2f%%)\n", a * 1000, a / s * 100 }'
    if [ "$kind" = cp1251 ]; then
        again=$(scan_median 'глава' "$doc")
        awk -v s="$again" 'BEGIN { printf "  ScanContents with a key typed in Russian: %.3f s\n", s }'
    fi
    rm -f "$doc"
done
