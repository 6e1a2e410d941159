#!/usr/bin/env bash
# Times QuorvelDemo's start-up against a bare Qt window of the same size and title, from launch to
# the window shown: with QUORVEL_EXIT_WHEN_SHOWN=1 each program ends once its window has first been
# exposed (and so painted). Both are release builds, timed side by side in one hyperfine run in a
# virtual X server through the xcb platform, as a person's launch goes: connecting to the X server,
# mapping the window and painting it when the server exposes it ("offscreen" would skip all three).
# Prints the ratio of the mean times; the aim is at most 1.3.
#
# Each timed run starts on a settled system: hyperfine sleeps, untimed, before every run (100 ms by
# default), because a run started right as the previous instance ends also waits for the X server
# and the kernel to clean up after that instance, which no real launch does and which costs the
# program with the more to clean up more. QUORVEL_BENCH_SETTLE_MS=0 times the runs back to back.
#
# QUORVEL_BENCH_DIR picks the build folder (default build/bench); QUORVEL_BENCH_RUNS the runs per
# program (default 100).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh hyperfine python3

build=${QUORVEL_BENCH_DIR:-build/bench}
runs=${QUORVEL_BENCH_RUNS:-100}
settle=${QUORVEL_BENCH_SETTLE_MS:-100}
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target QuorvelDemo quorvel_startup_window >/dev/null

bare=$build/bin/quorvel_startup_window
demo=$build/bin/QuorvelDemo
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
export QUORVEL_EXIT_WHEN_SHOWN=1 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$results

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  # Each must end by itself once shown, or hyperfine would wait for ever.
  for program in "$1" "$2"; do
    timeout 20 "$program" || { echo "$program did not end once shown" >&2; exit 1; }
  done
  hyperfine -N --warmup 10 --runs "$3" --prepare "sleep $5" --export-json "$4/startup.json" \
    -n "bare Qt window" "$1" -n QuorvelDemo "$2"
' bench "$bare" "$demo" "$runs" "$results" "$(printf '%d.%03d' $((settle / 1000)) $((settle % 1000)))"

python3 - "$results/startup.json" <<'PY'
import json, sys
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
bare, demo = times["bare Qt window"], times["QuorvelDemo"]
print(f"bare Qt window {bare['mean'] * 1e3:.1f} ms, QuorvelDemo {demo['mean'] * 1e3:.1f} ms "
      f"(means; medians {bare['median'] * 1e3:.1f} and {demo['median'] * 1e3:.1f} ms)")
print(f"start-up ratio: {demo['mean'] / bare['mean']:.2f} (medians {demo['median'] / bare['median']:.2f})")
PY
