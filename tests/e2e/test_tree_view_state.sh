#!/usr/bin/env bash
# What the tree keeps and shows as a person types, toggles and collapses, one case a
# section (each case is reported; the script fails if any did):
#   typing  - the main keyboard's "-" joins the type-ahead search: "00001-00002" is reached
#   toggles - End, then Button1 twice: the tree looks as it did, down to the last row
#   range   - with 00003 collapsed every label fits: the horizontal bar has no thumb and
#             its arrow scrolls nothing into blank space
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
e2e_start_display openbox
e2e_start_focused_app
win=$WIN

readonly TREE_CROP=199x223+2+34 HBAR_TRACK=140x4+22+246
shot() { e2e_away "$win"; e2e_settled_shot "$win" "$WORK/$1.png"; }
failed=0
case_fail() { echo "FAIL: $*" >&2; failed=1; }
# file row -> pixels of the selection highlight in the row
highlight() { row_count "$WORK/$1.png" "$2" "$SELECTED" 170 4; }
differ() { e2e_crop_diff "$WORK/$1.png" "$3" "$WORK/$2.png" "$3"; }   # nameA nameB crop

note "typing"
shot start
e2e_keys Home
xdotool type --delay 40 00001-00002
shot typed
(($(highlight typed 2) > 100)) || case_fail "typing 00001-00002 did not select 00001-00002 (row 2)"
[[ $(same_row start 1 typed 1) == 0 ]] || case_fail "typing collapsed or moved the rows"
sleep 1.2   # the search starts afresh after a pause

note "toggles"
e2e_keys End
shot end
for press in 1 2; do
  e2e_click "$win" 47 15
  for _ in $(seq 25); do
    e2e_shot "$win" "$WORK/press$press.png"
    bar=$(e2e_pixel "$WORK/press$press.png" 192 120)
    if ((press == 1)); then [[ $bar == "255,255,255" ]] && break; else [[ $bar != "255,255,255" ]] && break; fi
    sleep 0.2
  done
done
e2e_keys Tab   # from Button1 back to the tree, whose selection then shows as at the start
shot back
d=$(differ end back "$TREE_CROP")
[[ $d == 0 ]] || case_fail "after End and two presses of Button1 the tree looks different ($d pixels)"

note "range"
e2e_keys Home
shot fits-before
[[ $(e2e_ink_box "$WORK/fits-before.png" "$HBAR_TRACK") != "0 0 0 0" ]] || case_fail "at the start the horizontal bar shows no thumb"
# 00003 is row 8: its glyph collapses it.
xdotool mousemove --window "$win" 9 "$(row_y 8)" click 1
shot collapsed
[[ $(e2e_ink_box "$WORK/collapsed.png" "$HBAR_TRACK") == "0 0 0 0" ]] ||
  case_fail "with 00003 collapsed every label fits, yet the horizontal bar still shows a thumb"
for _ in 1 2 3; do xdotool mousemove --window "$win" 176 248 click 1; sleep 0.1; done
shot arrowed
d=$(differ collapsed arrowed "$TREE_CROP")
[[ $d == 0 ]] || case_fail "the horizontal bar's arrow scrolled the fitting labels into blank space ($d pixels)"
xdotool mousemove --window "$win" 9 "$(row_y 8)" click 1
shot expanded
[[ $(e2e_ink_box "$WORK/expanded.png" "$HBAR_TRACK") != "0 0 0 0" ]] || case_fail "expanding 00003 again brought no thumb back"

((failed == 0)) || exit 1
e2e_close_cleanly "$win"
echo "PASS"
