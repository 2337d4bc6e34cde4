#!/usr/bin/env bash
# A run that was not asked to play itself still exits 3 when its work was not
# done, naming why on standard error and in the log: a first screen whose
# start-up failed (a database locked by another process past the lock wait,
# hostile contents), a painted slot or a completion that could not be saved
# (fed by a replayed recording of autoplay's taps); headless and windowed.
set -uo pipefail
exe="$1"; assets="$2"
work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill $holder 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { "$exe" --headless --assets "$assets" "$@"; }
seed() {
  mkdir -p "$1"
  sqlite3 "$1/Scene.db" \
    "CREATE TABLE Score (id int, gold int, diamond int, tips int, state int);
     INSERT INTO Score VALUES (0, 1200, 0, 0, 0);
     CREATE TABLE Scene1 (id int, object text, material text, state int);${2:-}"
}
# expect3 DIR TEXT -- command...: exit 3, and TEXT in stderr and in DIR's log.
expect3() {
  local dir=$1 text=$2; shift 3
  "$@" >"$work/out" 2>"$work/err"; local rc=$?
  [ $rc -eq 3 ] || { cat "$work/err"; fail "$* exited $rc, expected 3"; }
  grep -qF -- "$text" "$work/err" || { cat "$work/err"; fail "$*: stderr lacks: $text"; }
  grep -qF -- "$text" "$dir/paintedherd.log" || fail "$*: the log lacks: $text"
}

# [SECTION] A first screen whose start-up failed
seed "$work/hostile" "INSERT INTO Scene1 VALUES ('x', 'Body', 'PigPink', 1);"
expect3 "$work/hostile" "the run failed (1 of 1): the first screen 'Scene1' did not start: GameManager on 'GameController': OnStart failed: result column 0 (COALESCE(MAX(id), -1)) holds text 'x'" -- \
  run --data-dir "$work/hostile" --screen Scene1 --frames 3
if [ -e "$(dirname "$exe")/libpaintedherd_window.so" ]; then
  expect3 "$work/hostile" "the first screen 'Scene1' did not start" -- \
    "$exe" --assets "$assets" --data-dir "$work/hostile" --screen Scene1 --frames 3 \
    --screenshot "$work/shot.png"
fi

seed "$work/locked"
mkfifo "$work/hold"
sqlite3 "$work/locked/Scene.db" <"$work/hold" >"$work/held" 2>&1 &
holder=$!
exec 3>"$work/hold"
echo "BEGIN EXCLUSIVE; SELECT 'held';" >&3
for _ in $(seq 100); do grep -q held "$work/held" && break; sleep 0.1; done
grep -q held "$work/held" || fail "the other process did not take the database's lock"
expect3 "$work/locked" "the first screen 'Scene1' did not start: GameManager on 'GameController': OnStart failed: database is locked" -- \
  run --data-dir "$work/locked" --screen Scene1 --frames 3
exec 3>&- # the other process ends, and its lock with it
wait $holder; holder=

# [SECTION] A painted slot or a completion that could not be saved
run --data-dir "$work/recorded" --screen Scene1 --autoplay --record "$work/taps.txt" \
  >/dev/null 2>"$work/err" || { cat "$work/err"; fail "the autoplay run to record"; }
seed "$work/slot" "CREATE TRIGGER full BEFORE INSERT ON Scene1 WHEN NEW.material = 'Eye'
  BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
expect3 "$work/slot" "the run failed (1 of 1): not saved: cannot save the painted slot Eye of 'Eyes' in table Scene1: database or disk is full" -- \
  run --data-dir "$work/slot" --screen Scene1 --replay "$work/taps.txt"
seed "$work/done" "CREATE TRIGGER full BEFORE INSERT ON Scene1 WHEN NEW.state = 2
  BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
expect3 "$work/done" "the run failed (1 of 1): not saved: cannot record the completion of Scene1: database or disk is full" -- \
  run --data-dir "$work/done" --screen Scene1 --replay "$work/taps.txt" --frames 200
[ "$(grep -c "cannot record the completion of Scene1" "$work/err")" -ge 3 ] \
  || fail "the completion was not tried again"

# The same runs with nothing failing are done.
seed "$work/fine"
run --data-dir "$work/fine" --screen Scene1 --replay "$work/taps.txt" >/dev/null 2>"$work/err" \
  || { cat "$work/err"; fail "a replay that saved everything did not exit 0"; }
echo ok
