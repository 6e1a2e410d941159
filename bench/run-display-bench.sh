#!/usr/bin/env bash
# Times the virtual display as a host drives it, on Linux (Qt, in a virtual X server) and on
# Windows (the Win32 driver under wine, in a virtual X server), with release builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset bench >/dev/null
cmake --build --preset bench --target quorvel_display_bench >/dev/null
cmake --preset win32-bench >/dev/null
cmake --build --preset win32-bench --target quorvel_display_bench >/dev/null

echo "=== Linux (Qt, xcb in Xvfb) ==="
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bin/quorvel_display_bench
echo "=== Windows (Win32 under wine, in Xvfb) ==="
# The test command's prefix unless WINEPREFIX names another, set up with wine's fonts.
scripts/wine-display.sh build/win32-bench/bin/quorvel_display_bench.exe
