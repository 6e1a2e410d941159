#!/usr/bin/env bash
# Takes docs/screenshot.png: QuorvelDemo and the virtual display side by side after a typical
# run, in a virtual X server. Needs a release build (scripts/run-demo.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh xdotool imagemagick

display=:97
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
demo=
trap 'kill $demo "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

build/release/bin/QuorvelDemo >/dev/null 2>&1 &
demo=$!
sleep 2

# With no window manager the window sits at the screen's top-left, so the controls are at their
# designed places.
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.7; }
click 130 34   # the driver list
click 130 51   # its first item: the virtual display
click 80 170   # Size Y: three rows, so that text and the custom character both show
xdotool key ctrl+a type 3
click 181 156  # Init
click 421 220  # Тест: every row full of the custom character
click 421 92   # Write: the two lines of text over the first two rows

mkdir -p docs
import -window root docs/screenshot.png
# Keep the part with windows on it.
convert docs/screenshot.png -trim +repage docs/screenshot.png
echo "wrote docs/screenshot.png"
