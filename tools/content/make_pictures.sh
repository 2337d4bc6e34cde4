#!/usr/bin/env bash
# Renders the gallery pictures of every colouring screen (or of the scenes
# named) with the game's own renderer, offscreen, into assets/resources/:
# CaptureSprite/<Scene>.png and FinishSprite/Finish<Scene>.png, 256 x 256.
#   bash tools/content/make_pictures.sh [Scene ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build --preset release --target herd_pictures -j "$(nproc)" >/dev/null
./build/release/herd_pictures --assets assets --size 256 "$@"
