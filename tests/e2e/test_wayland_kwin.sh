#!/usr/bin/env bash
# The program on kwin's Wayland session, headless (kwin_wayland --virtual, no X server)
# with an output of scale 1.5: kwin decorates the window (xdg-decoration), so the
# program draws no caption or border of its own: its surface is the client area, under
# kwin's caption and within kwin's frame; kwin prefers 1.5 for it
# (wp_fractional_scale_v1), so the surface is 305x389 device pixels for 203x259 logical;
# a click on Button1 through kwin's fake input hides the bars.  (kwin's picture of a
# window is resampled, never the buffer's own pixels; that the buffer is drawn crisply
# for 1.5 is test_wayland_decorations' to show, on weston.)
source "$(dirname "$0")/kwin_lib.sh"
kwin_start 1.5

"$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
kwin_wait_window 305
# The pointer off the window, so that nothing shows hover.
input "move 2 2"
settled_shot "$WORK/start.png" || fail "the window's picture did not settle: $(cat "$WORK/shot.err")"
read -r w h < <(identify -format '%w %h\n' "$WORK/start.png")
[[ $w == 305 && $h == 389 ]] || fail "the window's surface is ${w}x$h device pixels, expected 305x389 (203x259 at 1.5)"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"
# The strip's grey at the surface's top: no caption of ours there.
[[ $(e2e_pixel "$WORK/start.png" 150 8) == "240,240,240" ]] ||
  fail "the surface's top is $(e2e_pixel "$WORK/start.png" 150 8), not the strip: a caption of ours?"
is_bar() { [[ $(e2e_pixel "$WORK/$1.png" 288 180) != "255,255,255" ]]; }
is_bar start || fail "no vertical scroll bar at start"

# Button1 at logical (47, 15) of the client area.
kwin_client_point 47 15 203 259
(( ${FH%.*} > 259 )) || fail "kwin's frame is ${FW}x$FH: no caption above the client area"
input "move $BX $BY"; sleep 0.1
input "button $BTN_LEFT 1"; sleep 0.05
input "button $BTN_LEFT 0"; sleep 0.2
input "move 2 2"
for _ in $(seq 25); do
  shot "$WORK/pressed.png"
  is_bar pressed || break
  sleep 0.2
done
is_bar pressed && fail "Button1 did not hide the bars on kwin"
kwin_close
echo "PASS"
