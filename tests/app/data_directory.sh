#!/usr/bin/env bash
# The data directory and the run's files, whole-process: one player per data
# directory, an unusable directory, symbolic links in it never written through
# (a linked or directory Scene.db refused), a first copy's leftovers removed,
# --record and --replay refused at start, a screen that did not load leaves
# the database alone, an unusable Scene.db is kept aside, and a save that
# fails ends autoplay with its reason.
set -uo pipefail
exe="$1"; assets="$2"
work=$(mktemp -d); trap 'kill $first 2>/dev/null; rm -rf "$work"' EXIT
first=
fail() { echo "FAIL: $*"; exit 1; }
# expect STATUS TEXT -- command...: the exit status and a fragment of stderr.
expect() {
  local want=$1 text=$2; shift 3
  "$@" >"$work/out" 2>"$work/err"; local rc=$?
  [ $rc -eq "$want" ] || { cat "$work/err"; fail "$* exited $rc, expected $want"; }
  grep -qF -- "$text" "$work/err" || { cat "$work/err"; fail "$*: stderr lacks: $text"; }
}
run() { "$exe" --headless --assets "$assets" "$@"; }
seed() {
  mkdir -p "$1"
  sqlite3 "$1/Scene.db" \
    "CREATE TABLE Score (id int, gold int, diamond int, tips int, state int);
     INSERT INTO Score VALUES (0, 1200, 0, 0, 0);
     CREATE TABLE Scene1 (id int, object text, material text, state int);"
}

# [SECTION] One player per data directory
mkdir -p "$work/shared"
"$exe" --headless --assets "$assets" --data-dir "$work/shared" --screen DBTest \
  --frames 100000000 >/dev/null 2>&1 &
first=$!
for _ in $(seq 100); do
  [ "$(cat "$work/shared/paintedherd.lock" 2>/dev/null)" = "$first" ] && break
  sleep 0.1
done
expect 1 "the data directory $work/shared is in use by another paintedherd (process $first)" -- \
  run --data-dir "$work/shared" --screen DBTest --frames 1
kill -9 $first; wait $first 2>/dev/null
# The lock goes with the process, however it ended.
run --data-dir "$work/shared" --screen DBTest --frames 1 >/dev/null 2>"$work/err" \
  || { cat "$work/err"; fail "the lock outlived its process"; }

# [SECTION] A data directory that cannot be created or written
touch "$work/file"
expect 1 "cannot create the data directory $work/file/data" -- \
  run --data-dir "$work/file/data" --screen DBTest --frames 1
if [ "$(id -u)" -ne 0 ]; then # root writes anywhere
  mkdir -p "$work/readonly"; chmod 555 "$work/readonly"
  expect 1 "cannot write in the data directory $work/readonly" -- \
    run --data-dir "$work/readonly" --screen DBTest --frames 1
fi

# [SECTION] Symbolic links are never written through; a first copy's leftovers go
mkdir -p "$work/links"; echo keep >"$work/target"
ln -s "$work/target" "$work/links/paintedherd.lock"
expect 1 "the lock file $work/links/paintedherd.lock is a symbolic link" -- \
  run --data-dir "$work/links" --screen DBTest --frames 1
rm "$work/links/paintedherd.lock"
ln -s "$work/target" "$work/links/paintedherd.log"
expect 0 "cannot open the log file $work/links/paintedherd.log: it is a symbolic link" -- \
  run --data-dir "$work/links" --screen DBTest --frames 1
rm "$work/links/paintedherd.log"
ln -s "$work/target" "$work/links/Scene.db"
expect 1 "the database $work/links/Scene.db is a symbolic link" -- \
  run --data-dir "$work/links" --screen Scene1 --frames 1
rm "$work/links/Scene.db"; mkdir "$work/links/Scene.db"
expect 1 "the database $work/links/Scene.db is a directory" -- \
  run --data-dir "$work/links" --screen Scene1 --frames 1
