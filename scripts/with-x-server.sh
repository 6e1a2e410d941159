#!/usr/bin/env bash
# Runs a program in an X server of its own (Xvfb, 1280 x 1024), with openbox as its window
# manager when asked, and ends them after it. Usage:
#   scripts/with-x-server.sh [--window-manager] PROGRAM [ARGS...]
# The program's exit status is the script's.
set -euo pipefail

window_manager=false
if [ "${1:-}" = --window-manager ]; then
  window_manager=true
  shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--window-manager] PROGRAM [ARGS...]" >&2; exit 2; }

work=$(mktemp -d)
xvfb=
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number once it takes clients; -noreset
# keeps it up between clients, so the programs' start order does not matter.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 2; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY XAUTHORITY

if $window_manager; then
  # A configuration of its own: no menu or dock, and a user's settings play no part.
  export XDG_CONFIG_HOME="$work/config"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  # Ready once it names itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 2; }
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "openbox did not start" >&2; exit 2; }
fi

status=0
"$@" || status=$?
exit "$status"
