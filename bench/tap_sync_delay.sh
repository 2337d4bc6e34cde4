#!/usr/bin/env bash
# Paint taps on frames paced at 60 a second (PaintTapPaced of
# bench_colouring.cpp) with every fdatasync made slow, as a phone's flash
# under load: strace injects DELAY_MS (default 5) after each one. Reports the
# longest frame while painting (goal: no frame over 20 ms, the frame never
# waits for the disk), the frames and milliseconds from a tap's frame to the
# frame that shows it, and the same run without the delay beside it.
#
#   bench/tap_sync_delay.sh [build-dir] [delay-ms] [repetitions]
set -euo pipefail
build=${1:-build/release}
delay_ms=${2:-5}
reps=${3:-3}
bench="$build/bench/paintedherd_bench"
if [ ! -x "$bench" ]; then
  echo "tap_sync_delay.sh: $bench is missing (build the release preset first)" >&2
  exit 1
fi
command -v strace >/dev/null || { echo "tap_sync_delay.sh: needs strace" >&2; exit 1; }
run() {
  "$@" "$bench" --benchmark_filter='^PaintTapPaced' --benchmark_format=csv 2>/dev/null |
    awk -F, '/PaintTapPaced/ { print }'
}
for ((i = 1; i <= reps; i++)); do
  echo "run $i, no delay:"
  run env | sed 's/^/  /'
  echo "run $i, ${delay_ms} ms after every fdatasync:"
  run strace -f -qq --seccomp-bpf -o /dev/null -e trace=fdatasync \
    -e inject=fdatasync:delay_exit=$((delay_ms * 1000)) | sed 's/^/  /'
done
