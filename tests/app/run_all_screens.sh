#!/usr/bin/env bash
# Every shipped screen runs 120 frames headless and exits 0.
set -euo pipefail
exe="$1"; assets="$2"
data=$(mktemp -d); trap 'rm -rf "$data"' EXIT
status=0
for file in "$assets"/screens/*.json; do
  name=$(basename "$file" .json)
  # What the home screen does before a scene opens: the wallet row and the
  # scene's table.
  mkdir -p "$data/$name"
  sqlite3 "$data/$name/Scene.db" \
    "CREATE TABLE IF NOT EXISTS Score (id int, gold int, diamond int, tips int, state int);
     INSERT INTO Score VALUES (0, 1200, 0, 0, 0);
     CREATE TABLE IF NOT EXISTS $name (id int, object text, material text, state int);"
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
