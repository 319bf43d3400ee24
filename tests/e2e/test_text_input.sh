#!/usr/bin/env bash
# Typing an accented letter into the tree's label editor as people do on X: with the dead
# key of an international layout (´ then e), with the Compose key (Compose ' e), and as
# the keyboard's own é.  Each edited label must read "é": the three rows look alike, and
# unlike a row that reads "e".
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
e2e_start_display openbox
# A layout with dead keys and a Compose key, as a person in many countries has.
setxkbmap -layout us -variant intl -option compose:ralt || fail "setxkbmap could not set the international layout"
e2e_start_focused_app
win=$WIN

edit_row() {   # row, then the xdotool words that type the label
  select_row "$1"
  shift
  xdotool key F2
  sleep 0.3
  xdotool "$@"
  sleep 0.2
  xdotool key Return
  sleep 0.2
}

edit_row 1 key --delay 60 dead_acute e
edit_row 2 key --delay 60 Multi_key apostrophe e
edit_row 3 type --delay 60 é
edit_row 5 type --delay 60 e
e2e_away "$win"
select_row 7
e2e_settled_shot "$win" "$WORK/after.png"

[[ $(row_diff "$WORK/after.png" 3 5) != 0 ]] || fail "é and e look alike: the keyboard's own é did not arrive"
d=$(row_diff "$WORK/after.png" 1 3)
[[ $d == 0 ]] || fail "the dead key did not give é ($d pixels differ from the row that reads é)"
d=$(row_diff "$WORK/after.png" 2 3)
[[ $d == 0 ]] || fail "Compose ' e did not give é ($d pixels differ from the row that reads é)"

e2e_close_cleanly "$win"
echo "PASS"
