#!/usr/bin/env bash
# The main window on a Wayland desktop with no X server: "Form1" of 203x259 with its
# strip and tree, both scroll bars, in a frame the window system draws (a caption with
# the title and the close box, the only box its styles allow); Button1 toggles the bars
# and back; a drag of the caption moves the window (the compositor's move, started with
# the press); a click on the close box ends the program with code 0.  Its client area is,
# pixel for pixel, what the same program shows on X11.
source "$(dirname "$0")/wl_lib.sh"
wl_start_compositor 1
wl_start_app
[[ $CW == 203 && $CH == 259 ]] || fail "client area is ${CW}x$CH, expected 203x259 (window ${VW}x$VH)"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"

is_bar() { [[ $(e2e_pixel "$WORK/$1.png" 192 120) != "255,255,255" ]]; }
await_bars() {   # name shown|hidden
  for _ in $(seq 25); do
    wl_shot "$WORK/$1.png"
    if is_bar "$1"; then [[ $2 == shown ]] && return 0; else [[ $2 == hidden ]] && return 0; fi
    sleep 0.2
  done
  return 1
}
wl_away
await_bars start shown || fail "no vertical scroll bar at start"
# The strip's button and the tree's first rows are drawn: Button1's face is neither the
# strip's grey nor white, and the selected first node shows its highlight.
sel=$(convert "$WORK/start.png" -crop 120x18+20+35 -unique-colors -depth 8 txt:- | grep -c -v -E "#FFFFFF|#000000|^#" || true)
((sel > 0)) || fail "first node not highlighted"
ink=$(e2e_count "$WORK/start.png" "r<0.3 && g<0.3 && b<0.3" 200x200+0+30)
((ink > 200)) || fail "the tree shows no text ($ink dark pixels)"

for press in 1 2 3 4; do
  wl_click 47 15
  wl_away
  if ((press % 2)); then
    await_bars "press$press" hidden || fail "press $press: scroll bars still shown"
  else
    await_bars "press$press" shown || fail "press $press: scroll bars not back"
  fi
done
wl_settled_shot "$WORK/press4.png"
diff=$(compare -metric AE "$WORK/press2.png" "$WORK/press4.png" null: 2>&1 || true)
[[ $diff == 0 ]] || fail "toggling twice changed the picture ($diff pixels)"
diff=$(compare -metric AE "$WORK/press1.png" "$WORK/press3.png" null: 2>&1 || true)
[[ $diff == 0 ]] || fail "hidden state differs between presses ($diff pixels)"

# The caption: the title at its left, the close box at its right, nothing between.
wl_shot_window "$WORK/window.png"
read -r tw th tx _ < <(e2e_ink_box "$WORK/window.png" "100x$((FT - 4))+4+4")
((tw > 20 && tw < 60 && th > 6 && th < 16)) || fail "no title in the caption (ink ${tw}x$th at x $tx)"
read -r cw ch _ _ < <(e2e_ink_box "$WORK/window.png" "60x$((FT - 4))+$((VW - 64))+4")
((cw >= 8 && cw <= 14 && ch >= 8 && ch <= 14)) || fail "no close box's cross in the caption (ink ${cw}x$ch)"
read -r bw _ _ _ < <(e2e_ink_box "$WORK/window.png" "$((VW - 180))x$((FT - 8))+110+6")
[[ $bw == 0 ]] || fail "something between the title and the close box (${bw} wide): a box the styles do not allow"

# A drag of the caption moves the window by as much.
read -r x0 y0 <<<"$VX $VY"
wl_move 120 -15
wl_cmd button $BTN_LEFT 1; sleep 0.2
for step in 1 2 3 4; do wl_cmd move $((CX + 120 - 10 * step)) $((CY - 15 + 20 * step)); sleep 0.05; done
wl_cmd button $BTN_LEFT 0; sleep 0.3
wl_find Form1 10
(( VX == x0 - 40 && VY == y0 + 80 )) || fail "a drag of the caption by -40,+80 moved the window from $x0,$y0 to $VX,$VY"

# The close box, hovered, shows it; a click on it closes the window and ends the program.
wl_move $((CW - 20)) -15
sleep 0.3
wl_shot_window "$WORK/close-hot.png"
red=$(e2e_count "$WORK/close-hot.png" 'r>0.8&&g<0.2&&b<0.3' "46x30+$((VW - 50))+4")
((red > 500)) || fail "the hovered close box is not red ($red red pixels)"
wl_cmd button $BTN_LEFT 1; sleep 0.05
wl_cmd button $BTN_LEFT 0
e2e_wait_exit 50
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after a click on the close box"
wl_find Form1 10 && fail "the window is still shown after the program ended"

# The same program on X11 (Xvfb, no window manager), the pointer off the window.
wl_stop_compositor
unset WAYLAND_DISPLAY
e2e_start_display none
e2e_start_app
xdotool mousemove 1279 1023
e2e_settled_shot "$WIN" "$WORK/x11.png"
diff=$(compare -metric AE "$WORK/start.png" "$WORK/x11.png" "$WORK/x11-diff.png" 2>&1 || true)
[[ $diff == 0 ]] || fail "the window on Wayland differs from the one on X11 in $diff pixels (x11-diff.png)"
echo "PASS"
