#!/usr/bin/env bash
# Runs a Windows program under wine in a virtual X server of its own: wine cannot create a window
# without a display. Usage: scripts/wine-display.sh PROGRAM.exe [ARGS...]
#
# Wine ties its desktop to the display of the first program its server started, so a server left
# running by a program without a display (or with another one) must end first. Windows are
# unmanaged: with no window manager in the virtual server, wine would otherwise wait for one
# each time a window is hidden or destroyed.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the wine prefix of the project}"
export WINEDEBUG="${WINEDEBUG:--all}"

wineserver -w 2>/dev/null || true
if ! grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg"; then
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
