#!/usr/bin/env bash
# Regenerates the herds of Scene2 ... Scene48 (or of the scene numbers given):
# models and animated twins by Blender's glTF exporter, and their screens.
# Needs Blender from the Debian archive, for this only:
#   apt-get install -y --no-install-recommends blender python3-numpy
#   bash tools/content/make_herds.sh [N ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 tools/content/make_herds.py "$@" >/dev/null # stops on a broken palette rule
log=$(mktemp); trap 'rm -f "$log"' EXIT
if ! blender --background --factory-startup --python-exit-code 1 \
     --python tools/content/blender_herds.py -- "$@" >"$log" 2>&1; then
  cat "$log"; exit 1
fi
grep -E '^Scene[0-9]+ ' "$log"
