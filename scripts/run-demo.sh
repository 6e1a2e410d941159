#!/usr/bin/env bash
# Installs what the project needs, builds QuorvelDemo and starts it with the virtual display
# driver beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
source scripts/hand-to-owner.sh
hand_build_to_owner
exec build/release/bin/QuorvelDemo
