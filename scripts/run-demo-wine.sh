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

# A prefix of the project's own, never the user's ~/.wine, and not the test command's: that one
# leaves windows unmanaged for a virtual X server, and stays with whoever ran the suites. One per
# user, as wine takes only a prefix its user owns (a first run as root, then runs as the
# checkout's owner). The windows are the desktop's to manage.
source scripts/wine-prefix.sh
quorvel_wine_prefix "build/wineprefix-demo-$(id -un)" managed
cd "$stage"
exec wine QuorvelDemo.exe
