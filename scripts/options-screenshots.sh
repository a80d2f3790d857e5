#!/usr/bin/env bash
# Pictures of the settings sheet's pages and the host dialog for the README, in English and
# in Korean, taken on a virtual X display: docs/screenshots/options-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target corvane-options-screens
out=docs/screenshots
mkdir -p "$out"
shoot() { # <language> <suffix>
  LANGUAGE="$1" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tools/corvane-options-screens" "$out" "$2"
}
shoot en ""
shoot ko "-ko"
