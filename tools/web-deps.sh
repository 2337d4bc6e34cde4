#!/usr/bin/env bash
# Builds the libraries of the browser version for WebAssembly from the Debian
# archive's source packages: SDL2 (libsdl2), SQLite (sqlite3) and Dear ImGui
# (imgui). Emscripten's own ports would download from the network; these come
# through apt-get source instead. The results are kept under
# build/web-deps/ (prefix/ holds the headers and static libraries) and built
# again only when a package's version or these flags change.
#
# Called by tools/web.sh; usable alone: bash tools/web-deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD/build/web-deps"
prefix="$root/prefix"
mkdir -p "$root/src" "$prefix/include" "$prefix/lib"
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)

# Every object of the program is built with threads (the asset reader and the
# simulated ad network run on threads of their own), so the libraries are too.
flags="-O2 -pthread"
stamp_of() { echo "$1 $flags"; }

fetch() { # package → prints the unpacked source folder
  local package=$1
  local dir
  dir=$(find "$root/src" -maxdepth 1 -type d -name "$2-*" | sort | tail -1)
  if [ -z "$dir" ]; then
    (cd "$root/src" && apt-get source -qq "$package" >&2)
    dir=$(find "$root/src" -maxdepth 1 -type d -name "$2-*" | sort | tail -1)
  fi
  if [ -z "$dir" ]; then
    echo "web-deps: apt-get source $package gave no source folder" >&2
    exit 1
  fi
  echo "$dir"
}

# [SECTION] SQLite: the amalgamation made by its own build (host tools), compiled by emcc
sqlite_src=$(fetch sqlite3 sqlite3)
# As the Debian archive's own library: column metadata on (errors name a value's
# table and column), extensions off.
sqlite_flags="-DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0"
sqlite_stamp="$(stamp_of "$sqlite_src") $sqlite_flags"
if [ "$(cat "$prefix/.sqlite" 2>/dev/null)" != "$sqlite_stamp" ]; then
  echo "== SQLite for WebAssembly ($(basename "$sqlite_src"))"
  rm -rf "$root/sqlite-host" && mkdir -p "$root/sqlite-host"
  (cd "$root/sqlite-host" && "$sqlite_src/configure" --disable-tcl >/dev/null &&
     make -s sqlite3.c >/dev/null)
  emcc $flags $sqlite_flags -c "$root/sqlite-host/sqlite3.c" -o "$root/sqlite-host/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$root/sqlite-host/sqlite3.o"
  cp "$root/sqlite-host/sqlite3.h" "$root/sqlite-host/sqlite3ext.h" "$prefix/include/"
  echo "$sqlite_stamp" > "$prefix/.sqlite"
fi

# [SECTION] SDL2: its own CMake build for Emscripten (video, events, touch, audio)
sdl_src=$(fetch libsdl2 libsdl2)
if [ "$(cat "$prefix/.sdl2" 2>/dev/null)" != "$(stamp_of "$sdl_src")" ]; then
  echo "== SDL2 for WebAssembly ($(basename "$sdl_src"))"
  rm -rf "$root/sdl2-build"
  emcmake cmake -S "$sdl_src" -B "$root/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$flags" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON >/dev/null
  cmake --build "$root/sdl2-build" -j "$jobs" >/dev/null
  cmake --install "$root/sdl2-build" >/dev/null
  stamp_of "$sdl_src" > "$prefix/.sdl2"
fi

# [SECTION] Dear ImGui: the core and its SDL2 and OpenGL ES 3 backends (the database console)
imgui_src=$(fetch imgui imgui)
if [ "$(cat "$prefix/.imgui" 2>/dev/null)" != "$(stamp_of "$imgui_src")" ]; then
  echo "== Dear ImGui for WebAssembly ($(basename "$imgui_src"))"
  rm -rf "$root/imgui-build" && mkdir -p "$root/imgui-build" "$prefix/include/imgui/backends"
  objects=()
  for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl \
           backends/imgui_impl_opengl3; do
    o="$root/imgui-build/$(basename "$f").o"
    em++ $flags -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$imgui_src" -I"$prefix/include/SDL2" \
      -c "$imgui_src/$f.cpp" -o "$o"
    objects+=("$o")
  done
  emar rcs "$prefix/lib/libimgui.a" "${objects[@]}"
  cp "$imgui_src"/*.h "$prefix/include/imgui/"
  cp "$imgui_src"/backends/imgui_impl_sdl.h "$imgui_src"/backends/imgui_impl_opengl3.h \
     "$prefix/include/imgui/backends/"
  stamp_of "$imgui_src" > "$prefix/.imgui"
fi

# [SECTION] stb: what Debian's libstb.so holds for the backend (the font rasteriser, the PNG writer)
if [ "$(cat "$prefix/.stb" 2>/dev/null)" != "$(stamp_of "$(dpkg-query -W -f='${Version}' libstb-dev)")" ]; then
  echo "== stb for WebAssembly"
  mkdir -p "$root/stb-build"
  printf '#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' \
    > "$root/stb-build/stb.c"
  mkdir -p "$root/stb-build/include"
  ln -sfn /usr/include/stb/stb_truetype.h "$root/stb-build/include/stb_truetype.h"
  ln -sfn /usr/include/stb/stb_image_write.h "$root/stb-build/include/stb_image_write.h"
  emcc $flags -I"$root/stb-build/include" -c "$root/stb-build/stb.c" -o "$root/stb-build/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$root/stb-build/stb.o"
  stamp_of "$(dpkg-query -W -f='${Version}' libstb-dev)" > "$prefix/.stb"
fi
