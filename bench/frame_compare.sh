#!/usr/bin/env bash
# The game's frames against a minimal SDL2 + OpenGL program drawing the same
# triangles and as many UI quads covering as many pixels (bench/minimal_gl),
# side by side in one run, offscreen and in a window under Xvfb with 4x
# multisampling. Prints a table
# of the game, the baseline and their ratio:
#
#   - heap allocations per steady frame: operator new (C++: ours) and
#     malloc & co. (C: the GL driver, SDL, the C library), from the frame
#     probe preloaded into both programs (bench/frame_probe), the driver's
#     against the baseline as it is and with the outline pass (below);
#   - file-system calls per frame (strace: the difference between two runs
#     of different lengths, divided by the frames between them);
#   - resident memory at exit of offscreen runs of 300 and 2,000 frames,
#     pinned to 2 cores (taskset -c 0,1) and on all of them;
#   - median frame time, from the frame's start to glFinish after its draws,
#     against the baseline as it is and with the game's outline pass (every
#     triangle drawn a second time, the faces turned away pushed out).
#
#   bench/frame_compare.sh [BUILD_DIR]     (default build/release)
#
# Numbers are reported, not judged: the machine is shared and noisy.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
game="$build/paintedherd"
minimal="$build/bench/minimal_gl"
scene="$build/bench/Scene6.triangles"
probe="$build/bench/libframe_probe.so"
for f in "$game" "$minimal" "$scene" "$probe"; do
  [ -e "$f" ] || { echo "frame_compare: $f is missing; build the release preset first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PAINTEDHERD_DATA_DIR="$work/data" PAINTEDHERD_SILENT=1
frames=600
quads=""
quad_pixels=""
minimal_extra=()

# A program's run under Xvfb (a window) or without a display (offscreen).
in_mode() {
  local mode="$1"
  shift
  if [ "$mode" = window ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  else
    env -u DISPLAY -u WAYLAND_DISPLAY "$@"
  fi
}
# The game: $1 = offscreen|window, $2 = frames, the rest a prefix command.
run_game() {
  local mode="$1" n="$2"
  shift 2
  local args=(--screen Scene6 --frames "$n")
  [ "$mode" = offscreen ] && args+=(--screenshot "$work/shot.png")
  in_mode "$mode" "$@" "$game" "${args[@]}" 2>&1
}
run_minimal() {
  local mode="$1" n="$2"
  shift 2
  local args=(--scene "$scene" --quads "$quads" --quad-pixels "$quad_pixels" --frames "$n"
    "${minimal_extra[@]}")
  [ "$mode" = offscreen ] && args+=(--offscreen)
  in_mode "$mode" "$@" "$minimal" "${args[@]}" 2>&1
}
field() { # the number after "$1 " in the probe's or the stats' line
  sed -n "s|.*$1 \([0-9.]*\).*|\1|p" | tail -1
}
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else if (a > 0) print "inf"; else print "-" }'
}
row() {
  printf '%-46s %12s %12s %8s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")"
}

# The game's UI quads on this screen and the pixels they cover, for the
# baseline to draw as many covering as much.
stats="$(run_game offscreen 30 env PAINTEDHERD_FRAME_STATS=1)"
quads="$(sed -n 's/.* \([0-9]*\) UI quads.*/\1/p' <<<"$stats")"
quad_pixels="$(sed -n 's/.* covering \([0-9]*\) pixels.*/\1/p' <<<"$stats")"
[ -n "$quads" ] && [ -n "$quad_pixels" ] ||
  { echo "frame_compare: the game did not report its UI quads" >&2; exit 1; }

printf '%-46s %12s %12s %8s\n' "Scene6, 540 x 960, $quads UI quads, $quad_pixels px" game minimal ratio
for mode in offscreen window; do
  g="$(run_game "$mode" "$frames" env LD_PRELOAD="$probe")"
  m="$(run_minimal "$mode" "$frames" env LD_PRELOAD="$probe")"
  row "$mode: operator new / frame" "$(field new/frame <<<"$g")" "$(field new/frame <<<"$m")"
  row "$mode: malloc / frame" "$(field malloc/frame <<<"$g")" "$(field malloc/frame <<<"$m")"
  minimal_extra=(--outlines)
  m="$(run_minimal "$mode" "$frames" env LD_PRELOAD="$probe")"
  minimal_extra=()
  row "  against the baseline with outlines" "$(field malloc/frame <<<"$g")" "$(field malloc/frame <<<"$m")"
done

# File-system calls: strace's count over 300 more frames.
fs_calls() { # $1 = game|minimal, $2 = frames
  local out="$work/strace.txt"
  if [ "$1" = game ]; then
    run_game offscreen "$2" strace -f -c -o "$out" -e trace=%file,%fstat >/dev/null
  else
    run_minimal offscreen "$2" strace -f -c -o "$out" -e trace=%file,%fstat >/dev/null
  fi
  awk '$NF == "total" { print $4 }' "$out"
}
for program in game minimal; do
  a="$(fs_calls $program 300)"
  b="$(fs_calls $program 600)"
  declare "fs_$program=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", (b - a) / 300 }')"
done
row "offscreen: file-system calls / frame" "$fs_game" "$fs_minimal"

for cores in "0,1" "all"; do
  for n in 300 2000; do
    pin=()
    [ "$cores" = all ] || pin=(taskset -c "$cores")
    g="$(run_game offscreen "$n" env LD_PRELOAD="$probe" "${pin[@]}")"
    m="$(run_minimal offscreen "$n" env LD_PRELOAD="$probe" "${pin[@]}")"
    row "offscreen RSS MB, $n frames, cores $cores" "$(field 'rss MB' <<<"$g")" "$(field 'rss MB' <<<"$m")"
  done
done

for mode in offscreen window; do
  g="$(run_game "$mode" "$frames" env PAINTEDHERD_FRAME_STATS=1)"
  m="$(run_minimal "$mode" "$frames")"
  label="$mode: median ms / frame"
  [ "$mode" = window ] && label="window (4x MSAA): median ms / frame"
  row "$label" "$(field median <<<"$g")" "$(field median <<<"$m")"
  # The baseline again with the game's outline pass (every triangle a second time).
  minimal_extra=(--outlines)
  m="$(run_minimal "$mode" "$frames")"
  minimal_extra=()
  row "  against the baseline with outlines" "$(field median <<<"$g")" "$(field median <<<"$m")"
done
