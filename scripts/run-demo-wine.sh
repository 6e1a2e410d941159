#!/usr/bin/env bash
# Installs what is needed, builds QuorvelDemo.exe for 32-bit Windows and starts it under wine,
# from a folder that holds what the Windows zip holds (the program with its drivers beside it).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset win32-release >/dev/null
cmake --build --preset win32-release
stage=build/win32-release/stage
rm -rf "$stage"
cmake --install build/win32-release --prefix "$stage" >/dev/null
source scripts/hand-to-owner.sh
hand_build_to_owner

# No prompts to install wine's .NET and HTML engines: the program needs neither.
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
cd "$stage"
exec wine QuorvelDemo.exe
