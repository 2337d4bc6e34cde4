#!/usr/bin/env bash
# Durability campaigns on the real executable:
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
# The home screen's money and erase actions, each all-or-nothing and paid once:
#   buy      press the paid gallery entry Scene5 on a fresh wallet (1200):
#            either 1200 coins and no table Scene5, or 200 coins and the table;
#   collect  the timed reward, due (StartTime four hours ago): either 1200 coins
#            and the reward still due, or 1500 and StartTime moved to now;
#   triple   the same through a rewarded advert (--ads fill): 1200 or 2100;
#   erase    the settings' erase-all on a played directory (Scene3 finished,
#            Scene5 bought, 500 coins): either all as before, or no scene
#            table, no wallet beyond a fresh start's and prefs.json holding at
#            most what a fresh start writes.
# After each disturbed run: Scene.db passes PRAGMA integrity_check, prefs.json
# parses, the state is one of the two above, a normal start keeps it (and
# offers the timed reward exactly when it is still due), and the action done
# again ends in the state after, paying once in all.
#
#   bash tools/durability.sh buy|collect|triple|erase
#       kills the action's run (strace fault injection, SIGKILL on entering
#       the call) at every sync point it makes: each fsync, fdatasync, rename,
#       link, unlink and ftruncate beyond those of a start alone, then once
#       more per call past the last, which must run to the end.
#   bash tools/durability.sh full-disk [ACTION...]
#       each action (all four by default) on a tmpfs (mounting needs root;
#       skipped with a message otherwise) filled to leave 0, 4, 8, … KB free,
#       page by page, until it succeeds twice in a row; a run may fail, the
#       state must not.
#   bash tools/durability.sh home         the four kill sweeps and the full disk
#   bash tools/durability.sh home-brief   four kill points an action and four
#       full-disk steps (the test command runs it; seconds)
#
# Prints one line per failed case and a summary; exit status 1 if any failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
mode="${1:-kill}"; trials="${2:-100}"
exe="${PAINTEDHERD:-build/release/paintedherd}"
assets="$PWD/assets"
scene="${SCENE:-Scene3}"
work=$(mktemp -d); disk=""
cleanup() {
  [ -z "$disk" ] || umount "$disk" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "$*"; failed=$((failed + 1)); }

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

# [SECTION] The home screen's actions: the cases

# The calls at which a write becomes durable or visible (a file synced, moved,
# linked, removed or cut); a run is killed on entering one of them.
SYNC_CALLS=fdatasync,fsync,rename,renameat,renameat2,link,linkat,unlink,unlinkat,ftruncate
ACTIONS=(buy collect triple erase)
declare -A PRESSES=(
  [buy]="--press Scene5 --frames 10"
  [collect]="--press CollectButton --frames 10"
  [triple]="--ads fill --wait 1 --press WatchAdButton --frames 600"
  [erase]="--press SettingsButton --press EraseButton --press EraseYesButton --frames 10"
)
declare -A SEED=([buy]=fresh [collect]=due [triple]=due [erase]=played)
declare -A PAY=([collect]=300 [triple]=900)
declare -A seedStart=() # each seed's StartTime text
t0=$(date +%s)

# A headless run on the data directory $1; its output in $work/game.out.
game() {
  local d=$1; shift
  "$exe" --headless --assets "$assets" --data-dir "$d" "$@" >"$work/game.out" 2>&1
}
last_error() { grep -m1 -E '\[error\]|error:' "$work/game.out" || tail -1 "$work/game.out"; }

# StartTime's stored text of a Unix time (src/database/StartTime.h: bit 63
# set, below bit 62 the UTC instant in 100 ns ticks since 0001-01-01), and the
# Unix time of a stored text.
start_time_text() { echo $(($1 * 10000000 + 621355968000000000 - 9223372036854775807 - 1)); }
start_time_secs() { echo $((($1 + 9223372036854775807 + 1 - 621355968000000000) / 10000000)); }
# True when the stored text $1 is a time since this campaign started.
recent() {
  [[ $1 =~ ^-[0-9]+$ ]] || return 1
  local s; s=$(start_time_secs "$1")
  [ "$s" -ge $((t0 - 60)) ] && [ "$s" -le $(($(date +%s) + 60)) ]
}

