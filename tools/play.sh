#!/usr/bin/env bash
# Builds the game (release) and starts it. Extra arguments go to paintedherd,
# e.g. tools/play.sh --screen Scene1
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target paintedherd
exec ./build/release/paintedherd "$@"
