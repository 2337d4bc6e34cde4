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

# [SECTION] SDL2: its sources compiled straight by emcc with SDL's own Emscripten
# configuration (include/SDL_config_emscripten.h, which include/SDL_config.h
# picks for this compiler). SDL's CMake build would work too, but its feature
# checks each link a test program with emcc: 7 minutes on 2 cores, against half
# a minute for the compiles. Every file of a driver folder is listed; each file
# compiles to nothing unless the configuration selects its driver.
sdl_src=$(fetch libsdl2 libsdl2)
sdl_folders=". atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file
  filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten joystick/virtual
  libm loadso/dlopen locale locale/emscripten misc misc/emscripten power power/emscripten render
  render/opengles2 render/software sensor sensor/dummy stdlib thread thread/pthread timer
  timer/unix video video/dummy video/emscripten video/offscreen video/yuv2rgb"
sdl_stamp="$(stamp_of "$sdl_src") $(echo $sdl_folders)"
if [ "$(cat "$prefix/.sdl2" 2>/dev/null)" != "$sdl_stamp" ]; then
  echo "== SDL2 for WebAssembly ($(basename "$sdl_src"))"
  rm -rf "$root/sdl2-build" && mkdir -p "$root/sdl2-build"
  sources=()
  for folder in $sdl_folders; do
    sources+=("$sdl_src/src/$folder"/*.c)
  done
  printf '%s\n' "${sources[@]}" |
    SDL_SRC="$sdl_src" OUT="$root/sdl2-build" FLAGS="$flags -DSDL_STATIC_LIB -D_REENTRANT -fno-strict-aliasing \
      -fvisibility=hidden -DNDEBUG" \
    xargs -P "$jobs" -I{} sh -c '
      object="$OUT/sdl_$(echo "${1#$SDL_SRC/src/}" | tr / _).o"
      emcc $FLAGS -I"$SDL_SRC/include" -idirafter "$SDL_SRC/src/video/khronos" \
        -c "$1" -o "$object"' sh {}
  rm -f "$prefix/lib/libSDL2.a" && mkdir -p "$prefix/include/SDL2"
  emar rcs "$prefix/lib/libSDL2.a" "$root/sdl2-build"/*.o
  cp "$sdl_src"/include/*.h "$prefix/include/SDL2/"
  echo "$sdl_stamp" > "$prefix/.sdl2"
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
