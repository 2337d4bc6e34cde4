#!/usr/bin/env bash
# Whole-process start of the game against its floor, measured in the same run.
#
#   bench/process_start.sh [build-dir] [runs] [screen] [opened]
#
# The game:  paintedherd --headless --screen <screen> --frames 1 --data-dir <tmp>
# The floor: process_floor <tmp>  (loads the libraries the headless game loads,
#            opens Scene.db, reads its catalog, closes it; bench/process_floor.c)
#
# Warm start: the data directory is prepared by one run first (the shipped
# Scene.db copied, the scene's table made, the models' converted copies
# written to cache/models), then the game and the floor are run
# in turns, <runs> times each; min and median of each are compared. First
# start: a fresh data directory every time (the copy of the shipped database
# and the models' conversion included), in turns with the floor on a fresh
# directory, reported apart. TMPDIR=/dev/shm leaves the disk's syncs out.
# <opened>: the herds Scene1..Scene<opened> are each opened once in the warm
# data directory first, as a player's directory has them (the home screen
# then shows their progress); the first start is not affected.
# Defaults: build/release, 50 runs, Scene6, 0 herds opened.
set -euo pipefail

build=${1:-build/release}
runs=${2:-50}
screen=${3:-Scene6}
opened=${4:-0}
game="$build/paintedherd"
floor="$build/bench/process_floor"
for exe in "$game" "$floor"; do
  if [ ! -x "$exe" ]; then
    echo "process_start.sh: $exe is missing (build the release preset first)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ph-process-start-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Microseconds taken by one run of the command (bash's own clock: no process
# is started to read it).
micros() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "process_start.sh: '$*' failed" >&2; exit 1; }
  local end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) ))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

run_game() {
  "$game" --headless --screen "$screen" --frames 1 --data-dir "$1"
}

stats() { # min and median of the numbers on stdin
  sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m }'
}

# First start: each run on a data directory of its own, in turns with the
# floor on a fresh directory of its own too.
first=()
first_floor=()
for ((i = 0; i < runs / 5 + 1; i++)); do
  first+=("$(micros run_game "$work/first-$i")")
  mkdir -p "$work/floor-$i"
  first_floor+=("$(micros "$floor" "$work/floor-$i")")
done

# Warm start, in turns with the floor on the same directory.
warm="$work/warm"
for ((i = 1; i <= opened; i++)); do
  "$game" --headless --screen "Scene$i" --frames 1 --data-dir "$warm" >/dev/null 2>&1
done
run_game "$warm" >/dev/null 2>&1
game_times=()
floor_times=()
for ((i = 0; i < runs; i++)); do
  game_times+=("$(micros run_game "$warm")")
  floor_times+=("$(micros "$floor" "$warm")")
done

read -r gmin g < <(printf '%s\n' "${game_times[@]}" | stats)
read -r fmin f < <(printf '%s\n' "${floor_times[@]}" | stats)
read -r fsmin fs < <(printf '%s\n' "${first[@]}" | stats)
read -r ffmin ff < <(printf '%s\n' "${first_floor[@]}" | stats)
awk -v g="$g" -v gmin="$gmin" -v f="$f" -v fmin="$fmin" -v fs="$fs" -v fsmin="$fsmin" \
    -v ff="$ff" -v ffmin="$ffmin" -v n="$runs" -v nf="${#first[@]}" -v s="$screen" -v o="$opened" 'BEGIN {
  printf "whole process, %s, %d interleaved runs each (warm data directory, %d herds opened): min, median\n", s, n, o
  printf "  game  --headless --frames 1     %8.2f %8.2f ms\n", gmin / 1000, g / 1000
  printf "  floor SQLite open, read, close  %8.2f %8.2f ms\n", fmin / 1000, f / 1000
  printf "  ratio                           %8.2f %8.2f x\n", gmin / fmin, g / f
  printf "first start (fresh data directory, shipped database copied), %d interleaved runs: min, median\n", nf
  printf "  game                            %8.2f %8.2f ms\n", fsmin / 1000, fs / 1000
  printf "  floor (fresh directory)         %8.2f %8.2f ms\n", ffmin / 1000, ff / 1000
  printf "  ratio                           %8.2f %8.2f x\n", fsmin / ffmin, fs / ff
}'
