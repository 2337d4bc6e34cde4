#!/usr/bin/env bash
# What an unchanged screen costs: the processor time of a shown window left
# alone, the game's home screen and a colouring scene part painted, against
# the floor of a minimal SDL2 + GL window that draws once and then waits for
# events (bench/minimal_gl --wait-events). All run in one Xvfb display, in
# interleaved rounds; each run is left WARM seconds to settle, then its user +
# system time (every thread; /proc/PID/stat) is read over SECONDS of wall time.
# Prints each round and the min and median, in % of one core, of each program
# and of the X server behind it. For scale, the home screen also runs with
# every frame drawn (`--frames`, which keeps every frame).
#
#   bench/frame_idle.sh [BUILD_DIR] [ROUNDS] [SECONDS] [WARM]   (default build/release 3 10 4)
#
# Numbers are reported, not judged: the machine is shared and noisy.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
rounds="${2:-3}"
seconds="${3:-10}"
warm="${4:-4}"
game="$build/paintedherd"
minimal="$build/bench/minimal_gl"
scene="$build/bench/Scene6.triangles"
for f in "$game" "$minimal" "$scene"; do
  [ -e "$f" ] || { echo "frame_idle: $f is missing; build the release preset first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "frame_idle: Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY="$display" PAINTEDHERD_SILENT=1
unset WAYLAND_DISPLAY
ticks="$(getconf CLK_TCK)"

# A scene a quarter painted (autoplay's first taps, headless), for its data directory.
PAINTEDHERD_DATA_DIR="$work/painted" "$game" --headless --screen Scene6 --autoplay --frames 60 \
  >/dev/null 2>&1 || true

cpu_ticks() { # utime + stime of a process, all its threads
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
# $1 = label; the rest the command. Prints the % of one core it and the X
# server used over $seconds once warm.
measure() {
  local label="$1"
  shift
  "$@" >"$work/$label.log" 2>&1 &
  local pid=$!
  sleep "$warm"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "frame_idle: $label ended early:" >&2
    tail -5 "$work/$label.log" >&2
    exit 1
  fi
  local a x
  a="$(cpu_ticks "$pid")"
  x="$(cpu_ticks "$xvfb")"
  sleep "$seconds"
  local b y
  b="$(cpu_ticks "$pid")"
  y="$(cpu_ticks "$xvfb")"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v x="$x" -v y="$y" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f\n", 100 * (b - a) / t / s, 100 * (y - x) / t / s }'
}

declare -A results
labels=(floor home scene home-drawn)
printf '%-6s %-10s %10s %10s\n' round program "cpu %" "X cpu %"
for ((r = 1; r <= rounds; ++r)); do
  for label in "${labels[@]}"; do
    case "$label" in
    floor) out="$(measure floor "$minimal" --scene "$scene" --wait-events --frames 1000000000)" ;;
    home) out="$(PAINTEDHERD_DATA_DIR="$work/home" measure home "$game")" ;;
    scene) out="$(PAINTEDHERD_DATA_DIR="$work/painted" measure scene "$game" --screen Scene6)" ;;
    home-drawn) out="$(PAINTEDHERD_DATA_DIR="$work/home" measure home-drawn "$game" --frames 100000000)" ;;
    esac
    read -r cpu xcpu <<<"$out"
    printf '%-6s %-10s %10s %10s\n' "$r" "$label" "$cpu" "$xcpu"
    results[$label]+="$out"$'\n'
  done
done

echo
printf '%-10s %10s %10s %10s %10s\n' program "cpu% min" "cpu% med" "X% min" "X% med"
median_min() { # the min and median of numbers, one a line
  sort -n | awk '{ v[NR] = $1 } END { printf "%10.2f %10.2f", v[1], v[int((NR + 1) / 2)] }'
}
for label in "${labels[@]}"; do
  printf '%-10s %s %s\n' "$label" \
    "$(printf '%s' "${results[$label]}" | awk '{ print $1 }' | median_min)" \
    "$(printf '%s' "${results[$label]}" | awk '{ print $2 }' | median_min)"
done
