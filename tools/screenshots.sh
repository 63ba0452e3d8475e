#!/usr/bin/env bash
# Makes docs/list-mode.png and docs/drop-down-mode.png: the demo catalogue opened in each
# interface mode, drawn on the offscreen platform by the demo window test; and
# docs/dark-palette.png: every window under a dark palette, by the dark palette test.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target tl_app_uitests >/dev/null
TL_SCREENSHOT_DIR=$PWD/docs QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/app/tl_app_uitests" --gtest_filter='DemoTest.Screenshots' >/dev/null
TL_SCREENSHOT_DIR=$PWD/docs QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/app/tl_app_uitests" --gtest_filter='DarkPaletteTest.Screenshot' >/dev/null
echo "docs/list-mode.png docs/drop-down-mode.png docs/dark-palette.png written"
