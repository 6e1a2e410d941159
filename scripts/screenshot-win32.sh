#!/usr/bin/env bash
# Takes docs/screenshot-win32.png: QuorvelDemo.exe and the virtual display under wine after a
# typical run, in a virtual X server. Builds the Windows program and its drivers first (as
# scripts/run-demo-wine.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh xdotool imagemagick
cmake --preset win32-release >/dev/null
cmake --build --preset win32-release >/dev/null
stage=build/win32-release/stage
rm -rf "$stage"
cmake --install build/win32-release --prefix "$stage" >/dev/null

# The project's test prefix: wine draws the windows' frames itself there (no window manager).
# wine-display.sh would start a display of its own; the prefix is set up as it does.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source scripts/wine-prefix.sh
wineserver -w 2>/dev/null || true
quorvel_wine_prefix "$quorvel_test_wine_prefix" unmanaged
display=:96
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display

(cd "$stage" && wine QuorvelDemo.exe >/dev/null 2>&1 &)
for _ in $(seq 50); do
  xdotool search --name "^Quorvel Demo$" >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
demo=$(xdotool search --name "^Quorvel Demo$" | head -1)
xdotool windowfocus --sync "$demo" 2>/dev/null || true
key() { xdotool key --delay 150 "$@"; sleep 0.5; }
# The focus starts on the driver list: choose the virtual display, three rows (tabbing into an
# edit selects its text), then Init, Тест and Write.
key Down
key Tab Tab 3
key Tab Tab space
key Tab Tab Tab Tab Tab Tab space
key shift+Tab space
sleep 1

mkdir -p docs
import -window root docs/screenshot-win32.png
convert docs/screenshot-win32.png -trim +repage docs/screenshot-win32.png
echo "wrote docs/screenshot-win32.png"
