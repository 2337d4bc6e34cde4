#!/usr/bin/env bash
# The windowed frame on two cores in interleaved rounds: the game's Scene6 in a
# window under Xvfb with 4x multisampling (every frame drawn: the frame
# statistics are on), against the minimal SDL2 + GL program drawing the same
# triangles and as many UI quads covering as many pixels (bench/minimal_gl),
# bare and with the game's outline pass. All pinned to cores 0 and 1
# (taskset -c 0,1). Prints each round's median frame times (ms, from the
# frame's start to glFinish after its draws), then the min and median over
# the rounds and the game's ratio to each floor.
#
#   bench/frame_rounds.sh [BUILD_DIR] [ROUNDS] [FRAMES]   (default build/release 5 300)
#
# Numbers are reported, not judged: the machine is shared and noisy.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
rounds="${2:-5}"
frames="${3:-300}"
game="$build/paintedherd"
minimal="$build/bench/minimal_gl"
scene="$build/bench/Scene6.triangles"
for f in "$game" "$minimal" "$scene"; do
  [ -e "$f" ] || { echo "frame_rounds: $f is missing; build the release preset first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PAINTEDHERD_DATA_DIR="$work/data" PAINTEDHERD_SILENT=1

window() { taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x1024x24" "$@" 2>&1; }
median_of() { sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' | tail -1; }

# The game's UI quads on this screen and the pixels they cover, for the floor
# to draw as many covering as much.
stats="$(PAINTEDHERD_FRAME_STATS=1 window "$game" --screen Scene6 --frames 30)"
quads="$(sed -n 's/.* \([0-9]*\) UI quads.*/\1/p' <<<"$stats")"
pixels="$(sed -n 's/.* covering \([0-9]*\) pixels.*/\1/p' <<<"$stats")"
[ -n "$quads" ] && [ -n "$pixels" ] ||
  { echo "frame_rounds: the game did not report its UI quads" >&2; exit 1; }
floor=("$minimal" --scene "$scene" --quads "$quads" --quad-pixels "$pixels" --frames "$frames")

printf 'Scene6, 540 x 960, %s UI quads over %s px; median ms / frame\n' "$quads" "$pixels"
printf '%-6s %10s %10s %16s\n' round game minimal "minimal+outlines"
: >"$work/rows"
for ((r = 1; r <= rounds; ++r)); do
  g="$(PAINTEDHERD_FRAME_STATS=1 window "$game" --screen Scene6 --frames "$frames" | median_of)"
  m="$(window "${floor[@]}" | median_of)"
  o="$(window "${floor[@]}" --outlines | median_of)"
  printf '%-6s %10s %10s %16s\n' "$r" "$g" "$m" "$o"
  echo "$g $m $o" >>"$work/rows"
done

column_stats() { # min and median of column $1
  awk -v c="$1" '{ print $c }' "$work/rows" | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.2f %.2f", v[1], v[int((NR + 1) / 2)] }'
}
read -r gmin gmed <<<"$(column_stats 1)"
read -r mmin mmed <<<"$(column_stats 2)"
read -r omin omed <<<"$(column_stats 3)"
echo
printf '%-18s %8s %8s %18s %18s\n' "" min median "game/floor (min)" "game/floor (med)"
printf '%-18s %8s %8s\n' game "$gmin" "$gmed"
awk -v g1="$gmin" -v g2="$gmed" -v a="$mmin" -v b="$mmed" -v c="$omin" -v d="$omed" 'BEGIN {
  printf "%-18s %8.2f %8.2f %18.2f %18.2f\n", "minimal", a, b, g1 / a, g2 / b
  printf "%-18s %8.2f %8.2f %18.2f %18.2f\n", "minimal+outlines", c, d, g1 / c, g2 / d
}'
