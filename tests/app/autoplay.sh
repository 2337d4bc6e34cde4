#!/usr/bin/env bash
# Autoplay paints every slot of a colouring screen headless and gets paid once;
# a second run writes nothing; a recorded run replayed on a fresh directory
# leaves the same rows.
set -euo pipefail
exe="$1"; assets="$2"; screen="${3:-Scene1}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
seed() {
  mkdir -p "$1"
  sqlite3 "$1/Scene.db" \
    "CREATE TABLE Score (id int, gold int, diamond int, tips int, state int);
     INSERT INTO Score VALUES (0, 1200, 0, 0, 0);
     CREATE TABLE $screen (id int, object text, material text, state int);"
}
rows() { sqlite3 "$1/Scene.db" "SELECT id, object, material, state FROM $screen ORDER BY id"; }
gold() { sqlite3 "$1/Scene.db" "SELECT gold FROM Score WHERE id = 0"; }

seed "$work/a"
out=$("$exe" --headless --data-dir "$work/a" --assets "$assets" --screen "$screen" --autoplay \
      --record "$work/touches.txt" 2>"$work/a.err") || { cat "$work/a.err"; exit 1; }
echo "$out"
slots=$(echo "$out" | sed -n 's/^autoplay: painted \([0-9]*\) slots, progress 100.00%$/\1/p')
[ -n "$slots" ] || { echo "unexpected summary: $out"; exit 1; }
[ "$(sqlite3 "$work/a/Scene.db" "SELECT COUNT(*) FROM $screen WHERE state = 1")" = "$slots" ] \
  || { echo "expected $slots state-1 rows"; rows "$work/a"; exit 1; }
[ "$(sqlite3 "$work/a/Scene.db" "SELECT COUNT(*) FROM $screen WHERE state = 2")" = 1 ] \
  || { echo "expected one state-2 row"; exit 1; }
[ "$(gold "$work/a")" = 1500 ] || { echo "expected 1500 coins, got $(gold "$work/a")"; exit 1; }

before=$(rows "$work/a")
"$exe" --headless --data-dir "$work/a" --assets "$assets" --screen "$screen" --autoplay >/dev/null 2>&1
[ "$(rows "$work/a")" = "$before" ] || { echo "the second run wrote rows"; exit 1; }
[ "$(gold "$work/a")" = 1500 ] || { echo "the second run paid"; exit 1; }

seed "$work/b"
"$exe" --headless --data-dir "$work/b" --assets "$assets" --screen "$screen" \
  --replay "$work/touches.txt" >/dev/null 2>"$work/b.err" || { cat "$work/b.err"; exit 1; }
[ "$(rows "$work/b")" = "$before" ] || { echo "the replay left other rows"; rows "$work/b"; exit 1; }
echo ok
