#!/usr/bin/env bash
# Runs a Windows program under wine in a virtual X server of its own: wine cannot create a window
# without a display. Usage: scripts/wine-display.sh [--window-manager] PROGRAM.exe [ARGS...]
# The prefix is WINEPREFIX, or the test command's (build/wineprefix) when none is named; it is set
# up with wine's own fonts first (scripts/wine-prefix.sh).
#
# Wine ties its desktop to the display of the first program its server started, so a server left
# running by a program without a display (or with another one) must end first. Windows are
# unmanaged: with no window manager in the virtual server, wine would otherwise wait for one
# each time a window is hidden or destroyed. With --window-manager, openbox runs in the server and
# manages this program's windows (wine's setting for that program alone, by its file name).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
window_manager=false
if [ "${1:-}" = --window-manager ]; then
  window_manager=true
  shift
fi

export WINEPREFIX="${WINEPREFIX:-$quorvel_test_wine_prefix}"
wineserver -w 2>/dev/null || true
quorvel_wine_prefix "$WINEPREFIX" unmanaged
if $window_manager; then
  program=$(basename "$1")
  if ! grep -qiF "[Software\\\\Wine\\\\AppDefaults\\\\$program\\\\X11 Driver]" "$WINEPREFIX/user.reg"; then
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\X11 Driver" /v Managed /d Y /f \
      >/dev/null 2>&1
    wineserver -w
  fi
  exec "$(dirname "$0")/with-x-server.sh" --window-manager wine "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
