#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of the project's own: WINEPREFIX, or the test
# command's (build/wineprefix) when none is named, never the user's ~/.wine. The test suites of a
# cross build run through it (scripts/wine-display.sh for those that open windows), so a suite
# run by hand gets the same prefix, with wine's fonts, as the test command.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

quorvel_wine_prefix "${WINEPREFIX:-$quorvel_test_wine_prefix}" unmanaged
exec wine "$@"
