#!/usr/bin/env bash
# The tree under a person's mouse and keyboard: clicks and arrows move the selection,
# Left and Right collapse and expand, the wheel and the scroll-bar arrow scroll, typing
# jumps to a label, F2 edits a label in place (Return keeps, Escape drops the edit).
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_app
win=$WIN
e2e_wait_focus "$win" || fail "Form1 did not get the keyboard focus"

# The tree's client area begins at 2,34 of the form's; rows are 18 pixels high, 11 fit.
readonly ROW0=34 ROWH=18 ROWS=11
readonly SELECTED='#CCE8FF' EDIT_FRAME='#646464' EDIT_SELECTION='#0078D7'
row_y() { echo $((ROW0 + ROWH * $1)); }
# The pointer rests on the panel, so that no row shows the hover look in a picture.
away() { xdotool mousemove --window "$win" 150 15; }
shot() { e2e_settled_shot "$win" "$WORK/$1.png"; }
keys() { xdotool key --delay 30 "$@"; sleep 0.1; }

# file -> the row that holds the selection highlight, -1 when none does.
selected_row() {
  convert "$1" -crop "160x$((ROWH * ROWS))+4+$ROW0" +repage -fill black +opaque "$SELECTED" \
    -fill white -opaque "$SELECTED" -colorspace gray -scale "1x$ROWS!" -depth 8 txt:- |
    awk -F'[(,)]' 'NR > 1 { if ($3 + 0 > best) { best = $3 + 0; row = NR - 2 } }
                   END { print (best > 8 ? row : -1) }'
}
expect_selected() {   # file, row, what was done
  local got; got=$(selected_row "$WORK/$1.png")
  [[ $got == "$2" ]] || fail "after $3 the highlight is on row $got, expected row $2"
}
row_crop() { echo "176x$ROWH+4+$(row_y "$1")"; }
row_diff() {   # fileA rowA fileB rowB -> number of differing pixels
  convert \( "$WORK/$1.png" -crop "$(row_crop "$2")" +repage \) \( "$WORK/$3.png" -crop "$(row_crop "$4")" +repage \) \
    -metric AE -compare -format '%[distortion]' info: 2>/dev/null
}
same_picture() {   # fileA fileB -> number of differing pixels
  compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true
}
count_in_row() {   # file row #RRGGBB
  local c=${3#\#}
  e2e_count "$WORK/$1.png" "abs(r*255-$((16#${c:0:2})))<0.5&&abs(g*255-$((16#${c:2:2})))<0.5&&abs(b*255-$((16#${c:4:2})))<0.5" \
    "$(row_crop "$2")"
}

away
shot start
expect_selected start 0 "start-up"

xdotool mousemove --window "$win" 60 $(($(row_y 2) + 9)) click 1
away
shot clicked
expect_selected clicked 2 "a click on the label of row 2"
keys Down
shot down
expect_selected down 3 "Down"
keys Up
shot up
expect_selected up 2 "Up"

keys Home
shot top
expect_selected top 0 "Home"
keys Left
shot collapsed
expect_selected collapsed 0 "Left on 00001"
[[ $(row_diff collapsed 1 top 1) != 0 ]] || fail "Left did not collapse 00001: row 1 still shows its child"
for r in 1 2 3 4 5 6; do
  d=$(row_diff collapsed "$r" top $((r + 3)))
  [[ $d == 0 ]] || fail "after collapsing 00001, row $r is not what row $((r + 3)) showed ($d pixels differ)"
done
keys Right
shot expanded
d=$(same_picture top expanded)
[[ $d == 0 ]] || fail "Right did not bring back the expanded tree ($d pixels differ)"

xdotool mousemove --window "$win" 100 150 click 5
away
shot wheel
lines=
for k in 1 2 3 4 5 6; do
  [[ $(row_diff wheel 0 top "$k") == 0 ]] && { lines=$k; break; }
done
[[ -n $lines ]] || fail "a wheel notch down did not scroll the tree: its top row shows no row from below"
note "a wheel notch scrolled $lines rows"
expect_selected wheel -1 "scrolling 00001 out of view"

keys Home
xdotool type --delay 40 00002
shot typed
expect_selected typed 4 "typing 00002"

keys F2
shot editing
frame=$(count_in_row editing 4 "$EDIT_FRAME")
marked=$(count_in_row editing 4 "$EDIT_SELECTION")
((frame > 60)) || fail "F2 opened no edit with a border over the label of row 4 ($frame frame pixels)"
((marked > 40)) || fail "the edit does not show its text marked ($marked pixels)"
xdotool type --delay 30 Renamed
keys Return
shot renamed
(($(count_in_row renamed 4 "$EDIT_FRAME") < 10)) || fail "Return did not close the edit"
expect_selected renamed 4 "committing the edit"
[[ $(row_diff renamed 4 typed 4) != 0 ]] || fail "the label of row 4 did not change after Return"
# The new label is what a search finds now.
sleep 1.2
keys Home
xdotool type --delay 40 ren
shot found
expect_selected found 4 "typing 'ren' after renaming 00002 to Renamed"

keys F2
xdotool type --delay 30 zzz
keys Escape
shot cancelled
d=$(same_picture found cancelled)
[[ $d == 0 ]] || fail "F2, typing and Escape changed the tree ($d pixels differ)"

keys Home
shot top2
# The vertical bar's down arrow: right of the client area, above the horizontal bar.
xdotool mousemove --window "$win" 192 232 click 1
away
shot arrow
[[ $(row_diff arrow 0 top2 0) != 0 ]] || fail "a click on the down arrow did not scroll"
d=$(row_diff arrow 0 top2 1)
[[ $d == 0 ]] || fail "after a click on the down arrow the top row is not the former second row ($d pixels differ)"

e2e_close_alt_f4 "$win"
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4: $(cat "$WORK/app.err")"
[[ ! -s $WORK/app.err ]] || fail "unexpected output on stderr: $(cat "$WORK/app.err")"
echo "PASS"
