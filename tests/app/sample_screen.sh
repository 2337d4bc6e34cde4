#!/usr/bin/env bash
# --press clicks an object's button once a frame: the sample counter logs each press.
set -euo pipefail
exe="$1"; assets="$2"
data=$(mktemp -d); trap 'rm -rf "$data"' EXIT
"$exe" --headless --data-dir "$data" --assets "$assets" --screen Sample --press Counter \
  --press Counter --frames 5 2>"$data/err"
grep -q "ClickCounter: Counter pressed 2 times" "$data/err" || { cat "$data/err"; exit 1; }
grep -q "ClickCounter: Counter pressed 2 times" "$data/paintedherd.log" || { echo "not in the log file"; exit 1; }
echo ok
