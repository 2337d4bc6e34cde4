#!/usr/bin/env bash
# A malformed first screen makes the runner exit 2 with an error naming file,
# object and field; a missing one exits 2 too.
set -uo pipefail
exe="$1"; fixtures="$2"
data=$(mktemp -d); trap 'rm -rf "$data"' EXIT
"$exe" --headless --data-dir "$data" --assets "$fixtures/bad_assets" --screen Broken --frames 5 2>"$data/err"
rc=$?
if [ $rc -ne 2 ]; then echo "expected exit 2, got $rc"; cat "$data/err"; exit 1; fi
want="screens/Broken.json: object 'Canvas/Label': field 'Text.fontSize': expected a number"
if ! grep -qF "$want" "$data/err"; then echo "missing: $want"; cat "$data/err"; exit 1; fi
"$exe" --headless --data-dir "$data" --assets "$fixtures/bad_assets" --screen Nowhere --frames 5 2>"$data/err2"
rc=$?
if [ $rc -ne 2 ]; then echo "expected exit 2 for a missing screen, got $rc"; exit 1; fi
echo ok