# The seeds: fresh (one start on an empty directory: 1200 coins, StartTime
# now), due (fresh with StartTime four hours ago), played (fresh, Scene3
# finished by autoplay, Scene5 bought: 500 coins, three tables).
seed_homes() {
  local s=$work/seeds
  mkdir -p "$s"
  game "$s/fresh" --screen Start --frames 5 || { echo "seeding: a first start failed: $(last_error)"; exit 1; }
  cp -a "$s/fresh" "$s/due"
  jq --arg t "$(start_time_text $((t0 - 4 * 3600)))" '.StartTime = {string: $t}' \
    "$s/fresh/prefs.json" >"$s/due/prefs.json"
  cp -a "$s/fresh" "$s/played"
  if ! game "$s/played" --screen Scene3 --autoplay || ! game "$s/played" --press Scene5 --frames 10; then
    echo "seeding: the played directory failed: $(last_error)"; exit 1
  fi
  sqlite3 "$s/played/Scene.db" .dump >"$s/played.dump"
  jq -S . "$s/played/prefs.json" >"$s/played.prefs"
  for n in fresh due played; do seedStart[$n]=$(jq -r .StartTime.string "$s/$n/prefs.json"); done
  [ "$(sqlite3 "$s/played/Scene.db" "SELECT group_concat(name, ' ') FROM
        (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)") / $(
      sqlite3 "$s/played/Scene.db" 'SELECT gold FROM Score')" = "Scene3 Scene5 Score / 500" ] \
    || { echo "seeding: the played directory is not Scene3 finished and Scene5 bought for 500 coins"; exit 1; }
}

# The state of the data directory $2 for the action $1: "before", "after", or
# what is wrong.
state() {
  local a=$1 d=$2 db=$2/Scene.db tables wallet gold start
  [ "$(sqlite3 "$db" 'PRAGMA integrity_check' 2>&1)" = ok ] || { echo "Scene.db is corrupt or missing"; return; }
  if [ -e "$d/prefs.json" ] && ! jq -e 'type == "object"' "$d/prefs.json" >/dev/null 2>&1; then
    echo "prefs.json is torn"; return
  fi
  tables=$(sqlite3 "$db" "SELECT group_concat(name, ' ') FROM
             (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)")
  wallet=$(sqlite3 "$db" "SELECT group_concat(id || ',' || gold || ',' || diamond || ',' || tips || ','
                                             || state, ' ') FROM Score" 2>/dev/null)
  gold=$(sqlite3 "$db" "SELECT group_concat(gold, ' ') FROM Score" 2>/dev/null)
  start=$(jq -r '.StartTime.string // empty' "$d/prefs.json" 2>/dev/null)
  case $a in
  buy)
    case "$gold/$tables" in
    "1200/Score") echo before ;;
    "200/Scene5 Score") echo after ;;
    *) echo "${gold:-no} coins, tables ${tables:-none} (all or nothing: 1200 without Scene5, 200 with it)" ;;
    esac
    ;;
  collect | triple)
    local paid=$((1200 + PAY[$a]))
    if [ "$gold" = 1200 ] && [ "$start" = "${seedStart[due]}" ]; then
      echo before
    elif [ "$gold" = $paid ] && recent "$start"; then
      echo after
    elif [ "$gold" = $paid ]; then
      echo "$paid coins but StartTime not moved to the collection (${start:-none}): the reward stays due"
    elif [ "$gold" = 1200 ]; then
      echo "1200 coins but StartTime moved (${start:-none}): the reward was lost"
    else
      echo "${gold:-no} coins (all or nothing: 1200 or $paid)"
    fi
    ;;
  erase)
    local prefs extra guide
    prefs=$(jq -S . "$d/prefs.json" 2>/dev/null)
    if [ "$(sqlite3 "$db" .dump)" = "$(cat "$work/seeds/played.dump")" ] &&
       [ "$prefs" = "$(cat "$work/seeds/played.prefs")" ]; then
      echo before; return
    fi
    # Erased: no table but an empty or fresh wallet, and prefs.json at most
    # what a fresh start writes (the guide's 0 and a new StartTime).
    extra=$(jq -r 'keys - ["GuildeFinishOrNot", "StartTime"] | join(" ")' "$d/prefs.json" 2>/dev/null)
    guide=$(jq -r '.GuildeFinishOrNot.int // 0' "$d/prefs.json" 2>/dev/null)
    local t=erased w=erased p=erased
    case $tables in "" | Score) ;; "Scene3 Scene5 Score") t=kept ;; *) t="$tables" ;; esac
    case $wallet in "" | 0,1200,0,0,0) ;; 0,500,0,0,0) w=kept ;; *) w="$wallet" ;; esac
    if [ "$prefs" = "$(cat "$work/seeds/played.prefs")" ]; then
      p=kept
    elif [ -n "$extra" ] || [ "${guide:-0}" != 0 ] || { [ -n "$start" ] && [ "$start" = "${seedStart[played]}" ]; }; then
      p="keys $(jq -r 'keys | join(" ")' "$d/prefs.json")"
    fi
    if [ "$t/$w/$p" = erased/erased/erased ]; then
      echo after
    else
      echo "neither as before nor erased: tables $t, wallet $w, prefs.json $p"
    fi
    ;;
  esac
}

