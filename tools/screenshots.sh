#!/usr/bin/env bash
# Makes the README's pictures from the demo catalogue, drawn on the offscreen platform by the
# window tests: docs/list-mode.png, docs/find-bar.png and docs/drop-down-mode.png (each
# interface mode and the find bar, by the demo window test), docs/screenshot-editor.png (the
# catalogue editor) and docs/dark-palette.png (every window under a dark palette).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target tl_app_uitests tl_catalogue_uitests >/dev/null
TL_SCREENSHOT_DIR=$PWD/docs QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/app/tl_app_uitests" --gtest_filter='DemoTest.Screenshots' >/dev/null
TL_EDITOR_SCREENSHOT=$PWD/docs/screenshot-editor.png QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/catalogue_ui/tl_catalogue_uitests" \
    --gtest_filter='EditorTest.ScreenshotWhenAskedFor' >/dev/null
TL_SCREENSHOT_DIR=$PWD/docs QT_QPA_PLATFORM=offscreen \
    "$BUILD/tests/app/tl_app_uitests" --gtest_filter='DarkPaletteTest.Screenshot' >/dev/null
echo "docs/list-mode.png docs/find-bar.png docs/drop-down-mode.png docs/screenshot-editor.png" \
    "docs/dark-palette.png written"
