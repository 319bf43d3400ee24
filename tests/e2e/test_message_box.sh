#!/usr/bin/env bash
# The stop box as a person meets it: a window "sxdemo" with the red stop icon, the text
# and an OK button, which has the focus; Return, Escape and a click on OK each close it,
# and the box answers IDOK (1).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/msgbox.sh"
HELPER=${SX_E2E_MSGBOX:?SX_E2E_MSGBOX names the message box helper}
[[ -x $HELPER ]] || fail "the message box helper $HELPER is not built"
e2e_start_display openbox

open_box() {   # $1: name of the round; sets BOX, BW, BH
  "$HELPER" >"$WORK/$1.out" 2>"$WORK/$1.err" &
  APP_PID=$!
  BOX=$(e2e_find_window '^sxdemo$') || fail "$1: no window titled sxdemo appeared ($(cat "$WORK/$1.err"))"
  e2e_wait_focus "$BOX" || fail "$1: the box did not get the keyboard focus"
  sleep 0.2
  read -r _ _ BW BH < <(e2e_geometry "$BOX")
}
closed_with_ok() {   # $1: name of the round, $2: what closed it
  msgbox_expect_ok "$1" "$2"
  [[ -z $(xdotool search --onlyvisible --name '^sxdemo$' 2>/dev/null || true) ]] || fail "$1: the box is still shown"
}

open_box return
e2e_shot "$BOX" "$WORK/box.png"
note "box client ${BW}x$BH"
msgbox_expect_face "$WORK/box.png" "$BW" "$BH"
# The OK button, with its caption.
read -r bw bh bx by <<<"$OK"
dark=$(e2e_count "$WORK/box.png" 'r<0.4&&g<0.4&&b<0.4' "45x15+$((bx + 15))+$((by + 4))")
((dark > 15)) || fail "the OK button shows no caption ($dark dark pixels)"
xdotool key Return
closed_with_ok return "Return"

open_box escape
xdotool key Escape
closed_with_ok escape "Escape"

open_box click
xdotool mousemove --window "$BOX" $((bx + bw / 2)) $((by + bh / 2)) click 1
closed_with_ok click "a click on OK"

echo "PASS"