# After a disturbed run of the action $1 on $2 (described by $3): nothing is
# torn, and once the next start has finished or dropped what the run left
# pending (the key "PendingChange": a change spanning Scene.db and
# prefs.json), the state is before or after; that start offers the timed
# reward exactly when it is still due, a second start keeps the state, and the
# action done again ends after, paying once in all. Sets verified_state;
# false (the case reported) when something is wrong.
verify() {
  local a=$1 d=$2 what=$3 s s2 due
  s=$(state "$a" "$d")
  case $s in *corrupt* | *torn*) verified_state=$s; fail "$what: $s"; return 1 ;; esac
  game "$d" --screen Start --frames 5 --dump "$work/next.json" \
    || { verified_state=broken; fail "$what: the next start failed ($(last_error))"; return 1; }
  s=$(state "$a" "$d"); verified_state=$s
  case $s in before | after) ;; *) fail "$what: after the next start: $s"; return 1 ;; esac
  if jq -e 'has("PendingChange")' "$d/prefs.json" >/dev/null 2>&1; then
    fail "$what: the next start left the pending change"; return 1
  fi
  if [ -n "${PAY[$a]:-}" ]; then
    due=$(jq '[.objects[] | select(.path | endswith("GetCoinButtons/CollectButton"))] | length' "$work/next.json")
    [ "$s" = after ] || [ "$due" != 0 ] || { fail "$what: not collected, yet the reward is no longer offered"; return 1; }
    [ "$s" = before ] || [ "$due" = 0 ] || { fail "$what: collected, yet the reward is offered again"; return 1; }
  fi
  game "$d" --screen Start --frames 5 || { fail "$what: a second start failed ($(last_error))"; return 1; }
  s2=$(state "$a" "$d")
  [ "$s2" = "$s" ] || { fail "$what: a second start turned the state $s into: $s2"; return 1; }
  # shellcheck disable=SC2086 # the presses are words
  game "$d" ${PRESSES[$a]} || { fail "$what: the action done again failed ($(last_error))"; return 1; }
  s2=$(state "$a" "$d")
  [ "$s2" = after ] || { fail "$what: the action done again (from $s) leaves: $s2"; return 1; }
}

# [SECTION] The home screen's actions: kill points

need_strace() {
  command -v strace >/dev/null || { echo "strace is missing (bash tools/install-deps.sh)"; exit 1; }
  strace -f -qq -o /dev/null true 2>"$work/strace.err" \
    || { echo "strace cannot trace here: $(head -1 "$work/strace.err")"; exit 1; }
}

