#!/usr/bin/env bash
# The adverts through the executable, headless, on the simulated ad network:
# a hint after an advert marks exactly the grey parts; the triple reward adds
# 600 and goes home; the single reward writes nothing and shows an
# interstitial; leaving after a minute shows an interstitial with --ads fill
# and goes home at once with --ads none.
set -euo pipefail
exe="$1"; assets="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
seed() {
  mkdir -p "$1"
  sqlite3 "$1/Scene.db" \
    "CREATE TABLE Score (id int, gold int, diamond int, tips int, state int);
     INSERT INTO Score VALUES (0, 1200, 0, 0, 0);
     CREATE TABLE Scene1 (id int, object text, material text, state int);"
}
gold() { sqlite3 "$1/Scene.db" "SELECT gold FROM Score WHERE id = 0"; }
run() { # run NAME ARGS...: the log of the run in $work/NAME.log
  local name="$1"; shift
  "$exe" --headless --assets "$assets" --screen Scene1 "$@" >"$work/$name.out" 2>"$work/$name.log" \
    || { echo "$name: exit status $?"; cat "$work/$name.log"; exit 1; }
}
went_home() { # the switch to "Start" was made (or tried, while the home screen is not shipped)
  grep -q "cannot open screen 'Start'" "$work/$1.log" || [ "$(jq -r .screen "$work/$1.json")" = Start ]
}
fail() { echo "$1"; cat "$work/$2.log"; exit 1; }

# [SECTION] A hint: one marker per grey slot, h + 1 above its part
seed "$work/hint"
run hint --data-dir "$work/hint" --ads fill --press PaletteButton --wait 1 --press Point \
  --frames 480 --dump "$work/hint.json"
grep -q "ads: the rewarded advert earned its reward" "$work/hint.log" || fail "no reward" hint
# The house advert names a herd as the gallery does, never by its screen's name.
shown=$(sed -n 's/.*ads: showing the rewarded advert (Paint \(.*\) next!).*/\1/p' "$work/hint.log")
[ -n "$shown" ] || fail "no house advert shown" hint
case "$shown" in Scene*) fail "the house advert names '$shown'" hint ;; esac
round='map(. * 1000 | round) | map(tostring) | join(",")'
markers=$(jq -r ".objects[] | select(.tag == \"HintMarker\") | .position | $round" "$work/hint.json" | sort)
spots=$(jq -r ".objects[] | select(.slots) | . as \$o | .slots[]
          | select(.color == [0.5, 0.5, 0.5, 1])
          | [\$o.position[0], \$o.position[1] + \$o.height + 1, \$o.position[2]] | $round" \
          "$work/hint.json" | sort)
[ -n "$markers" ] || fail "no hint markers" hint
[ "$markers" = "$spots" ] || { echo "markers:"; echo "$markers"; echo "grey parts:"; echo "$spots"; exit 1; }

# [SECTION] The completion rewards, on a scene finished by autoplay
seed "$work/done"
"$exe" --headless --data-dir "$work/done" --assets "$assets" --screen Scene1 --autoplay \
  >/dev/null 2>&1 || { echo "autoplay failed"; exit 1; }
[ "$(gold "$work/done")" = 1500 ] || { echo "autoplay paid $(gold "$work/done")"; exit 1; }
cp -r "$work/done" "$work/triple"
run triple --data-dir "$work/triple" --wait 1 --press TripleCoinsButton --frames 540 \
  --dump "$work/triple.json"
[ "$(gold "$work/triple")" = 2100 ] || fail "triple reward: $(gold "$work/triple") coins" triple
went_home triple || fail "the triple reward did not go home" triple
! grep -q "showing the interstitial" "$work/triple.log" || fail "an interstitial after the triple reward" triple

cp -r "$work/done" "$work/single"
run single --data-dir "$work/single" --wait 1 --press OneCoinButton --frames 800 \
  --dump "$work/single.json"
[ "$(gold "$work/single")" = 1500 ] || fail "the single reward wrote $(gold "$work/single")" single
grep -q "ads: showing the interstitial advert" "$work/single.log" || fail "no interstitial" single
went_home single || fail "the interstitial's close did not go home" single

# [SECTION] Leaving after a minute
seed "$work/leave"
run leave --data-dir "$work/leave" --ads fill --wait 61 --press HomeButton --frames 3900 \
  --dump "$work/leave.json"
grep -q "ads: showing the interstitial advert" "$work/leave.log" || fail "no interstitial" leave
went_home leave || fail "the interstitial's close did not go home" leave
seed "$work/offline"
run offline --data-dir "$work/offline" --ads none --wait 61 --press HomeButton --frames 3662 \
  --dump "$work/offline.json"
! grep -q "showing the interstitial" "$work/offline.log" || fail "an interstitial offline" offline
went_home offline || fail "offline, home was not at once" offline
echo ok
