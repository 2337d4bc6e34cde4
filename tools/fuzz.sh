#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang from the Debian archive, the
# `fuzz` preset) and runs them.
#
#   bash tools/fuzz.sh              CI: replays every seed corpus, then fuzzes
#                                   each target for a few seconds
#   bash tools/fuzz.sh long [SECS]  a long campaign: SECS seconds per target
#                                   (default 3600), the corpus grown in
#                                   build/fuzz-corpus/<target>
#   bash tools/fuzz.sh brief [SECS] the CI run with SECS seconds per target
#
# A finding stops the run with the target's report; the input that caused it
# is written to build/fuzz-findings/. Prints how many inputs each target ran.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-brief}"
seconds="${2:-}"
# The brief run is repeatable: a fixed seed and an empty grown corpus make every
# run walk the same inputs in the same order, so a slower machine runs a prefix
# of what a faster one ran, and a run that passed here passes in CI.
case "$mode" in
  brief) seconds="${seconds:-8}"; fixed=(-seed=1) ;;
  long) seconds="${seconds:-3600}"; fixed=() ;;
  *) echo "usage: tools/fuzz.sh [brief|long] [seconds per target]"; exit 1 ;;
esac
targets=(screen_data gltf png wav touch_recording key_value)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

bin=build/fuzz/fuzz
findings=build/fuzz-findings
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1"
summary=()
for t in "${targets[@]}"; do
  seeds="fuzz/corpus/$t"
  grown="build/fuzz-corpus/$t"
  if [[ $mode == brief ]]; then
    grown="build/fuzz-brief/$t"
    rm -rf "$grown"
  fi
  mkdir -p "$grown"
  log="build/fuzz-$t.log"
  echo "== fuzz_$t: replaying $(ls "$seeds" | wc -l) seeds"
  "$bin/fuzz_$t" -runs=0 "$seeds" >"$log" 2>&1 || { cat "$log"; exit 1; }
  echo "== fuzz_$t: fuzzing for ${seconds}s"
  # Seeds are read, never written: new inputs go to the grown corpus.
  if ! "$bin/fuzz_$t" "${fixed[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/$t-" -print_final_stats=1 "$grown" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$t: finding written to $findings/"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  summary+=("fuzz_$t: ${runs:-?} inputs in ${seconds}s, no finding")
done
printf '%s\n' "${summary[@]}"
