#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each for the given number of seconds
# (default 60), keeping the inputs they find in build/fuzz/corpus. A failing input is saved as
# build/fuzz/crash-* and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in size_field journal_reader elf_check binary_image; do
  corpus="build/fuzz/corpus/$target"
  seeds="build/fuzz/seeds/$target"
  mkdir -p "$corpus" "$seeds"
  log="build/fuzz/$target.log"
  echo "=== fuzz $target for ${seconds}s ==="
  if ! "build/fuzz/bin/quorvel_${target}_fuzz" -max_total_time="$seconds" \
    -artifact_prefix=build/fuzz/ "$corpus" "$seeds" 2>"$log"; then
    tail -n 40 "$log"
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 3 "$log"
done
