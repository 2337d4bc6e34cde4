#!/usr/bin/env bash
# The database console run headless ends by printing its three labels.
set -euo pipefail
exe="$1"; assets="$2"
data=$(mktemp -d); trap 'rm -rf "$data"' EXIT
out=$("$exe" --headless --data-dir "$data" --assets "$assets" --screen DBTest --press CreateTable \
      --press InsertData --press UpdateData --press FindData --frames 10 2>/dev/null)
expected=$'name:已更新\nage:32\nexp:1.1'
if [ "$out" != "$expected" ]; then echo "got:"; echo "$out"; exit 1; fi
echo ok
