#!/usr/bin/env bash
# Opening a colouring screen in a window: the memory it adds over an empty GL
# process and the time to its first frame, the game against minimal_gl
# drawing the same triangles and as many UI quads, in one Xvfb display,
# interleaved rounds, pinned to two cores (taskset -c 0,1).
#
#   bench/open_scene.sh [BUILD_DIR] [ROUNDS] [SCREEN]   (build/release, 7, Scene47)
#
# Each round runs, in turn:
#   empty  minimal_gl with nothing to draw (no triangle, no quad): the empty GL process;
#   floor  minimal_gl drawing SCREEN's triangles (bench/minimal_gl/DumpScene.cpp,
#          written at the start of the script) and the game's UI quads;
#   game   paintedherd --screen SCREEN on a warm data directory (its converted
#          models kept), and on a fresh one (first open: the models converted).
# each for 1 frame (the time to it) and for 30 frames (the memory once shown).
# The preloaded bench/memory_probe.c reports the first frame's time from the
# program's start and, at the last frame, RSS and PSS (all, and anonymous).
# Memory added = the program's figure minus the empty GL process's, per round;
# the ratios are the game's added memory and first frame over the floor's.
set -euo pipefail

build=${1:-build/release}
rounds=${2:-7}
screen=${3:-Scene47}
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$build/paintedherd"
minimal="$build/bench/minimal_gl"
dump="$build/bench/minimal_gl_scene"
probe="$(cd "$build" && pwd)/bench/libph_memory_probe.so"
for f in "$game" "$minimal" "$dump" "$probe"; do
  [ -e "$f" ] || { echo "open_scene: $f is missing; build the release preset first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "open_scene: Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/ph-open-scene-XXXXXX")"
display=":$((RANDOM % 400 + 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY="$display" PAINTEDHERD_SILENT=1
unset WAYLAND_DISPLAY
sleep 1

"$dump" "$root/assets" "$screen" 540 960 "$work/scene.triangles" >/dev/null 2>&1 ||
  { echo "open_scene: minimal_gl_scene could not write $screen's triangles" >&2; exit 1; }
head -c 92 /dev/zero >"$work/empty.triangles" # the matrices and a vertex count of 0
stats="$(PAINTEDHERD_FRAME_STATS=1 "$game" --screen "$screen" --frames 30 \
  --data-dir "$work/stats" 2>&1 || true)"
quads="$(sed -n 's/.* \([0-9]*\) UI quads.*/\1/p' <<<"$stats" | tail -1)"
quad_pixels="$(sed -n 's/.* covering \([0-9]*\) pixels.*/\1/p' <<<"$stats" | tail -1)"
[ -n "$quads" ] && [ -n "$quad_pixels" ] ||
  { echo "open_scene: the game did not report its UI quads" >&2; exit 1; }
"$game" --screen "$screen" --frames 1 --data-dir "$work/warm" >/dev/null 2>&1

# One run with the probe: prints "first_ms rss pss anon".
probed() {
  local line
  line="$(OPEN_SCENE_T0="${EPOCHREALTIME/./}" LD_PRELOAD="$probe" taskset -c 0,1 "$@" 2>&1 >/dev/null |
    grep 'memory-probe:' | tail -1)"
  [ -n "$line" ] || { echo "open_scene: no report from '$*'" >&2; exit 1; }
  sed -n 's/.*first frame ms \([-0-9.]*\), frames [0-9]*, rss kB \([-0-9]*\), pss kB \([-0-9]*\), anon kB \([-0-9]*\).*/\1 \2 \3 \4/p' <<<"$line"
}
empty() { probed "$minimal" --scene "$work/empty.triangles" --quads 0 --frames "$1"; }
floor() {
  probed "$minimal" --scene "$work/scene.triangles" --quads "$quads" --quad-pixels "$quad_pixels" --frames "$1"
}
game_warm() { probed "$game" --screen "$screen" --frames "$1" --data-dir "$work/warm"; }
game_first() {
  rm -rf "$work/first"
  probed "$game" --screen "$screen" --frames "$1" --data-dir "$work/first"
}

