#!/usr/bin/env bash
# A label edit keeps what was typed however the person leaves it, but for Escape: F2,
# "hello", then a click on another node, on Button1 or on another window.  Each edited
# label must then read "hello", as one committed with Return does.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
e2e_start_display openbox
e2e_start_focused_app
win=$WIN
# Another program's window, away from Form1; then Form1 is given the focus back.
xmessage -geometry 260x80+900+100 "another window" >"$WORK/xmessage.log" 2>&1 &
E2E_PIDS+=($!)
other=$(e2e_find_window '^xmessage$' 150) || fail "the other window did not appear: $(cat "$WORK/xmessage.log")"
e2e_wait_focus "$other" 30 || true
xdotool mousemove --window "$win" 150 15 click 1
e2e_wait_focus "$win" || fail "Form1 did not get the focus back from the other window"

edit_hello() {   # opens the edit on the selected node and types
  e2e_keys F2
  xdotool type --delay 30 hello
  sleep 0.2
}

# Row 1 (00001-00001) committed with Return: what "hello" looks like on a child row.
e2e_keys Down
edit_hello
e2e_keys Return

# Row 2 (00001-00002): a click on another node ends the edit.
select_row 2
edit_hello
select_row 6

# Row 3 (00001-00003): a click on Button1 ends it, and Button1 hides the bars.
select_row 3
edit_hello
e2e_click "$win" 47 15
sleep 0.3
# The focus went to Button1, not to no window: Space presses it and the bars come back.
e2e_keys space

# Row 5 (00002-00001): a click on another window ends it.
select_row 5
edit_hello
xdotool mousemove --window "$other" 40 20 click 1
e2e_wait_focus "$other" || fail "the other window did not take the focus"
sleep 0.3
# Back in Form1 the keyboard reaches the tree again: Home selects 00001.
xdotool mousemove --window "$win" 150 15 click 1
e2e_wait_focus "$win" || fail "Form1 did not get the focus back"
e2e_keys Home
e2e_away "$win"
e2e_settled_shot "$win" "$WORK/after.png"

[[ $(row_diff "$WORK/after.png" 1 7) != 0 ]] || fail "Return did not change the label of row 1"
failed=0
for c in "2:a click on another node" "3:a click on Button1" "5:a click on another window"; do
  r=${c%%:*}
  d=$(row_diff "$WORK/after.png" 1 "$r")
  if [[ $d != 0 ]]; then
    echo "FAIL: after ${c#*:} the edited label of row $r does not read hello ($d pixels differ)" >&2
    failed=1
  fi
done
((failed == 0)) || exit 1
# The bars are back (Space reached Button1) and Home selected the first row.
[[ $(e2e_pixel "$WORK/after.png" 192 120) != "255,255,255" ]] || fail "Space on Button1 did not bring the bars back"
sel=$(convert "$WORK/after.png" -crop 60x$ROWH+20+$ROW0 -fill black +opaque "$SELECTED" -format '%[fx:int(mean*w*h)]' info:)
((sel < 60 * ROWH - 100)) || fail "Home did not select 00001: the keyboard does not reach the tree"

e2e_close_cleanly "$win"
echo "PASS"
