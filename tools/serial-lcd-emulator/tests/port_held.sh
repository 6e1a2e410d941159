#!/usr/bin/env bash
# A port held by another process, run by emulator_run.sh: quorvel-write with --follow holds the
# board's port open while a second quorvel-write tries it, which must fail and say the port is
# in use; once the first has ended (Done), a third opens it and leaves its text on the board.
# Usage: port_held.sh QUORVEL-WRITE DRIVER PORT
set -euo pipefail
write=$1 driver=$2 port=$3
work=$(mktemp -d)
holder=
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
write() { "$write" --driver "$driver" --size 20x4 --params "port=$port" "$@"; }

mkfifo "$work/in"
write --follow --log - <"$work/in" >/dev/null 2>"$work/holder-err" &
holder=$!
exec 3>"$work/in"
printf 'held by the first\n\n' >&3
# The holder has the port once its first screen went out.
for _ in $(seq 200); do grep -q 'Write("held' "$work/holder-err" && break; sleep 0.05; done
grep -q 'Write("held' "$work/holder-err" || {
  echo "the first run wrote nothing" >&2
  cat "$work/holder-err" >&2
  exit 1
}

status=0
write "second" 2>"$work/second-err" || status=$?
cat "$work/second-err" >&2
[ "$status" -eq 1 ] || { echo "the second run ended with $status, not 1" >&2; exit 1; }
grep -q "in use by another program" "$work/second-err" || {
  echo "the second run did not say the port is in use" >&2
  exit 1
}

exec 3>&-  # the end of its input: the holder's Done closes the port
wait "$holder" || { echo "the first run failed" >&2; cat "$work/holder-err" >&2; exit 1; }
holder=
write "free again"
