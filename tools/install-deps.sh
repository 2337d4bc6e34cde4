#!/usr/bin/env bash
# Installs what building, running and testing Painted Herd needs, all from the
# Debian archive. As root it runs apt-get; otherwise it prints the exact
# command to run and stops.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libsqlite3-dev sqlite3 nlohmann-json3-dev libglm-dev libtinygltf-dev libstb-dev
  libsdl2-dev libimgui-dev libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei xvfb xauth clang-format
  jq
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing from the Debian archive: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Painted Herd needs these Debian packages. Run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
