#!/usr/bin/env bash
# A first screen that lacks an object its controller uses (a copy of Scene1
# whose model root lost its "Scene" tag) is rejected at load: exit 2 with a
# message naming the behaviour and the tag.
set -uo pipefail
exe="$1"; assets="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$assets" "$work/assets"
sed -i 's/"tag": "Scene"/"tag": "Herd"/' "$work/assets/screens/Scene1.json"
"$exe" --headless --data-dir "$work/data" --assets "$work/assets" --screen Scene1 --frames 5 \
  2>"$work/err"
rc=$?
if [ $rc -ne 2 ]; then echo "expected exit 2, got $rc"; cat "$work/err"; exit 1; fi
want="screens/Scene1.json: object 'GameController': field 'GameManager': needs an object tagged 'Scene' in screen 'Scene1'"
if ! grep -qF "$want" "$work/err"; then echo "missing: $want"; cat "$work/err"; exit 1; fi
echo ok
