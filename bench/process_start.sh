#!/usr/bin/env bash
# Whole-process start of the game against its floor, measured in the same run.
#
#   bench/process_start.sh [build-dir] [runs] [screen]
#
# The game:  paintedherd --headless --screen <screen> --frames 1 --data-dir <tmp>
# The floor: process_floor <tmp>  (loads SDL2 and SQLite, SDL_Init, opens and
#            closes Scene.db; see bench/process_floor.c)
#
# Warm start: the data directory is prepared by one run first (the shipped
# Scene.db copied, the scene's table made), then the game and the floor are run
# in turns, <runs> times each, and their medians compared. First start: a fresh
# data directory every time (the copy of the shipped database included),
# reported separately. Defaults: build/release, 50 runs, Scene6.
set -euo pipefail

build=${1:-build/release}
runs=${2:-50}
screen=${3:-Scene6}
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

# First start: each run on a data directory of its own.
first=()
for ((i = 0; i < runs / 5 + 1; i++)); do
  first+=("$(micros run_game "$work/first-$i")")
done

# Warm start.
warm="$work/warm"
run_game "$warm" >/dev/null 2>&1
game_times=()
floor_times=()
for ((i = 0; i < runs; i++)); do
  game_times+=("$(micros run_game "$warm")")
  floor_times+=("$(micros "$floor" "$warm")")
done

g=$(printf '%s\n' "${game_times[@]}" | median)
f=$(printf '%s\n' "${floor_times[@]}" | median)
fs=$(printf '%s\n' "${first[@]}" | median)
awk -v g="$g" -v f="$f" -v fs="$fs" -v n="$runs" -v nf="${#first[@]}" -v s="$screen" 'BEGIN {
  printf "whole process, %s, medians of %d runs each (warm data directory)\n", s, n
  printf "  game  --headless --frames 1   %8.2f ms\n", g / 1000
  printf "  floor SDL_Init + SQLite open   %8.2f ms\n", f / 1000
  printf "  ratio                          %8.2f x\n", g / f
  printf "first start (fresh data directory, shipped database copied), median of %d: %.2f ms (%.2f x the floor)\n", nf, fs / 1000, fs / f
}'
