#!/usr/bin/env bash
# The browser version: builds SDL2, SQLite and Dear ImGui for WebAssembly from
# the Debian archive's source packages (cached in build/web-deps/), then the
# game with Emscripten (preset "web") into build/web/page/, and serves the page
# on this machine, printing its address.
#
#   bash tools/web.sh              build and serve (PORT=8080 by default)
#   bash tools/web.sh --build      build only
#   bash tools/web.sh --test       build, then run the browser tests (web/tests/run.mjs, app.mjs, import.mjs)
#
# JOBS=N caps the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-serve}
bash tools/install-deps.sh --web
export NODE_PATH=/usr/share/nodejs
jobs=${JOBS:-$(nproc)}

bash tools/web-deps.sh
echo "== the browser build (Emscripten)"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
page=build/web/page
echo "page: $(find $page -type f ! -name '*.br' ! -name '*.gz' -printf '%s\n' | awk '{s+=$1} END {print s}') bytes in $page"

case "$mode" in
  --build) ;;
  --test)
    (cd web/tests && { [ -d node_modules/playwright-core ] || npm install --no-audit --no-fund; })
    status=0
    node web/tests/run.mjs "$page" || status=1
    # The installed app: offline play, the scene files' fetch, the update, a tab closed after a tap.
    node web/tests/app.mjs "$page" || status=1
    # Models of the player's own: the file button, a drop, kept in IndexedDB.
    node web/tests/import.mjs "$page" || status=1
    exit $status
    ;;
  *)
    exec python3 web/serve.py "$page" "${PORT:-8080}"
    ;;
esac
