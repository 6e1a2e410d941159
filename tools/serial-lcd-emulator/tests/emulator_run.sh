#!/usr/bin/env bash
# Runs a program against serial-lcd-emulator and checks what the emulated board ended with.
# Usage: emulator_run.sh EMULATOR EXPECTED|- [--com N [--display]] [--stop-after MS]
#                        [--fails-with TEXT] -- PROGRAM [ARGS...]
# "@PORT" in ARGS becomes the board's port: the pseudo-terminal, or with --com N the COM port N
# that a link in the wine prefix maps onto it (PROGRAM then runs under wine; with --display in a
# virtual X server of its own, for a program that shows a window). The run passes when
# PROGRAM succeeds, the board met no command it does not know, and, unless EXPECTED is "-", its
# screen, settings and custom characters are EXPECTED's. With --stop-after the emulator ends MS
# milliseconds after PROGRAM starts, as a board pulled out does. With --fails-with the run passes
# when PROGRAM fails and says TEXT on standard error.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
emulator=$1 expected=$2
shift 2
com=''
stop_after=''
fails_with=''
wine_runner=(wine)
while [ "${1:-}" = --com ] || [ "${1:-}" = --stop-after ] || [ "${1:-}" = --fails-with ] ||
  [ "${1:-}" = --display ]; do
  case $1 in
    --com) com=$2 ;;
    --stop-after) stop_after=$2 ;;
    --fails-with) fails_with=$2 ;;
    --display) wine_runner=("$here/../../../scripts/wine-display.sh") ;;
  esac
  case $1 in
    --display) shift ;;
    *) shift 2 ;;
  esac
done
[ "${1:-}" = -- ] && shift

work=$(mktemp -d)
emulator_pid=
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; fi
  if [ -n "$com" ] && [ -n "${WINEPREFIX:-}" ]; then rm -f "$WINEPREFIX/dosdevices/com$com"; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$emulator" --link "$work/port" --state "$work/state" --quiet >"$work/out" 2>"$work/err" &
emulator_pid=$!
for _ in $(seq 100); do [ -L "$work/port" ] && break; sleep 0.05; done
[ -L "$work/port" ] || { echo "the emulator did not start" >&2; cat "$work/err" >&2; exit 1; }

port=$work/port
runner=()
if [ -n "$com" ]; then
  # shellcheck source=/dev/null
  source "$here/../../../scripts/wine-prefix.sh"
  quorvel_wine_prefix "${WINEPREFIX:-$quorvel_test_wine_prefix}" unmanaged
  # Wine opens COMn through the prefix's dosdevices link, here onto the pseudo-terminal.
  ln -sfn "$(readlink "$work/port")" "$WINEPREFIX/dosdevices/com$com"
  port=COM$com
  runner=("${wine_runner[@]}")
fi
args=()
for arg in "$@"; do
  arg=${arg//@PORT/$port}
  # A Windows program takes the files it is given (the driver) by their Windows names.
  if [ -n "$com" ] && [ "${#args[@]}" -gt 0 ] && [ -e "$arg" ]; then arg=$(winepath -w "$arg"); fi
  args+=("$arg")
done

if [ -n "$stop_after" ]; then
  (sleep "$(awk "BEGIN { print $stop_after / 1000 }")" && kill -TERM "$emulator_pid") &
fi
status=0
"${runner[@]}" "${args[@]}" 2> >(tee "$work/program-err" >&2) || status=$?
kill -TERM "$emulator_pid" 2>/dev/null || true
wait "$emulator_pid" || { echo "the emulator failed" >&2; cat "$work/err" >&2; exit 1; }
emulator_pid=
echo "--- the board at the end"
cat "$work/out"
if [ -n "$fails_with" ]; then
  [ "$status" -ne 0 ] || { echo "the program did not fail" >&2; exit 1; }
  grep -qF -- "$fails_with" "$work/program-err" || { echo "not told: $fails_with" >&2; exit 1; }
  exit 0
fi
[ "$status" -eq 0 ] || { echo "the program failed with status $status" >&2; exit 1; }
if [ -n "$stop_after" ] && ! grep -q "serial_lcd: the port has gone" "$work/program-err"; then
  echo "the driver did not tell that the board went away" >&2
  exit 1
fi
grep -qx "unknown 0" "$work/state" || { echo "the board met unknown commands" >&2; exit 1; }
if ! grep -q "^commands [1-9]" "$work/state"; then
  echo "the board received no command" >&2
  exit 1
fi
if [ "$expected" != - ]; then
  # The counts depend on how the driver packs its bytes; what the board shows does not.
  grep -v '^\(bytes\|commands\) ' "$work/state" >"$work/shown"
  diff -u "$expected" "$work/shown" || { echo "the board shows otherwise" >&2; exit 1; }
fi