# The first frame's own time, as each program reports it (from the frame's
# start to glFinish after its draws: "median X ms" of a run of one frame).
own_first() {
  PAINTEDHERD_FRAME_STATS=1 taskset -c 0,1 "$@" 2>&1 >/dev/null | sed -n 's/.*frames 1, median \([0-9.]*\) ms.*/\1/p' | tail -1
}
declare -A ms own rss pss anon
for ((r = 0; r < rounds; r++)); do
  for who in empty floor game_warm game_first; do
    read -r f _ _ _ < <($who 1)
    read -r _ s p a < <($who 30)
    case $who in
    empty) o="$(own_first "$minimal" --scene "$work/empty.triangles" --quads 0 --frames 1)" ;;
    floor) o="$(own_first "$minimal" --scene "$work/scene.triangles" --quads "$quads" --quad-pixels "$quad_pixels" --frames 1)" ;;
    game_warm) o="$(own_first "$game" --screen "$screen" --frames 1 --data-dir "$work/warm")" ;;
    game_first) rm -rf "$work/first"; o="$(own_first "$game" --screen "$screen" --frames 1 --data-dir "$work/first")" ;;
    esac
    [ -n "$o" ] || { echo "open_scene: $who reported no first frame" >&2; exit 1; }
    own[$who]+="$o "
    ms[$who]+="$f "
    rss[$who]+="$s "
    pss[$who]+="$p "
    anon[$who]+="$a "
  done
done

# min and median of a list of numbers
stats() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%s %s\n", v[1], m }'; }
# per round: a's number minus b's (kB → MB)
added() {
  paste -d' ' <(tr ' ' '\n' <<<"$1" | grep -v '^$') <(tr ' ' '\n' <<<"$2" | grep -v '^$') |
    awk '{ printf "%.2f ", ($1 - $2) / 1024 }'
}

printf 'open_scene: %s in a 540 x 960 window (Xvfb), %d rounds, taskset -c 0,1; %s UI quads over %s px\n' \
  "$screen" "$rounds" "$quads" "$quad_pixels"
printf '%-44s %10s %10s\n' "" min median
for kind in rss pss anon; do
  declare -n list=$kind
  read -r emin emed < <(stats <<<"${list[empty]}")
  printf '%-44s %10.1f %10.1f\n' "empty GL process, $kind MB" "$(awk -v k="$emin" 'BEGIN{print k/1024}')" \
    "$(awk -v k="$emed" 'BEGIN{print k/1024}')"
  for who in floor game_warm game_first; do
    read -r amin amed < <(added "${list[$who]}" "${list[empty]}" | stats)
    printf '%-44s %10.1f %10.1f\n' "  $who: $kind MB added" "$amin" "$amed"
    declare "added_${kind}_${who}=$amed"
    declare "added_min_${kind}_${who}=$amin"
  done
  for who in game_warm game_first; do
    a="added_${kind}_${who}" b="added_${kind}_floor" c="added_min_${kind}_${who}" d="added_min_${kind}_floor"
    printf '%-44s %10.2f %10.2f\n' "  ratio $who / floor ($kind added)" \
      "$(awk -v x="${!c}" -v y="${!d}" 'BEGIN{print (y > 0) ? x / y : 0}')" \
      "$(awk -v x="${!a}" -v y="${!b}" 'BEGIN{print (y > 0) ? x / y : 0}')"
  done
done
for figure in own ms; do
  declare -n list=$figure
  label="first frame ms (its own: start to glFinish)"
  [ "$figure" = ms ] && label="program start to first frame shown, ms"
  echo "$label"
  for who in empty floor game_warm game_first; do
    read -r fmin fmed < <(stats <<<"${list[$who]}")
    printf '%-44s %10.1f %10.1f\n' "  $who" "$fmin" "$fmed"
    declare "first_min_$who=$fmin" "first_med_$who=$fmed"
  done
  for who in game_warm game_first; do
    a="first_min_$who" b="first_med_$who"
    printf '%-44s %10.2f %10.2f\n' "  ratio $who / floor" \
      "$(awk -v x="${!a}" -v y="$first_min_floor" 'BEGIN{print x / y}')" \
      "$(awk -v x="${!b}" -v y="$first_med_floor" 'BEGIN{print x / y}')"
  done
done