# A run on $1 traced, its sync calls written to the file $2.
traced() {
  local d=$1 t=$2; shift 2
  strace -f -qq -y -o "$t" -e trace="$SYNC_CALLS" \
    "$exe" --headless --assets "$assets" --data-dir "$d" "$@" >"$work/game.out" 2>&1
}
# The sync calls of the trace $1, one line each: the call, its number among
# the calls of that name (strace counts each call of a set on its own), and
# the file it names.
sync_calls() {
  awk '/resumed>/ { next }
       match($0, /^[0-9]+ +[a-z0-9_]+\(/) {
         call = substr($0, RSTART, RLENGTH - 1); sub(/^[0-9]+ +/, "", call)
         file = ""
         if (match($0, /[<"][^<>"]*[>"]/)) { file = substr($0, RSTART + 1, RLENGTH - 2); sub(/.*\//, "", file) }
         if (file == "data") file = "the data directory"
         print call, ++n[call], file
       }' "$1"
}
# A run on $1 killed on entering its $3-th call $2; true when it was killed.
killed_at() {
  local d=$1 call=$2 k=$3; shift 3
  { strace -f -qq -o /dev/null -e trace="$call" -e inject="$call:signal=SIGKILL:when=$k" \
      "$exe" --headless --assets "$assets" --data-dir "$d" "$@" >"$work/game.out" 2>&1; } 2>/dev/null
  [ $? -eq 137 ]
}

# Kills the action $1's run at each of its sync points ($2 all), or at four
# spread over them ($2 brief), and verifies each; with all, also once more per
# call past its last, until a run is not killed.
kill_sweep() {
  local a=$1 extent=$2 seed=$work/seeds/${SEED[$1]} d=$work/data
  local -A base=() total=()
  local points=() picks=() call k file n i runs=0 before=$failed
  rm -rf "$d"; cp -a "$seed" "$d"
  traced "$d" "$work/start.trace" --screen Start --frames 5
  while read -r call k file; do base[$call]=$k; done < <(sync_calls "$work/start.trace")
  rm -rf "$d"; cp -a "$seed" "$d"
  # shellcheck disable=SC2086
  traced "$d" "$work/action.trace" ${PRESSES[$a]} || fail "$a: the undisturbed run failed ($(last_error))"
  [ "$(state "$a" "$d")" = after ] || fail "$a: the undisturbed run leaves: $(state "$a" "$d")"
  while read -r call k file; do
    total[$call]=$k
    [ "$k" -gt "${base[$call]:-0}" ] && points+=("$call $k $file")
  done < <(sync_calls "$work/action.trace")
  n=${#points[@]}
  if [ "$extent" = all ]; then
    mapfile -t picks < <(seq "$n")
  else
    mapfile -t picks < <(for j in 1 2 3 4; do echo $(((j * n + 2) / 5)); done | awk '$1 > 0' | sort -nu)
  fi
  for i in "${picks[@]}"; do
    read -r call k file <<<"${points[i - 1]}"
    local what="$a: killed at sync point $i of $n ($call #$k${file:+ on $file})"
    rm -rf "$d"; cp -a "$seed" "$d"; runs=$((runs + 1))
    # shellcheck disable=SC2086
    if killed_at "$d" "$call" "$k" ${PRESSES[$a]}; then
      verify "$a" "$d" "$what"
    else
      fail "$what: the run was not killed there (its sync calls differ from run to run)"
    fi
  done
  if [ "$extent" = all ]; then
    for call in ${SYNC_CALLS//,/ }; do
      for ((k = ${total[$call]:-0} + 1; ; k++)); do
        rm -rf "$d"; cp -a "$seed" "$d"; runs=$((runs + 1))
        # shellcheck disable=SC2086
        if killed_at "$d" "$call" "$k" ${PRESSES[$a]}; then
          verify "$a" "$d" "$a: killed at $call #$k, past the traced run's last"
        else
          [ "$(state "$a" "$d")" = after ] || fail "$a: a run without a kill at $call #$k leaves: $(state "$a" "$d")"
          break
        fi
      done
    done
  fi
  echo "$a: $n sync points beyond a start's; $runs kill runs, $((failed - before)) failed"
}

# [SECTION] The home screen's actions: a full disk

# Mounts a small tmpfs at $disk; false, with a message, where that is not permitted.
mount_disk() {
  local d=$work/disk out
  mkdir -p "$d"
  if ! out=$(mount -t tmpfs -o size=2m,mode=0700 tmpfs "$d" 2>&1); then
    out=${out%%$'\n'*}
    echo "full disk: skipped, a tmpfs cannot be mounted here (${out:-not permitted}; it needs root)"
    return 1
  fi
  disk=$d
}

# Runs the action $1 with 0, 4, 8, … KB free on the tmpfs ($2 all: until it
# succeeds twice in a row; brief: four steps), and verifies each once the
# space is back. A run that did not save the action must say so by its exit
# status (database/SaveFailures.h).
disk_sweep() {
  local a=$1 extent=$2 seed=$work/seeds/${SEED[$1]} d=$disk/data free avail rc done=0 steps=0 before=$failed
  local list
  list=$(seq 0 4096 262144)
  [ "$extent" = all ] || list="4096 8192 12288 16384"
  for free in $list; do
    rm -rf "${disk:?}"/*; cp -a "$seed" "$d"
    avail=$(($(stat -f -c '%a * %S' "$disk")))
    [ "$avail" -le "$free" ] || fallocate -l $((avail - free)) "$disk/filler"
    avail=$(($(stat -f -c '%a * %S' "$disk")))
    [ "$avail" = "$free" ] || { fail "$a, $((free / 1024)) KB free: the filler left $avail bytes"; continue; }
    # shellcheck disable=SC2086
    game "$d" ${PRESSES[$a]}; rc=$?
    rm -f "$disk/filler"; steps=$((steps + 1))
    local what="$a, $((free / 1024)) KB free (exit status $rc)"
    if verify "$a" "$d" "$what" && [ $rc -eq 0 ] && [ "$verified_state" = before ]; then
      fail "$what: the action was not saved, yet the run exited 0"
    fi
    if [ $rc -eq 0 ] && [ "$verified_state" = after ]; then done=$((done + 1)); else done=0; fi
    [ "$extent" != all ] || [ $done -lt 2 ] || break
  done
  echo "$a: full disk, $steps steps from $((${list%%[!0-9]*} / 1024)) to $((free / 1024)) KB free, $((failed - before)) failed"
}

case "$mode" in
kill)
  # An undisturbed run: the reference of the rows, and how long a run takes.
  start=$(date +%s%N); run "$work/timing" >/dev/null 2>&1; end=$(date +%s%N)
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
  run "$work/timing" >/dev/null 2>&1 # the reference of the rows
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
buy | collect | triple | erase)
  need_strace; seed_homes
  kill_sweep "$mode" all
  ;;
full-disk)
  shift
  for a in "$@"; do
    [ -n "${PRESSES[$a]:-}" ] || { echo "full-disk: no action '$a' (buy, collect, triple, erase)"; exit 1; }
  done
  seed_homes
  if mount_disk; then
    for a in "${@:-${ACTIONS[@]}}"; do disk_sweep "$a" all; done
  fi
  ;;
home | home-brief)
  need_strace; seed_homes
  extent=all; [ "$mode" = home ] || extent=brief
  for a in "${ACTIONS[@]}"; do kill_sweep "$a" $extent; done
  if mount_disk; then
    for a in "${ACTIONS[@]}"; do disk_sweep "$a" $extent; done
  fi
  ;;
*)
  echo "usage: tools/durability.sh kill|two [trials] | buy|collect|triple|erase |" \
       "full-disk [action...] | home | home-brief"
  exit 1
  ;;
esac
case "$mode" in kill | two) ;; *) echo "$mode: $failed failed in $(($(date +%s) - t0)) s" ;; esac
[ $failed -eq 0 ]
