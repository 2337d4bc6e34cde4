#!/usr/bin/env bash
# Compiles each probe of this folder with the flags of one library and checks
# the outcome: a probe that includes a header of a layer the library may not
# use must fail to compile; the control probes, which include what the library
# may use, must compile (so a broken set-up cannot pass as a held layer).
#
#   check_layers.sh BUILD_DIR PROBES_DIR
set -uo pipefail
build=$1
probes=$2
commands="$build/compile_commands.json"
[[ -f $commands ]] || { echo "no $commands"; exit 1; }

# probe file | the library whose flags it takes | expected
table="
control_core.cpp             ph_core       compiles
core_includes_ui.cpp         ph_core       fails
core_includes_game.cpp       ph_core       fails
ui_includes_backend.cpp      ph_ui         fails
storage_includes_core.cpp    ph_storage    fails
control_backend.cpp          ph_backend    compiles
backend_includes_app.cpp     ph_backend    fails
backend_includes_game.cpp    ph_backend    fails
database_includes_game.cpp   ph_database   fails
control_guide.cpp            ph_guide      compiles
control_rewards.cpp          ph_rewards    compiles
camera_includes_home.cpp     ph_camera     fails
colouring_includes_guide.cpp ph_colouring  fails
colouring_includes_rewards.cpp ph_colouring fails
rewards_includes_home.cpp    ph_rewards    fails
home_includes_guide.cpp      ph_home       fails
scene_exit_includes_colouring.cpp ph_scene_exit fails
"

status=0
while read -r probe library expected; do
  [[ -z $probe ]] && continue
  # One of the library's compile commands, with the probe compiled instead.
  cmd=$(python3 - "$commands" "$library" <<'PY'
import json, shlex, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    if "CMakeFiles/" + sys.argv[2] + ".dir/" in e["command"]:
        args = shlex.split(e["command"])
        out, skip = [], False
        for a in args:
            if skip:
                skip = False
                continue
            if a in ("-o", "-MF", "-MT", "-c"):
                skip = True
                continue
            if a in ("-MD",) or a == e["file"]:
                continue
            out.append(a)
        print(shlex.join(out))
        break
PY
)
  if [[ -z $cmd && $library == ph_backend ]]; then
    echo "skip $probe: this build has no window backend"
    continue
  fi
  if [[ -z $cmd ]]; then
    echo "FAIL $probe: no compile command of $library"
    status=1
    continue
  fi
  if eval "$cmd -fsyntax-only -c '$probes/$probe'" >/tmp/layers.$$ 2>&1; then
    got=compiles
  elif grep -q "No such file or directory" /tmp/layers.$$; then
    got=fails # the forbidden header is out of the library's sight
  else
    got="fails for another reason"
  fi
  if [[ $got == "$expected" ]]; then
    echo "ok   $probe $got"
  else
    echo "FAIL $probe: expected it to be $expected, but it $got"
    cat /tmp/layers.$$
    status=1
  fi
done <<<"$table"
rm -f /tmp/layers.$$
exit $status