[ "$(cat "$work/target")" = keep ] || fail "a file was written through a symbolic link"
rmdir "$work/links/Scene.db"
echo half >"$work/links/Scene.db.new-AbC123"
expect 0 "removed $work/links/Scene.db.new-AbC123, left by a first copy" -- \
  run --data-dir "$work/links" --screen Scene1 --frames 2
[ ! -e "$work/links/Scene.db.new-AbC123" ] || fail "a first copy's temporary file was left"

# [SECTION] --record and --replay are checked at start
expect 1 "--record $work: is a directory" -- \
  run --data-dir "$work/d" --screen DBTest --frames 1 --record "$work"
expect 1 "--record $work/none/t.txt: no directory $work/none" -- \
  run --data-dir "$work/d" --screen DBTest --frames 1 --record "$work/none/t.txt"
expect 1 "$work: is a directory, not a touch recording" -- \
  run --data-dir "$work/d" --screen DBTest --replay "$work"
printf 'paintedherd-touches 1\nframe 4294967296 0 began 1 1 0 0\n' >"$work/far.txt"
expect 1 "$work/far.txt: line 2: expected" -- \
  run --data-dir "$work/d" --screen DBTest --replay "$work/far.txt"
printf 'paintedherd-touches 1\nframe 3 0 began 1 1 0 0 junk\n' >"$work/junk.txt"
expect 1 "$work/junk.txt: line 2: expected" -- \
  run --data-dir "$work/d" --screen DBTest --replay "$work/junk.txt"

# [SECTION] A screen that did not load changes nothing stored
seed "$work/keep"
before=$(sqlite3 "$work/keep/Scene.db" .dump)
expect 2 "cannot open screen 'Scene99'" -- run --data-dir "$work/keep" --screen Scene99 --frames 1
long="Scene$(printf '9%.0s' $(seq 5000))"
expect 2 "cannot open screen" -- run --data-dir "$work/keep" --screen "$long" --frames 1
[ "$(sqlite3 "$work/keep/Scene.db" .dump)" = "$before" ] || fail "a screen that did not load changed Scene.db"

# [SECTION] An unusable Scene.db is kept aside; the game starts afresh
mkdir -p "$work/broken"
head -c 8192 /dev/urandom >"$work/broken/Scene.db"
cp "$work/broken/Scene.db" "$work/garbage"
run --data-dir "$work/broken" --screen Scene1 --autoplay >/dev/null 2>"$work/err" \
  || { cat "$work/err"; fail "autoplay on a fresh copy after a broken Scene.db"; }
cmp -s "$work/garbage" "$work/broken/Scene.db.corrupt" || fail "the broken file was not kept aside"
grep -qF "kept as $work/broken/Scene.db.corrupt" "$work/err" || fail "the log does not name both files"
[ "$(sqlite3 "$work/broken/Scene.db" "SELECT COUNT(*) FROM Scene1 WHERE state = 2")" = 1 ] \
  || fail "the fresh database lacks the completion"

# [SECTION] A save that fails ends autoplay with its reason, nothing celebrated
seed "$work/full"
sqlite3 "$work/full/Scene.db" "CREATE TRIGGER full BEFORE INSERT ON Scene1 WHEN NEW.state = 2
  BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
expect 3 "autoplay stopped: progress cannot be stored: cannot record the completion of Scene1: database or disk is full (database $work/full/Scene.db, statement: INSERT INTO Scene1 VALUES" -- \
  run --data-dir "$work/full" --screen Scene1 --autoplay
[ "$(sqlite3 "$work/full/Scene.db" "SELECT COUNT(*) FROM Scene1 WHERE state = 2")" = 0 ] \
  || fail "a completion row was stored"
[ "$(sqlite3 "$work/full/Scene.db" "SELECT gold FROM Score")" = 1200 ] || fail "coins were paid"
echo ok
