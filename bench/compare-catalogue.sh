#!/usr/bin/env bash
# Builds and runs the catalogue benchmark once, then prints the medians of its repetitions
# (wall clock, with the processor time beside it) and the ratios that matter: time per
# section from 1,000 to 65,535 sections, LoadDB of the largest catalogue, and SaveDB against
# a plain writer of the same bytes.
#   bench/compare-catalogue.sh [repetitions]      (BUILD_DIR, TOMELET_BENCH_DIR may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
REPS=${1:-9}

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target bench_catalogue -j 2 >/dev/null

"$BUILD_DIR/bench/catalogue/bench_catalogue" --benchmark_repetitions="$REPS" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
awk -F, '
    # name,iterations,real_time,cpu_time,time_unit,...  e.g. "BM_SaveDB/1000/real_time_median"
    $1 ~ /_median"?$/ {
        name = $1; gsub(/"/, "", name)
        split(name, part, "/")
        op = part[1]; sub(/^BM_/, "", op)
        n = part[2]
        scale = 1
        if ($5 == "ns") scale = 0.001; else if ($5 == "ms") scale = 1000; else if ($5 == "s") scale = 1e6
        us[op, n] = $3 * scale
        cpu[op, n] = $4 * scale
        if (!(op in seen)) { seen[op] = 1; ops[++nops] = op }
    }
    END {
        split("1000 10000 65535", sizes, " ")
        printf "%-12s %8s %12s %18s %12s\n", "operation", "sections", "median (us)", "per section (ns)", "cpu (us)"
        for (i = 1; i <= nops; ++i)
            for (j = 1; j <= 3; ++j) {
                n = sizes[j]
                printf "%-12s %8d %12.1f %18.1f %12.1f\n", ops[i], n, us[ops[i], n], us[ops[i], n] * 1000 / n, cpu[ops[i], n]
            }
        print ""
        print "per section, 65,535 against 1,000 (goal: at most 1.5):"
        for (i = 1; i <= nops; ++i) {
            op = ops[i]
            printf "  %-12s %.2f\n", op, (us[op, 65535] / 65535) / (us[op, 1000] / 1000)
        }
        printf "LoadDB of 65,535 sections: %.1f ms, %.1f ms into an empty tree (goal: at most 50 ms)\n",
            us["LoadDB", 65535] / 1000, us["LoadDBEmpty", 65535] / 1000
        print "SaveDB against the plain writer (goal: at most 1.5):"
        for (j = 1; j <= 3; ++j) {
            n = sizes[j]
            printf "  %5d sections %.2f\n", n, us["SaveDB", n] / us["PlainWrite", n]
        }
    }'
