#!/usr/bin/env bash
# The tree under a person's mouse and keyboard: clicks and arrows move the selection,
# Left and Right collapse and expand, the wheel and the scroll-bar arrow scroll, typing
# jumps to a label, F2 edits a label in place (Return keeps, Escape drops the edit).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
e2e_start_display openbox
e2e_start_focused_app
win=$WIN

readonly EDIT_FRAME='#646464' EDIT_SELECTION='#0078D7'
ROW_LEFT=4 ROW_WIDTH=176
shot() { e2e_settled_shot "$win" "$WORK/$1.png"; }
same_picture() {   # fileA fileB -> number of differing pixels
  compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true
}

e2e_away "$win"
shot start
expect_selected start 0 "start-up"

xdotool mousemove --window "$win" 60 "$(row_y 2)" click 1
e2e_away "$win"
shot clicked
expect_selected clicked 2 "a click on the label of row 2"
e2e_keys Down
shot down
expect_selected down 3 "Down"
e2e_keys Up
shot up
expect_selected up 2 "Up"

e2e_keys Home
shot top
expect_selected top 0 "Home"
e2e_keys Left
shot collapsed
expect_selected collapsed 0 "Left on 00001"
[[ $(same_row collapsed 1 top 1) != 0 ]] || fail "Left did not collapse 00001: row 1 still shows its child"
for r in 1 2 3 4 5 6; do
  d=$(same_row collapsed "$r" top $((r + 3)))
  [[ $d == 0 ]] || fail "after collapsing 00001, row $r is not what row $((r + 3)) showed ($d pixels differ)"
done
e2e_keys Right
shot expanded
d=$(same_picture top expanded)
[[ $d == 0 ]] || fail "Right did not bring back the expanded tree ($d pixels differ)"

xdotool mousemove --window "$win" 100 150 click 5
e2e_away "$win"
shot wheel
lines=
for k in 1 2 3 4 5 6; do
  [[ $(same_row wheel 0 top "$k") == 0 ]] && { lines=$k; break; }
done
[[ -n $lines ]] || fail "a wheel notch down did not scroll the tree: its top row shows no row from below"
note "a wheel notch scrolled $lines rows"
expect_selected wheel -1 "scrolling 00001 out of view"

e2e_keys Home
xdotool type --delay 40 00002
shot typed
expect_selected typed 4 "typing 00002"

e2e_keys F2
shot editing
frame=$(row_count "$WORK/editing.png" 4 "$EDIT_FRAME")
marked=$(row_count "$WORK/editing.png" 4 "$EDIT_SELECTION")
((frame > 60)) || fail "F2 opened no edit with a border over the label of row 4 ($frame frame pixels)"
((marked > 40)) || fail "the edit does not show its text marked ($marked pixels)"
xdotool type --delay 30 Renamed
e2e_keys Return
shot renamed
(($(row_count "$WORK/renamed.png" 4 "$EDIT_FRAME") < 10)) || fail "Return did not close the edit"
expect_selected renamed 4 "committing the edit"
[[ $(same_row renamed 4 typed 4) != 0 ]] || fail "the label of row 4 did not change after Return"
# The new label is what a search finds now.
sleep 1.2
e2e_keys Home
xdotool type --delay 40 ren
shot found
expect_selected found 4 "typing 'ren' after renaming 00002 to Renamed"

e2e_keys F2
xdotool type --delay 30 zzz
e2e_keys Escape
shot cancelled
d=$(same_picture found cancelled)
[[ $d == 0 ]] || fail "F2, typing and Escape changed the tree ($d pixels differ)"

e2e_keys Home
shot top2
# The vertical bar's down arrow: right of the client area, above the horizontal bar.
xdotool mousemove --window "$win" 192 232 click 1
e2e_away "$win"
shot arrow
[[ $(same_row arrow 0 top2 0) != 0 ]] || fail "a click on the down arrow did not scroll"
d=$(same_row arrow 0 top2 1)
[[ $d == 0 ]] || fail "after a click on the down arrow the top row is not the former second row ($d pixels differ)"

e2e_close_cleanly "$win"
echo "PASS"
