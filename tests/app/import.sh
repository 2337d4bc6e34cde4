#!/usr/bin/env bash
# A player's own model becomes a scene: --import prints its name headless, the
# scene lasts (a later run opens it and autoplay paints it to 100 % and is paid
# once) and the player's page lists it by name, a windowed import draws its
# gallery pictures, --import with --autoplay does both at once, a second import
# of one file gets a name of its own, and models with nothing to paint or
# unreadable files are refused with their reason (exit 2), nothing imported.
set -euo pipefail
exe="$1"; assets="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
data="$work/data"
cp "$assets/models/herds/Scene3.glb" "$work/old-barn sheep.glb"

name=$("$exe" --headless --data-dir "$data" --assets "$assets" --import "$work/old-barn sheep.glb" \
       2>"$work/import.err") || { cat "$work/import.err"; exit 1; }
[ "$name" = ImportOldBarnSheep ] || { echo "unexpected name: $name"; exit 1; }
[ -f "$data/imports/$name/model.glb" ] || { echo "the model was not copied"; exit 1; }
grep -q "\"displayName\": \"old-barn sheep\"" "$data/imports/scenes.json" \
  || { echo "not listed:"; cat "$data/imports/scenes.json"; exit 1; }

gold() { sqlite3 "$data/Scene.db" "SELECT gold FROM Score WHERE id = 0"; }
before=$(gold)
out=$("$exe" --headless --data-dir "$data" --assets "$assets" --screen "$name" --autoplay 2>"$work/a.err") \
  || { cat "$work/a.err"; exit 1; }
echo "$out" | grep -q "progress 100.00%" || { echo "not finished: $out"; exit 1; }
[ "$(sqlite3 "$data/Scene.db" "SELECT COUNT(*) FROM $name WHERE state = 2")" = 1 ] \
  || { echo "no completion row"; exit 1; }
[ "$(gold)" = $((before + 300)) ] || { echo "expected $((before + 300)) coins, got $(gold)"; exit 1; }
# A reload finds the scene painted: nothing more to do, nothing paid.
"$exe" --headless --data-dir "$data" --assets "$assets" --screen "$name" --autoplay >/dev/null 2>&1
[ "$(gold)" = $((before + 300)) ] || { echo "the second run paid"; exit 1; }
# The player's page lists the finished scene lettered with its name (not a blank tile).
"$exe" --headless --data-dir "$data" --assets "$assets" --screen Start --press MyCreationPageButton \
  --frames 10 --dump "$work/home.json" >/dev/null 2>&1
grep -A8 "CompletedImage/$name\"" "$work/home.json" | grep -q '"text": "old-barn sheep"' \
  || { echo "the completed list does not name it:"; grep -A8 "CompletedImage" "$work/home.json"; exit 1; }

out=$("$exe" --headless --data-dir "$data" --assets "$assets" --import "$work/old-barn sheep.glb" \
      --autoplay 2>"$work/b.err") || { cat "$work/b.err"; exit 1; }
echo "$out" | grep -q "progress 100.00%" || { echo "import and autoplay: $out"; cat "$work/b.err"; exit 1; }
grep -q "imported as ImportOldBarnSheep2" "$work/b.err" || { echo "no second name"; cat "$work/b.err"; exit 1; }

# Imported by a windowed run (drawn offscreen): its in-progress and finished
# gallery pictures are drawn by the game's renderer, square like the shipped ones.
if [ -e "$(dirname "$exe")/libpaintedherd_window.so" ]; then
  cp "$assets/models/herds/Scene3.glb" "$work/painted ram.glb"
  "$exe" --data-dir "$work/win" --assets "$assets" --import "$work/painted ram.glb" --frames 3 \
    --screenshot "$work/shot.png" >/dev/null 2>"$work/w.err" || { cat "$work/w.err"; exit 1; }
  for p in Capture Finish; do
    f="$work/win/imports/ImportPaintedRam/$p.png"
    [ "$(od -An -tx1 -N24 "$f" 2>/dev/null | tr -d ' \n')" = \
      89504e470d0a1a0a0000000d494844520000010000000100 ] \
      || { echo "no 256 x 256 picture $f"; ls -l "$work/win/imports/ImportPaintedRam"; exit 1; }
  done
  ! cmp -s "$work/win/imports/ImportPaintedRam/"{Capture,Finish}.png || { echo "one picture twice"; exit 1; }
fi

# Refused, with the reason.
printf '%s' '{"asset": {"version": "2.0"}, "nodes": [{"name": "Empty"}]}' > "$work/empty.gltf"
printf '%s' '{"asset": {"version": "2.0"}, "extensionsRequired": ["EXT_unheard_of"]}' > "$work/ext.gltf"
printf 'gLTF\002\000\000\000\014\000\000\000' > "$work/magic.glb"
for c in "missing.glb:not found" "empty.gltf:no mesh" "magic.glb:not a GLB file" \
         "ext.gltf:requires the extension EXT_unheard_of"; do
  file="${c%%:*}"; reason="${c#*:}"
  set +e
  "$exe" --headless --data-dir "$data" --assets "$assets" --import "$work/$file" >/dev/null 2>"$work/r.err"
  status=$?
  set -e
  [ $status = 2 ] || { echo "$file: exit $status"; exit 1; }
  grep -q "cannot import $file: $reason" "$work/r.err" || { echo "$file:"; cat "$work/r.err"; exit 1; }
done
[ "$(grep -c '"name"' "$data/imports/scenes.json")" = 2 ] || { echo "a refused file was listed"; exit 1; }

# What the import changed is told on the scene's screen the first time it
# opens (here: the model's one colour is the unpainted white, so it is moved),
# and not again.
real="$(dirname "$0")/../importing/real"
name=$("$exe" --headless --data-dir "$work/notes" --assets "$assets" --import "$real/SimpleSkin.gltf" \
       2>/dev/null)
for run in first second; do
  "$exe" --headless --data-dir "$work/notes" --assets "$assets" --screen "$name" --frames 5 \
    --dump "$work/$run.json" >/dev/null 2>&1
done
grep -q "\"text\": \"Your model is ready to paint.*'Default' is a little darker" "$work/first.json" \
  || { echo "no notice of the changes:"; grep -o '"text": "[^"]*"' "$work/first.json"; exit 1; }
! grep -q "Your model is ready to paint" "$work/second.json" || { echo "the notice came back"; exit 1; }

# The assets directory given as "." or "./" reads the shipped models.
for dir in . ./; do
  (cd "$assets" && "$exe" --headless --data-dir "$work/rel" --assets "$dir" --screen Scene1 \
     --frames 2 >/dev/null 2>"$work/rel.err") || { echo "--assets $dir:"; cat "$work/rel.err"; exit 1; }
done
echo ok
