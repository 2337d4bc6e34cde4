#!/usr/bin/env bash
# The database console run headless ends by printing its three labels.
set -euo pipefail
exe="$1"; assets="$2"
data=$(mktemp -d); trap 'rm -rf "$data"' EXIT
out=$("$exe" --headless --data-dir "$data" --assets "$assets" --screen DBTest --press CreateTable \
      --press InsertData --press UpdateData --press FindData --frames 10 2>/dev/null)
expected=$'name:已更新\nage:32\nexp:1.1'
if [ "$out" != "$expected" ]; then echo "got:"; echo "$out"; exit 1; fi

# On a database it cannot use, the console shows the error, not empty labels
# that look like a result.
broken=$(mktemp -d); trap 'rm -rf "$data" "$broken"' EXIT
mkdir "$broken/Test.db"
out=$("$exe" --headless --data-dir "$broken" --assets "$assets" --screen DBTest --press FindData \
      --frames 5 2>/dev/null)
expected=$'name:\nage:0\nexp:0\nerror: FindData failed: the database '"$broken"'/Test.db is not open (opening it failed)'
if [ "$out" != "$expected" ]; then echo "got:"; echo "$out"; echo "expected:"; echo "$expected"; exit 1; fi
echo ok
