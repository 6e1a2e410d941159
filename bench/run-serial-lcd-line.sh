#!/usr/bin/env bash
# Full 20 x 4 screens through serial_lcd.dll at 9600 baud into serial-lcd-emulator, which takes
# the bytes at the pace of a 9600 baud line: bytes a screen against the least, and a screen's
# time against the line's limit. Usage: bench/run-serial-lcd-line.sh [ROUNDS] (default 20).
# Builds the dev preset's targets it needs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
rounds=${1:-20}
[ -d build/dev ] || cmake --preset dev >/dev/null
cmake --build --preset dev --target serial_lcd serial-lcd-emulator serial_lcd_line -j2 >/dev/null
bin=build/dev/bin
work=$(mktemp -d)
"$bin/serial-lcd-emulator" --baud 9600 --link "$work/port" --state "$work/state" --quiet \
  >/dev/null &
emulator=$!
trap 'kill $emulator 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -L "$work/port" ] && break; sleep 0.05; done
"$bin/serial_lcd_line" "$bin/serial_lcd.dll" "port=$work/port;baud=9600" "$work/state" "$rounds"
