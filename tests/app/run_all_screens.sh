#!/usr/bin/env bash
# Every shipped screen runs 120 frames headless and exits 0.
set -euo pipefail
exe="$1"; assets="$2"
data=$(mktemp -d); trap 'rm -rf "$data"' EXIT
status=0
for file in "$assets"/screens/*.json; do
  name=$(basename "$file" .json)
  if ! "$exe" --headless --data-dir "$data/$name" --assets "$assets" --screen "$name" --frames 120 \
       >"$data/$name.out" 2>"$data/$name.err"; then
    echo "screen $name failed:"; cat "$data/$name.err"; status=1
  elif grep -q '^\[error\]' "$data/$name.err"; then
    echo "screen $name logged errors:"; grep '^\[error\]' "$data/$name.err"; status=1
  else
    echo "screen $name: ok"
  fi
done
exit $status
