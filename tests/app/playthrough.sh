#!/usr/bin/env bash
# The whole game, headless, from an empty data directory: three scenes from
# the gallery, painted, paid and left; Scene.db then holds Score and three
# completed scene tables, and the wallet is 1200 + 3 × 300 minus the price of
# any paid scene bought. With nothing left to play the run says so (status 3).
set -euo pipefail
exe="$1"; assets="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
out=$("$exe" --headless --data-dir "$work/d" --assets "$assets" --playthrough 3 2>"$work/err") \
  || { echo "exit status $?"; cat "$work/err"; exit 1; }
echo "$out"
[ "$(echo "$out" | grep -c '^playthrough: Scene[0-9]*: painted [1-9][0-9]* slots, coins ')" = 3 ] \
  || { echo "expected three scene lines"; exit 1; }
db="$work/d/Scene.db"
scenes=$(sqlite3 "$db" "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Scene%'")
[ "$(echo "$scenes" | wc -l)" = 3 ] || { echo "tables: $scenes"; exit 1; }
paid=0
for s in $scenes; do
  [ "$(sqlite3 "$db" "SELECT COUNT(*) FROM $s WHERE state = 2")" = 1 ] || { echo "$s not completed"; exit 1; }
  case " Scene2 Scene5 Scene4 Scene8 Scene10 Scene11 Scene12 Scene14 Scene18 Scene19 Scene22 Scene25 Scene29 Scene30 Scene31 Scene32 Scene36 Scene45 Scene46 Scene47 Scene48 " in
    *" $s "*) paid=$((paid + 1)) ;;
  esac
done
want=$((1200 + 3 * 300 - 1000 * paid))
[ "$(sqlite3 "$db" "SELECT gold FROM Score WHERE id = 0")" = "$want" ] \
  || { echo "wallet $(sqlite3 "$db" "SELECT gold FROM Score WHERE id = 0"), expected $want"; exit 1; }
if grep -q '^\[error\]' "$work/err"; then grep '^\[error\]' "$work/err"; exit 1; fi
echo ok
