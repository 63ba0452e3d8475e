#!/usr/bin/env bash
# Counts the hits of a few queries in a 1 GiB document against the open (ScanContents) of the
# same document, and times every keystroke of the titles filter over ~1 and ~12 million titles.
#   bench/compare-find.sh            build with ./dev bench (build-bench)
#   BUILD_DIR=... SIZE=... bench/compare-find.sh
#   SCRATCH=dir  where the documents go (default: a fresh folder under $TMPDIR or /tmp)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE=${SIZE:-1073741824}

if [ -n "${BUILD_DIR:-}" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" --target tl_findbench tl_gendoc
else
    BUILD_DIR=$ROOT/build-bench
    "$ROOT/dev" bench
fi
GEN=$BUILD_DIR/bench/scan/tl_gendoc
BENCH=$BUILD_DIR/bench/find/tl_findbench

SCRATCH=$(mktemp -d "${SCRATCH:-${TMPDIR:-/tmp}}/tomelet-find-bench.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$GEN" lf "$SIZE" "$SCRATCH/doc.txt"
for query in river "the river" Stone e zq; do
    "$BENCH" count "## " "$SCRATCH/doc.txt" "$query"
done
"$BENCH" count "## " "$SCRATCH/doc.txt" river words
rm "$SCRATCH/doc.txt"

# Every line a heading of about 25 bytes.
for titles in 31000000 310000000; do
    "$GEN" everyline "$titles" "$SCRATCH/titles.txt"
    "$BENCH" titles "## " "$SCRATCH/titles.txt" river "harbour wi" zq | grep -v '^keystroke'
    rm "$SCRATCH/titles.txt"
done
