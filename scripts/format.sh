#!/usr/bin/env bash
# Formats the project's C and C++ sources with its .clang-format; --check only reports.
set -euo pipefail
cd "$(dirname "$0")/.."
# The project's own checkout, whoever owns it (git refuses another user's unless told).
listing=$(git -c safe.directory="$PWD" ls-files '*.cpp' '*.h')
mapfile -t files <<<"$listing"
# With no file named, clang-format would read standard input: a check of nothing.
if [ -z "$listing" ]; then
  echo "format.sh: no sources listed by git in $PWD" >&2
  exit 1
fi
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
