#!/usr/bin/env bash
# The executable loads the window system's libraries with its window module
# only: it needs none of them itself, runs headless without the module, and a
# windowed run without the module exits 1 with the reason instead of crashing.
set -uo pipefail
exe="$1"; assets="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
if ldd "$exe" | grep -E 'libSDL2|libepoxy|libGL|libX11'; then
  echo "the executable itself links window-system libraries"; exit 1
fi
cp "$exe" "$work/paintedherd"
"$work/paintedherd" --headless --data-dir "$work/data" --assets "$assets" --screen Scene1 --frames 2 \
  >/dev/null 2>"$work/err"
rc=$?
if [ $rc -ne 0 ]; then echo "headless run without the module: exit $rc"; cat "$work/err"; exit 1; fi
"$work/paintedherd" --data-dir "$work/data" --assets "$assets" --screen Scene1 --frames 2 \
  --screenshot "$work/shot.png" >/dev/null 2>"$work/err"
rc=$?
if [ $rc -ne 1 ]; then echo "windowed run without the module: expected exit 1, got $rc"; cat "$work/err"; exit 1; fi
if ! grep -qF "cannot open a window" "$work/err"; then echo "no reason given:"; cat "$work/err"; exit 1; fi
if [ -e "$work/shot.png" ]; then echo "a screenshot was written without a window"; exit 1; fi
echo ok
