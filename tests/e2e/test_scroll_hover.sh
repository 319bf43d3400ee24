#!/usr/bin/env bash
# The themed scroll bars light up under the pointer: an arrow's box darkens, the thumb
# darkens, one part at a time; all goes back when the pointer moves into the tree's
# client area or out of the window.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
unset SX_THEME
e2e_start_app
win=$WIN

# In the form's client area: the tree's vertical bar spans x 184-200, y 34-239; its
# horizontal bar x 2-183, y 240-256. A pixel of each part, clear of the glyphs:
readonly UP="186 36" THUMB="192 55" DOWN="186 237" LEFT="4 242"
readonly TRACK="240,240,240" THUMB_NORMAL="205,205,205" ARROW_HOT="218,218,218" THUMB_HOT="166,166,166"
colour() {   # "x y"
  local x y
  read -r x y <<<"$1"
  e2e_pixel "$WORK/shot.png" "$x" "$y"
}
# Waits (up to 5 s) until every "x y colour" triple holds in the window's picture.
expect() {   # what, then triples
  local what=$1; shift
  local ok t
  for _ in $(seq 25); do
    e2e_shot "$win" "$WORK/shot.png"
    ok=1
    for t in "$@"; do
      read -r x y c <<<"$t"
      [[ $(colour "$x $y") == "$c" ]] || { ok=0; break; }
    done
    ((ok)) && return 0
    sleep 0.2
  done
  fail "$what: ($x,$y) is $(colour "$x $y"), expected $c"
}
point() { xdotool mousemove --window "$win" "$1" "$2"; }

point 100 100
expect "pointer in the tree" "$UP $TRACK" "$THUMB $THUMB_NORMAL" "$DOWN $TRACK" "$LEFT $TRACK"
cases=(
  "192 42|up arrow|$UP $ARROW_HOT|$THUMB $THUMB_NORMAL|$DOWN $TRACK"
  "192 56|thumb|$UP $TRACK|$THUMB $THUMB_HOT|$DOWN $TRACK"
  "192 230|down arrow|$UP $TRACK|$THUMB $THUMB_NORMAL|$DOWN $ARROW_HOT"
  "10 248|left arrow|$LEFT $ARROW_HOT|$DOWN $TRACK"
  "100 100|back in the tree|$UP $TRACK|$THUMB $THUMB_NORMAL|$DOWN $TRACK|$LEFT $TRACK"
  "192 56|thumb again|$THUMB $THUMB_HOT"
)
for c in "${cases[@]}"; do
  IFS='|' read -r at what rest <<<"$c"
  IFS='|' read -r -a triples <<<"$rest"
  read -r px py <<<"$at"
  point "$px" "$py"
  expect "pointer on the $what" "${triples[@]}"
  note "$what"
done
# Out of the window altogether: the desktop's corner.
xdotool mousemove 5 1000
expect "pointer out of the window" "$THUMB $THUMB_NORMAL" "$UP $TRACK"

e2e_close_alt_f4 "$win"
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
echo "PASS"
