#!/usr/bin/env bash
# Starts the virtual display again and again, each time in a new X server from xvfb-run, and
# counts the starts that failed: a server that xvfb-run starts resets when its last client
# leaves, so a display that lets go of the server before Qt holds it fails now and then.
# Usage: scripts/xvfb-start-loop.sh [RUNS] (default 200). The binaries come from build/dev/bin,
# or from the folder named by QUORVEL_BIN.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-200}
bin=${QUORVEL_BIN:-build/dev/bin}
[ -x "$bin/quorvel-check" ] && [ -f "$bin/virtual_display.dll" ] || {
  echo "no quorvel-check and virtual_display.dll in $bin: build the dev preset first" >&2
  exit 2
}
unset QT_QPA_PLATFORM  # as a desktop session starts it: Qt picks the X server

failures=0
for ((run = 1; run <= runs; run++)); do
  if ! xvfb-run -a "$bin/quorvel-check" "$bin/virtual_display.dll" >/dev/null 2>&1; then
    failures=$((failures + 1))
    echo "run $run failed" >&2
  fi
done
echo "$failures of $runs starts failed"
[ "$failures" -eq 0 ]
