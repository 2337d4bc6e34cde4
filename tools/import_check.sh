#!/usr/bin/env bash
# Imports every .gltf/.glb file in a folder and paints each imported scene by
# autoplay, one fresh data directory per file. Prints one line a file:
#   imported+completed NAME (frames, seconds)
#   refused: REASON
#   FAILED: what went wrong (a crash, a hang, an import that does not finish)
# and a count at the end; exits 1 if any file FAILED.
# Usage: tools/import_check.sh [-e EXE] [-a ASSETS] [-t SECONDS] FOLDER...
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exe="$here/build/release/paintedherd"; assets="$here/assets"; limit=120
while getopts e:a:t: o; do
  case $o in e) exe=$OPTARG ;; a) assets=$OPTARG ;; t) limit=$OPTARG ;; *) exit 1 ;; esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-e EXE] [-a ASSETS] [-t SECONDS] FOLDER..." >&2; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
ok=0; refused=0; failed=0
while IFS= read -r -d '' file; do
  rel=${file#"$1"/}
  data="$work/data.$ok.$refused.$failed"
  start=$(date +%s%N)
  name=$(timeout "$limit" "$exe" --headless --data-dir "$data" --assets "$assets" --import "$file" \
         2>"$work/import.err")
  status=$?
  if [ $status = 2 ] && grep -q "cannot import" "$work/import.err"; then
    echo "$rel: refused: $(grep -m1 "cannot import" "$work/import.err" | sed 's/.*cannot import [^:]*: //')"
    refused=$((refused + 1)); continue
  fi
  if [ $status != 0 ] || [ -z "$name" ]; then
    echo "$rel: FAILED: import exit $status: $(tail -n 2 "$work/import.err" | tr '\n' ' ')"
    failed=$((failed + 1)); continue
  fi
  out=$(timeout "$limit" "$exe" --headless --data-dir "$data" --assets "$assets" --screen "$name" \
        --autoplay 2>"$work/play.err")
  status=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  if [ $status = 0 ] && echo "$out" | grep -q "progress 100.00%"; then
    printf "%s: imported+completed %s (%d.%01d s)\n" "$rel" "$name" $((ms / 1000)) $((ms % 1000 / 100))
    ok=$((ok + 1))
  else
    echo "$rel: FAILED: autoplay exit $status: $(echo "$out" | tail -n 1) $(grep -m2 -i "error\|cannot\|reach\|greys" "$work/play.err" | tr '\n' ' ')"
    failed=$((failed + 1))
  fi
done < <(find "$@" -type f \( -iname '*.gltf' -o -iname '*.glb' \) -print0 | sort -z)
echo "$ok imported+completed, $refused refused, $failed FAILED"
[ $failed = 0 ]
