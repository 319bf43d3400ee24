#!/usr/bin/env bash
# The stop box on a Wayland desktop: a window "sxdemo" with the red stop icon, its text
# and the OK button, in a fixed classic frame (the helper asks for no themed controls);
# Return and a click on OK close it with IDOK (1).
source "$(dirname "$0")/wl_lib.sh"
source "$(dirname "$0")/msgbox.sh"
wl_frame classic fixed
HELPER=${SX_E2E_MSGBOX:?SX_E2E_MSGBOX names the message box helper}
wl_start_compositor 1

open_box() {   # $1: name of the round
  "$HELPER" >"$WORK/$1.out" 2>"$WORK/$1.err" &
  APP_PID=$!
  wl_find sxdemo 100 || fail "$1: no window titled sxdemo appeared ($(cat "$WORK/$1.err"))"
  sleep 0.3
}
closed_with_ok() {   # $1: name of the round, $2: what closed it
  msgbox_expect_ok "$1" "$2"
  wl_find sxdemo 5 && fail "$1: the box is still shown"
  return 0
}

open_box return
wl_away
wl_shot "$WORK/box.png" sxdemo
note "box ${CW}x$CH"
msgbox_expect_face "$WORK/box.png" "$CW" "$CH"
read -r bw bh bx by <<<"$OK"
# Its classic frame: the active caption's colour across the caption, the title in it,
# and the close box, a push button, at its right.
wl_shot_window "$WORK/framed.png" sxdemo
caption=$(e2e_count "$WORK/framed.png" 'abs(r-0.6)<0.01&&abs(g-0.706)<0.01&&abs(b-0.82)<0.01' "$((VW - 2 * FL))x$((FT - FL - 1))+$FL+$FL")
((caption > (VW - 2 * FL) * (FT - FL - 1) / 2)) || fail "the caption is not in the active caption's colour ($caption pixels)"
read -r tw th _ _ < <(e2e_ink_box "$WORK/framed.png" "60x$((FT - FL - 2))+$((FL + 2))+$((FL + 1))")
((tw > 20 && th > 6)) || fail "no title in the caption (ink ${tw}x$th)"
read -r cw ch _ _ < <(e2e_ink_box "$WORK/framed.png" "20x$((FT - FL - 2))+$((VW - FL - 20))+$((FL + 1))")
((cw >= 14 && ch >= 12)) || fail "no close box at the caption's right (ink ${cw}x$ch)"
wl_keys return
closed_with_ok return "Return"

open_box click
wl_click $((bx + bw / 2)) $((by + bh / 2))
closed_with_ok click "a click on OK"
echo "PASS"
