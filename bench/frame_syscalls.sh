#!/usr/bin/env bash
# File-system calls and heap allocations per steady headless frame of the
# executable, for each screen given (default: Scene6 Start). Each screen runs
# twice, for FEW and MANY frames (default 1000 and 3000), on one data directory
# prepared by a first run; the difference of the counts over the difference of
# the frames is the cost of a steady frame (start-up and exit cancel out).
# FEW must outlast the start's work on other threads (the models' hierarchies
# are built on a worker while the first frames run: Scene6's take some
# milliseconds, a few hundred headless frames), or that work is counted too.
#
#   bench/frame_syscalls.sh [-b BUILD_DIR] [-f FEW] [-m MANY] [-w] [SCREEN...]
#
# -w runs the windowed game instead, rendering offscreen (SDL's offscreen video
# driver, --screenshot), for what the renderer adds.
#
# File-system calls are counted by strace (the %file and %desc classes: stat,
# open, read, write, close, ...); heap allocations (malloc and its kin) by
# BUILD_DIR/bench/libph_alloc_count.so, preloaded, when it was built. Prints
# the numbers; it checks nothing.
set -euo pipefail

build=build/release
few=1000
many=3000
windowed=0
while getopts "b:f:m:w" opt; do
  case $opt in
    b) build=$OPTARG ;;
    f) few=$OPTARG ;;
    m) many=$OPTARG ;;
    w) windowed=1 ;;
    *) sed -n '2,19p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
screens=("$@")
[ ${#screens[@]} -gt 0 ] || screens=(Scene6 Start)

exe=$build/paintedherd
preload=$build/bench/libph_alloc_count.so
command -v strace >/dev/null || { echo "frame_syscalls.sh: strace is needed (tools/install-deps.sh)" >&2; exit 2; }
[ -x "$exe" ] || { echo "frame_syscalls.sh: no $exe (build first)" >&2; exit 2; }
if [ "$many" -le "$few" ]; then
  echo "frame_syscalls.sh: MANY ($many) must exceed FEW ($few)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

game() { # screen frames: sets cmd to the command line of a run
  if [ $windowed -eq 1 ]; then
    cmd=(env SDL_VIDEODRIVER=offscreen "$exe" --screenshot "$work/shot.png")
  else
    cmd=("$exe" --headless)
  fi
  cmd+=(--data-dir "$work/data" --screen "$1" --frames "$2")
}

run() { # screen frames
  game "$1" "$2"
  "${cmd[@]}" >/dev/null 2>&1
}

# strace -c output of a run, as "name calls" lines.
calls() { # screen frames
  game "$1" "$2"
  strace -f -qq -e trace=%file,%desc -c -U name,calls -o "$work/strace" "${cmd[@]}" >/dev/null 2>&1
  awk 'NR > 2 && $1 !~ /^-/ && $1 != "total" { print $1, $2 }' "$work/strace"
}

allocations() { # screen frames
  PH_ALLOC_COUNT_FILE="$work/allocs" LD_PRELOAD="$(realpath "$preload")" run "$1" "$2"
  cat "$work/allocs"
}

frames=$((many - few))
for screen in "${screens[@]}"; do
  rm -rf "$work/data"
  run "$screen" 2 # the data directory, the database and the scene's table
  calls "$screen" "$few" > "$work/few"
  calls "$screen" "$many" > "$work/many"
  summary=$(awk -v frames="$frames" '
    NR == FNR { few[$1] = $2; next }
    { many[$1] = $2 }
    END {
      for (n in few) if (!(n in many)) many[n] = 0
      total = 0
      for (n in many) {
        d = many[n] - few[n]
        total += d
        if (d != 0) detail = detail sprintf(" %s %+.2f", n, d / frames)
      }
      printf "%.2f file-system calls per frame%s", total / frames, (detail == "" ? "" : " (" substr(detail, 2) ")")
    }' "$work/few" "$work/many")
  line="$screen: $summary"
  if [ -e "$preload" ]; then
    a=$(allocations "$screen" "$few")
    b=$(allocations "$screen" "$many")
    line="$line; $(awk -v a="$a" -v b="$b" -v frames="$frames" 'BEGIN { printf "%.2f heap allocations per frame", (b - a) / frames }')"
  fi
  echo "$line ($few to $many frames)"
done
