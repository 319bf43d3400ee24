#!/usr/bin/env bash
# The program on a compositor that draws the windows' decorations and prefers a
# fractional scale (the test module serves xdg-decoration and wp_fractional_scale_v1
# over weston, which draws no decorations itself): at 1.5 the surface is the client
# area alone, 203x259 logical in a buffer of 305x389 device pixels (each edge at
# round(v x 1.5)), pixel for pixel what the program draws on X11 at SX_SCALE=1.5.  The
# compositor's scale changed to 1.25 at run time: the buffer is 254x324 and again the
# X11 picture at 1.25.  Button1 toggles.  The compositor switching to client-side
# decorations: our caption and border around the same client area, and back; one that
# leaves them to the window from the start: our frame, as where none are offered.
source "$(dirname "$0")/wl_lib.sh"
export SX_WESTON_DECORATION=server SX_WESTON_SCALE=180
wl_start_compositor 1
FL=0 FT=0 FR=0 FB=0
wl_start_app
[[ $VW == 203 && $VH == 259 ]] || fail "the window is ${VW}x$VH logical: not the client area alone (203x259)"
[[ $VBW == 305 && $VBH == 389 ]] || fail "the buffer is ${VBW}x$VBH at 1.5, expected 305x389"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"

# The window's buffer as it reached the compositor, device pixels; $1 the PNG.
wl_ask_pixels() {
  local file; file=$(mktemp -u "$WORK/answer.XXXXXXXX.ppm")
  wl_cmd pixels Form1 "$file"
  for _ in $(seq 100); do [[ -e $file ]] && { convert "$file" "$1"; return 0; }; sleep 0.05; done
  fail "the compositor did not answer 'pixels'"
}
settled_pixels() { e2e_settle "$1" wl_ask_pixels || fail "the window's picture did not settle"; }
# The vertical bar's place at scale $2, logical 192,120.
is_bar() {
  local x y; read -r x y < <(awk -v s="$2" 'BEGIN { printf "%d %d\n", 192 * s, 120 * s }')
  [[ $(e2e_pixel "$WORK/$1.png" "$x" "$y") != "255,255,255" ]]
}
await_bars() {   # name scale shown|hidden
  for _ in $(seq 25); do
    wl_ask_pixels "$WORK/$1.png"
    if is_bar "$1" "$2"; then [[ $3 == shown ]] && return 0; else [[ $3 == hidden ]] && return 0; fi
    sleep 0.2
  done
  return 1
}

wl_away
settled_pixels "$WORK/at1.5.png"
is_bar at1.5 1.5 || fail "no vertical scroll bar at start"

wl_cmd scale 150
for _ in $(seq 50); do wl_find Form1 10; [[ $VBW == 254 ]] && break; sleep 0.1; done
[[ $VBW == 254 && $VBH == 324 ]] || fail "the buffer is ${VBW}x$VBH after the change to 1.25, expected 254x324"
[[ $VW == 203 && $VH == 259 ]] || fail "the change of scale changed the window's logical size to ${VW}x$VH"
settled_pixels "$WORK/at1.25.png"

wl_click 47 15
wl_away
await_bars hidden 1.25 hidden || fail "Button1 did not hide the bars at 1.25"

# Client-side decorations from now on: our frame around the client area, which keeps
# its size and its picture; the caption shows the title.
wl_cmd decoration client
wl_frame themed resizable
for _ in $(seq 50); do wl_find Form1 10; [[ $VW == $((203 + FL + FR)) ]] && break; sleep 0.1; done
[[ $VW == $((203 + FL + FR)) && $VH == $((259 + FT + FB)) ]] || fail "with our frame the window is ${VW}x$VH"
dev125() { awk -v v="$1" 'BEGIN { x = v * 1.25; printf "%d", (x - int(x) >= 0.5) ? int(x) + 1 : int(x) }'; }
settled_pixels "$WORK/framed.png"
convert "$WORK/framed.png" -crop "254x324+$(dev125 "$FL")+$(dev125 "$FT")" +repage "$WORK/framed-client.png"
diff=$(compare -metric AE "$WORK/hidden.png" "$WORK/framed-client.png" null: 2>&1 || true)
[[ $diff == 0 ]] || fail "the client area changed with our frame around it ($diff device pixels)"
read -r tw th _ _ < <(e2e_ink_box "$WORK/framed.png" "120x$(dev125 $((FT - 8)))+6+6")
((tw > 20 && th > 6)) || fail "no title in our caption (ink ${tw}x$th)"

# And back: the client area alone again, Button1 still at its place.
wl_cmd decoration server
FL=0 FT=0 FR=0 FB=0
for _ in $(seq 50); do wl_find Form1 10; [[ $VW == 203 ]] && break; sleep 0.1; done
[[ $VW == 203 && $VH == 259 && $VBW == 254 && $VBH == 324 ]] || fail "back to the compositor's decorations: ${VW}x$VH, buffer ${VBW}x$VBH"
settled_pixels "$WORK/unframed.png"
diff=$(compare -metric AE "$WORK/hidden.png" "$WORK/unframed.png" null: 2>&1 || true)
[[ $diff == 0 ]] || fail "the client area differs after the frame went ($diff device pixels)"
wl_click 47 15
wl_away
await_bars back 1.25 shown || fail "Button1 did not bring the bars back"
wl_close
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"

# A compositor that offers decorations but leaves them to the window from the start:
# our frame, as where none are offered, the client area in it as ever.
wl_stop_compositor
export SX_WESTON_DECORATION=client
unset SX_WESTON_SCALE
wl_start_compositor 1
wl_frame themed resizable
wl_start_app
[[ $CW == 203 && $CH == 259 && $VW == $((203 + FL + FR)) ]] || fail "left its own decorations, the window is ${VW}x$VH"
wl_shot_window "$WORK/own.png"
read -r tw th _ _ < <(e2e_ink_box "$WORK/own.png" "100x$((FT - 4))+4+4")
((tw > 20 && th > 6)) || fail "no title in our caption when the compositor leaves decorations to us (ink ${tw}x$th)"
wl_close
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"

# The same program on X11 at both scales, the pointer off the window.
wl_stop_compositor
unset WAYLAND_DISPLAY
e2e_start_display none
for scale in 1.5 1.25; do
  SX_SCALE=$scale e2e_start_app
  xdotool mousemove 1279 1023
  e2e_settled_shot "$WIN" "$WORK/x11-$scale.png"
  diff=$(compare -metric AE "$WORK/at$scale.png" "$WORK/x11-$scale.png" "$WORK/x11-$scale-diff.png" 2>&1 || true)
  [[ $diff == 0 ]] || fail "at $scale the window on Wayland differs from the one on X11 in $diff pixels"
  e2e_close_alt_f4 "$WIN"
done
echo "PASS"
