#!/usr/bin/env bash
# Resizing on Wayland is the compositor's: a press on the frame's corner hands it the
# resize, and the sizes it configures reach the window, whose tree follows its client
# area; the window's minimum size holds however far the corner goes.
source "$(dirname "$0")/wl_lib.sh"
wl_start_compositor 1
wl_start_app
read -r w0 h0 <<<"$CW $CH"

drag_corner() {   # dx dy: the bottom-right corner by as much, in steps
  local x=$((CW + FR - 2)) y=$((CH + FB - 2)) i
  wl_move "$x" "$y"
  wl_cmd button $BTN_LEFT 1; sleep 0.2
  for i in 1 2 3 4; do wl_move $((x + $1 * i / 4)) $((y + $2 * i / 4)); done
  wl_cmd button $BTN_LEFT 0; sleep 0.3
}
await_size() { wl_await_size "$1" "$2" 30; }   # w h

drag_corner 60 40
await_size $((w0 + 60)) $((h0 + 40)) || fail "a drag of the corner by +60,+40 left the client area at ${CW}x$CH (was ${w0}x$h0)"
wl_away
wl_settled_shot "$WORK/larger.png"
# The tree fills the new client area: its vertical bar is at the new right edge, where
# the tree's white was before.
[[ $(e2e_pixel "$WORK/larger.png" $((CW - 11)) 120) != "255,255,255" ]] || fail "no scroll bar at the new right edge"
[[ $(e2e_pixel "$WORK/larger.png" 192 120) == "255,255,255" ]] || fail "the old bar's place is not the tree's white"
ink=$(e2e_count "$WORK/larger.png" "r<0.3 && g<0.3 && b<0.3" "$((CW - 20))x$((CH - 60))+0+34")
((ink > 300)) || fail "the larger tree shows no rows ($ink dark pixels)"

# Far smaller than the window allows: it stops at its minimum size, and shows it whole.
drag_corner -400 -400
wl_find Form1 10
((CW > 0 && CH > 0 && CW < w0 && CH < h0)) || fail "the shrunk client area is ${CW}x$CH"
note "smallest client area ${CW}x$CH"
min_w=$CW min_h=$CH
drag_corner -100 -100
wl_find Form1 10
[[ $CW == "$min_w" && $CH == "$min_h" ]] || fail "the window went below its minimum size (${CW}x$CH, minimum ${min_w}x$min_h)"
((VBW == VW && VBH == VH)) || fail "the buffer (${VBW}x$VBH) is not the window's size (${VW}x$VH)"

wl_close
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
[[ ! -s $WORK/app.err ]] || fail "stderr: $(cat "$WORK/app.err")"
echo "PASS"
