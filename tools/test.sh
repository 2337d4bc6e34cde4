#!/usr/bin/env bash
# Builds and runs every test: the release build (tests and benchmarks compile)
# with the brief durability campaign of the home screen's actions,
# the address + undefined sanitizer build, window backend and GL tests included
# (offscreen on Mesa without a display; tools/lsan.supp lists the third-party
# leaks the sanitizer build lets pass), the thread sanitizer build of the
# advert tests, the background hierarchy builds and the saves on the database
# thread (the colouring and database tests), the fuzz targets (their
# seed corpora replayed, then each fuzzed for a few seconds), and the browser
# build with its tests in headless Chromium as a phone (tools/web.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
# Each stage's heading says how long the run has taken so far.
stage() { echo "== $* [at $((SECONDS / 60)) min $((SECONDS % 60)) s]"; }

stage "formatting (clang-format)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
else
  find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror
fi

stage "release build"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

stage "durability of the home screen's actions (kills at their sync points; a full disk, as root)"
bash tools/durability.sh home-brief

stage "sanitizer build (address, undefined)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# The preset's LSAN_OPTIONS turn off the checker's tracking of the dynamic
# thread-local blocks (intercept_tls_get_addr=0): with the GL driver loaded it
# recorded a bogus block, and its tracer crashed on it at exit ("Tracer caught
# signal 11") after tests that passed, in some checkouts and not others.
ctest --preset asan -j "$jobs"

stage "thread sanitizer build (the advert tests: events raced against the frame loop; hierarchies built on a worker raced against casts; saves on the database thread raced against the frames)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

stage "fuzzing (libFuzzer: seed corpora, then a few seconds a target)"
bash tools/fuzz.sh brief 5

stage "the browser build and its tests (Emscripten, headless Chromium as a phone)"
bash tools/web.sh --test
stage "all passed"
