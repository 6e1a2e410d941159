#!/usr/bin/env bash
# Installs what the project needs, then builds and runs every suite: native, with address and
# undefined-behaviour sanitizers, and the 32-bit Windows build under wine; then runs each fuzz
# target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Headless: the window suites draw offscreen, and wine must not look for a display.
export QT_QPA_PLATFORM=offscreen
unset DISPLAY

# A prefix of the project's own, made once, so a first run's set-up is not part of a test.
export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p build
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true

scripts/format.sh --check

for preset in dev asan win32; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# A short run of each fuzz target: a smoke test that they build, run and find nothing at once.
scripts/fuzz.sh 5
