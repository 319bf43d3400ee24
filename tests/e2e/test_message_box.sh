#!/usr/bin/env bash
# The stop box as a person meets it: a window "sxdemo" with the red stop icon, the text
# and an OK button, which has the focus; Return, Escape and a click on OK each close it,
# and the box answers IDOK (1).
source "$(dirname "$0")/lib.sh"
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
  e2e_wait_exit 30
  [[ $APP_RC == 1 ]] || fail "$1: $2 ended the box with exit code $APP_RC, expected IDOK (1): $(cat "$WORK/$1.err")"
  [[ ! -s $WORK/$1.err ]] || fail "$1: unexpected output on stderr: $(cat "$WORK/$1.err")"
  [[ -z $(xdotool search --onlyvisible --name '^sxdemo$' 2>/dev/null || true) ]] || fail "$1: the box is still shown"
}

open_box return
e2e_shot "$BOX" "$WORK/box.png"
note "box client ${BW}x$BH"
red=$(e2e_count "$WORK/box.png" 'r>0.75&&g<0.3&&b<0.3' "60x$((BH / 2))+0+0")
((red > 300)) || fail "no red stop icon at the left of the box ($red strongly red pixels)"
# The text sits right of the icon, in the window colour's content area.
read -r tw th _ _ < <(e2e_ink_box "$WORK/box.png" "$((BW - 60))x$((BH / 2))+60+0")
((tw > 80 && th > 6 && th < 20)) || fail "no line of text beside the icon (ink ${tw}x$th)"
# The OK button: the one thing in the strip at the bottom, 75x23, with its caption.
read -r bw bh bx by < <(e2e_ink_box "$WORK/box.png" "${BW}x36+0+$((BH - 36))")
[[ $bw == 75 && $bh == 23 ]] || fail "no 75x23 OK button in the bottom strip (found ${bw}x$bh at $bx,$by)"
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
