#!/usr/bin/env bash
# Installs what the project needs, builds QuorvelDemo and starts it with a driver beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
bin=build/dev/bin
# The recording driver: it shows nothing, but takes every call.
cp -f "$bin/testdrivers/rec_full.dll" "$bin/recorder.dll.partial"
mv -f "$bin/recorder.dll.partial" "$bin/recorder.dll"
exec "$bin/QuorvelDemo"
