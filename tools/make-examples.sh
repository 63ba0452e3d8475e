#!/usr/bin/env bash
# Regenerates the demo data in examples/: the long almanac and the two catalogue files, the
# latter written by the program's own SaveDB. Needs a build of tomelet_core (default: build/).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
python3 tools/make-almanac.py examples/docs/almanac.txt
cmake --build "$BUILD" --target tomelet_core >/dev/null
work=$(mktemp -d)
tool=$work/make_demo_catalogue
g++ -std=c++20 -O1 -Isrc tools/make_demo_catalogue.cpp "$BUILD/src/libtomelet_core.a" -o "$tool"
"$tool" examples
rm -rf "$work"
echo "examples/: almanac and catalogue written"
