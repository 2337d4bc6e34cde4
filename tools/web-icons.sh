#!/usr/bin/env bash
# The browser build's app icons (web/icons/icon-192.png, icon-512.png), drawn
# by the game's own renderer: a finished herd (herd_pictures, offscreen) in
# the middle four fifths, on its own background colour to the edges, so that
# a phone may cut the icon to any shape (a "maskable" icon keeps its inner
# circle of four fifths of its size). Needs the archive's python3-pil.
#   bash tools/web-icons.sh [Scene]     (default Scene1, the piglet)
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-Scene1}
cmake --preset release >/dev/null
cmake --build --preset release --target herd_pictures -j 6 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r assets "$work/assets"
for size in 192 512; do
  inner=$((size * 4 / 5))
  ./build/release/herd_pictures --assets "$work/assets" --size "$inner" "$scene" >/dev/null
  /usr/bin/python3 - "$work/assets/resources/FinishSprite/Finish$scene.png" "$size" "web/icons/icon-$size.png" <<'PY'
import sys
from PIL import Image
herd = Image.open(sys.argv[1]).convert("RGB")
size = int(sys.argv[2])
icon = Image.new("RGB", (size, size), herd.getpixel((0, 0)))
icon.paste(herd, ((size - herd.width) // 2, (size - herd.height) // 2))
icon.save(sys.argv[3], optimize=True)
PY
  echo "web/icons/icon-$size.png"
done
