#!/usr/bin/env bash
# Runs a Windows program under wine in a virtual X server of its own: wine cannot create a window
# without a display. Usage: scripts/wine-display.sh PROGRAM.exe [ARGS...]
# The prefix is WINEPREFIX, or the test command's (build/wineprefix) when none is named; it is set
# up with wine's own fonts first (scripts/wine-prefix.sh).
#
# Wine ties its desktop to the display of the first program its server started, so a server left
# running by a program without a display (or with another one) must end first. Windows are
# unmanaged: with no window manager in the virtual server, wine would otherwise wait for one
# each time a window is hidden or destroyed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

export WINEPREFIX="${WINEPREFIX:-$quorvel_test_wine_prefix}"
wineserver -w 2>/dev/null || true
quorvel_wine_prefix "$WINEPREFIX" unmanaged
exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
