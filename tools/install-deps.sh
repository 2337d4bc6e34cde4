#!/usr/bin/env bash
# Installs what building, running and testing Painted Herd needs, all from the
# Debian archive. As root it runs apt-get; otherwise it prints the exact
# command to run and stops.
#
# With --web, also what the browser build needs (tools/web.sh): Emscripten,
# the source packages of SDL2, SQLite and Dear ImGui (the archive's source
# lines are added when missing), Chromium and its driver for the browser tests.
set -euo pipefail

web=0
if [ "${1:-}" = "--web" ]; then
  web=1
fi

PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libsqlite3-dev sqlite3 nlohmann-json3-dev libglm-dev libtinygltf-dev libstb-dev
  libdraco-dev libmeshoptimizer-dev # compressed glTF geometry
  libsdl2-dev libimgui-dev libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  libembree-dev # the ray-cast benchmark's baseline (bench/ only)
  fonts-wqy-microhei xvfb xauth clang-format
  jq strace
  clang libclang-rt-14-dev
)
if [ $web -eq 1 ]; then
  # fonttools: the font cut to the glyphs the game shows; brotli: the files precompressed.
  PACKAGES+=(emscripten dpkg-dev tcl chromium chromium-driver python3 fonttools brotli)
  # Node with its npm: a machine's own Node may bring npm; else the archive's.
  if ! command -v npm >/dev/null 2>&1; then
    PACKAGES+=(nodejs npm)
  fi
fi

# apt-get source needs the archive's source lines; they mirror the binary ones.
if [ $web -eq 1 ] && [ "$(id -u)" -eq 0 ] &&
   ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding the Debian archive's source lines (for apt-get source)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" > "/etc/apt/sources.list.d/paintedherd-src-$(basename "$f")"
  done
  if [ -s /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/paintedherd-src.list
  fi
  rm -f /var/lib/apt/paintedherd-sources-updated
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  if [ $web -eq 1 ] && [ "$(id -u)" -eq 0 ] && [ ! -e /var/lib/apt/paintedherd-sources-updated ]; then
    apt-get update -qq && touch /var/lib/apt/paintedherd-sources-updated
  fi
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing from the Debian archive: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  touch /var/lib/apt/paintedherd-sources-updated
  apt-get install -y -qq "${missing[@]}"
else
  echo "Painted Herd needs these Debian packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
