#!/usr/bin/env bash
# Durability campaigns on the real executable (not part of the test command;
# run by hand, they take minutes):
#
#   bash tools/durability.sh kill [TRIALS]   kill -9 at a random moment of a run
#       that copies the shipped database, writes the guide's key-value store
#       and paints a scene, then checks that nothing saved was lost: the
#       database is sound, its rows are whole (ids 0..n-1, no slot twice, at
#       most one completion, coins paid exactly with it), prefs.json is whole,
#       and a second run finishes the scene.
#       KILL_MS=N spreads the kills over N ms instead of the measured run.
#   bash tools/durability.sh two [TRIALS]    two instances started together on
#       one data directory: one plays, the other exits 1 naming the directory
#       and the process; the rows are never lost or doubled.
#
# Prints one line per failed trial and a summary; exit status 1 if any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
mode="${1:-kill}"; trials="${2:-100}"
exe="${PAINTEDHERD:-build/release/paintedherd}"
assets="$PWD/assets"
scene="${SCENE:-Scene3}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failed=0

run() { "$exe" --headless --assets "$assets" --data-dir "$1" --screen "$scene" --autoplay; }

# Checks the data directory $1 after a run that may have been killed; prints
# what is wrong, nothing when all is well.
check() {
  local d=$1 db=$1/Scene.db
  if [ -e "$d/prefs.json" ] && ! python3 -c "import json,sys; json.load(open(sys.argv[1]))" \
       "$d/prefs.json" 2>/dev/null; then
    echo "prefs.json is torn"; return
  fi
  [ -e "$db" ] || return 0 # killed before the first copy: nothing was saved
  [ "$(sqlite3 "$db" 'PRAGMA integrity_check')" = ok ] || { echo "Scene.db is corrupt"; return; }
  sqlite3 "$db" "SELECT name FROM sqlite_master WHERE name = '$scene'" | grep -q . || return 0
  local n ids dup fin gold
  n=$(sqlite3 "$db" "SELECT COUNT(*) FROM $scene")
  ids=$(sqlite3 "$db" "SELECT COUNT(DISTINCT id) FROM $scene WHERE id BETWEEN 0 AND $n - 1")
  [ "$ids" = "$n" ] || { echo "ids are not 0..$((n - 1)) once each"; return; }
  # A part may have several slots of one material: no pair more often than
  # an undisturbed run saves it.
  dup=$(sqlite3 "$db" "ATTACH '$work/timing/Scene.db' AS ref;
    SELECT COUNT(*) FROM (SELECT object, material, COUNT(*) AS c FROM main.$scene
                          WHERE state = 1 GROUP BY object, material) AS t
    LEFT JOIN (SELECT object, material, COUNT(*) AS c FROM ref.$scene
               WHERE state = 1 GROUP BY object, material) AS r USING (object, material)
    WHERE r.c IS NULL OR t.c > r.c")
  [ "$dup" = 0 ] || { echo "$dup slots saved twice"; return; }
  fin=$(sqlite3 "$db" "SELECT COUNT(*) FROM $scene WHERE state = 2")
  gold=$(sqlite3 "$db" "SELECT gold FROM Score WHERE id = 0")
  [ "$fin" -le 1 ] || { echo "$fin completion rows"; return; }
  [ "$gold" = $((1200 + 300 * fin)) ] || { echo "$gold coins with $fin completions"; return; }
}

# An undisturbed run: the reference of the rows, and how long a run takes.
start=$(date +%s%N); run "$work/timing" >/dev/null 2>&1; end=$(date +%s%N)

case "$mode" in
kill)
  span=${KILL_MS:-$(( (end - start) / 1000000 + 20 ))} # kills fall in 0..span ms
  slots=$(sqlite3 "$work/timing/Scene.db" "SELECT COUNT(*) FROM $scene WHERE state = 1")
  echo "an undisturbed run of $scene takes $((span - 20)) ms and saves $slots slots"
  partial=0; beforeCopy=0
  for i in $(seq "$trials"); do
    d="$work/t$i"; mkdir -p "$d"
    "$exe" --headless --assets "$assets" --data-dir "$d" --screen "$scene" --autoplay \
      >/dev/null 2>&1 & pid=$!
    sleep "$(awk -v s="$span" -v r="$RANDOM" 'BEGIN { printf "%.3f", s * r / 32768 / 1000 }')"
    kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
    [ -e "$d/Scene.db" ] || beforeCopy=$((beforeCopy + 1))
    saved=$(sqlite3 "$d/Scene.db" "SELECT COUNT(*) FROM $scene WHERE state = 1" 2>/dev/null || echo 0)
    [ "${saved:-0}" -lt "$slots" ] && partial=$((partial + 1))
    problem=$(check "$d")
    if [ -z "$problem" ]; then
      run "$d" >/dev/null 2>"$d/second.err" || problem="the second run failed: $(tail -1 "$d/second.err")"
    fi
    if [ -z "$problem" ]; then
      problem=$(check "$d")
      [ "$(sqlite3 "$d/Scene.db" "SELECT COUNT(*) FROM $scene WHERE state = 1")" = "$slots" ] \
        || problem="the second run left the scene unfinished"
    fi
    if [ -n "$problem" ]; then echo "trial $i: $problem"; failed=$((failed + 1)); fi
    rm -rf "$d"
  done
  echo "kill -9: $trials trials ($beforeCopy before or during the first copy, $partial before" \
       "the scene was saved whole), $failed failed"
  ;;
two)
  refused=0
  for i in $(seq "$trials"); do
    d="$work/t$i"; mkdir -p "$d"
    "$exe" --headless --assets "$assets" --data-dir "$d" --screen "$scene" --autoplay \
      >"$d/a.out" 2>"$d/a.err" & a=$!
    "$exe" --headless --assets "$assets" --data-dir "$d" --screen "$scene" --autoplay \
      >"$d/b.out" 2>"$d/b.err" & b=$!
    wait $a; ra=$?; wait $b; rb=$?
    problem=$(check "$d")
    slots=$(sqlite3 "$d/Scene.db" "SELECT COUNT(*) FROM $scene WHERE state = 1" 2>/dev/null)
    if [ $ra -eq 0 ] && [ $rb -eq 0 ]; then
      refused=$((refused + 0)) # one ran after the other had finished
    elif [ $ra -eq 1 ] || [ $rb -eq 1 ]; then
      refused=$((refused + 1))
      grep -qF "the data directory $d is in use by another paintedherd (process" "$d"/[ab].err \
        || problem="${problem:-the refusal does not name the directory and process}"
    else
      problem="${problem:-exit statuses $ra and $rb}"
    fi
    [ -n "$problem" ] || [ "$slots" -gt 0 ] || problem="no rows"
    if [ -n "$problem" ]; then echo "trial $i: $problem"; failed=$((failed + 1)); fi
    rm -rf "$d"
  done
  echo "two instances: $trials trials, the second refused in $refused, $failed failed"
  ;;
*) echo "usage: tools/durability.sh kill|two [trials]"; exit 1 ;;
esac
[ $failed -eq 0 ]
