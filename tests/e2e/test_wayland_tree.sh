#!/usr/bin/env bash
# The tree under a person's keyboard and mouse on a Wayland desktop: Down and a click
# move the selection, Left collapses, the wheel scrolls by notches, F2 edits a label in
# place and Return keeps it; the pointer resting on a cut-off label shows the whole label
# in a tip (a surface of its own over the window) that goes when the pointer leaves; the
# hot row moving is one frame, however far apart the two rows that change.
source "$(dirname "$0")/wl_lib.sh"
source "$(dirname "$0")/rows.sh"
wl_start_compositor 1
wl_start_app

shot() { wl_away; wl_settled_shot "$WORK/$1.png"; }

shot start
expect_selected start 0 "start-up"

# The hot row going from row 1 to row 5 changes two rows apart: one frame, one commit,
# not the second row a repaint of the compositor after the first.
wl_move 70 "$(row_y 1)"
sleep 0.3
before=$(wl_commits Form1)
wl_move 70 "$(row_y 5)"
sleep 0.5
after=$(wl_commits Form1)
((after == before + 1)) || fail "moving the hot row from row 1 to row 5 made $((after - before)) commits, not 1"
wl_keys down down
shot down
expect_selected down 2 "Down twice"
wl_click 70 "$(row_y 5)"
shot click
expect_selected click 5 "a click on row 5"
# Left on 00002-00001 goes to its parent, a second Left collapses 00002: 00003 moves up
# to row 5, where 00002-00001 was.
wl_keys left left
shot collapsed
expect_selected collapsed 4 "Left twice"
[[ $(same_row collapsed 5 start 8) == 0 ]] || fail "after collapsing 00002, row 5 does not show 00003"
wl_keys right
shot expanded
[[ $(same_row expanded 5 start 5) == 0 ]] || fail "after expanding 00002 again, row 5 is not 00002-00001"

# A notch of the wheel down over the tree scrolls it by three rows; one up, back.
wl_move 70 "$(row_y 4)"
wl_cmd wheel 1
shot wheeled
[[ $(same_row wheeled 0 expanded 3) == 0 ]] || fail "a notch down did not bring row 3 to the top"
wl_move 70 "$(row_y 4)"
wl_cmd wheel -1
shot unwheeled
[[ $(same_row unwheeled 0 expanded 0) == 0 ]] || fail "a notch up did not scroll back to the top"

# F2 on row 1 (00001-00001), "hello", Return: the row reads as typed, and stays so.
wl_click 70 "$(row_y 1)"
wl_keys f2
wl_type hello
wl_keys return
shot edited
[[ $(same_row edited 1 start 1) != 0 ]] || fail "the edited label still reads 00001-00001"
read -r tw _ _ _ < <(e2e_ink_box "$WORK/edited.png" "$(row_crop 1)")
read -r ow _ _ _ < <(e2e_ink_box "$WORK/start.png" "$(row_crop 1)")
((tw > 15 && tw < ow)) || fail "the edited label is ${tw} pixels wide, '00001-00001' was $ow"

# Row 10 holds "00003-00001-0000000001", cut off at the tree's right edge.
wl_keys home
wl_move 150 "$(row_y 10)"
tip=
for _ in $(seq 50); do
  tip=$(wl_untitled | head -1)
  [[ -n $tip ]] && break
  sleep 0.1
done
[[ -n $tip ]] || fail "no tip over the cut-off label"
read -r tx ty tw th _ <<<"$tip"
note "tip at $tx,$ty size ${tw}x$th"
((tw > 120 && th > 10 && th < 30)) || fail "the tip is ${tw}x$th"
# It covers the label where the row shows it, and shows text there.
((ty >= CY + ROW0 + ROWH * 10 - 4 && ty <= CY + ROW0 + ROWH * 10 + 4)) || fail "tip at y $ty, row 10 is at $((CY + ROW0 + ROWH * 10))"
sleep 0.2
wl_shot_area "$tx" "$ty" "$tw" "$th" "$WORK/tip.png"
# Left of the pointer, which the picture shows too.
ink=$(e2e_count "$WORK/tip.png" "r<0.5 && g<0.5 && b<0.5" "70x$th+0+0")
((ink > 40)) || fail "the tip shows no text ($ink dark pixels)"
wl_away
for _ in $(seq 30); do
  [[ -z $(wl_untitled) ]] && break
  sleep 0.1
done
[[ -z $(wl_untitled) ]] || fail "the tip stays after the pointer left"

wl_close
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
[[ ! -s $WORK/app.err ]] || fail "stderr: $(cat "$WORK/app.err")"
echo "PASS"
