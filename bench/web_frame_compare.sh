#!/usr/bin/env bash
# Scene6's frame time in the browser build against the desktop build, on this
# machine in one run: the page in headless Chromium (WebGL 2 through ANGLE on
# SwiftShader) at 540 x 960 pixels, and the desktop window of the same size
# under Xvfb (OpenGL on Mesa's llvmpipe). Both draw on the processor; each
# prints the game's own frame statistics (median from a frame's start to the
# end of its draws).
#
#   bench/web_frame_compare.sh [FRAMES]     (default 600)
#
# Needs the release build (build/release) and the browser build
# (bash tools/web.sh --test builds it and installs playwright-core).
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-600}"
for f in build/release/paintedherd build/web/page/paintedherd.html web/tests/node_modules/playwright-core; do
  [ -e "$f" ] || { echo "web_frame_compare: $f is missing" >&2; exit 1; }
done
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
median() { sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' | tail -1; }
desktop="$(PAINTEDHERD_FRAME_STATS=1 PAINTEDHERD_SILENT=1 PAINTEDHERD_DATA_DIR="$data" \
  xvfb-run -a -s "-screen 0 1280x1024x24" build/release/paintedherd --screen Scene6 \
  --frames "$frames" 2>&1 | grep '^paintedherd: frames')"
browser="$(node bench/web/frame_time.mjs build/web/page "$frames")"
echo "desktop: $desktop"
echo "browser: $browser"
awk -v d="$(median <<<"$desktop")" -v b="$(median <<<"$browser")" \
  'BEGIN { printf "Scene6, 540 x 960: browser %.2f ms, desktop %.2f ms a frame (median), ratio %.2f\n", b, d, b / d }'
