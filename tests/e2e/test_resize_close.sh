#!/usr/bin/env bash
# Resizing by the frame keeps the layout, also after another client set absurd frame
# extents; the window manager's close ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_app
win=$WIN

xdotool windowsize "$win" 400 300
e2e_wait_size "$win" 400 300 100 || fail "resize gave $SIZE"
e2e_settled_shot "$win" "$WORK/resized.png"
# The panel's raised bevel: white at its top, grey at its bottom line (y = 31), across
# the whole width; the tree's sunken edge begins right below it.
[[ $(e2e_pixel "$WORK/resized.png" 390 0) == "255,255,255" ]] || fail "panel top bevel missing at the new width"
bottom=$(e2e_pixel "$WORK/resized.png" 390 31)
[[ $bottom != "255,255,255" && $bottom != "240,240,240" ]] || fail "panel bottom bevel missing ($bottom)"
# The tree fills the rest: its vertical scroll bar now sits at the new right edge.
[[ $(e2e_pixel "$WORK/resized.png" 390 150) != "255,255,255" ]] || fail "tree's scroll bar not at the new right edge"

# Another client claims a frame of 2^31 - 1 pixels on every side: the value is refused
# where it is read, and the next resize neither overflows nor goes astray.
xprop -id "$win" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS 2147483647,2147483647,2147483647,2147483647
xdotool windowsize "$win" 300 250
e2e_wait_size "$win" 300 250 || fail "resize after the hostile frame extents gave $SIZE"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended after the hostile frame extents: $(cat "$WORK/app.err")"
[[ ! -s $WORK/app.err ]] || fail "stderr after the hostile frame extents: $(cat "$WORK/app.err")"

wmctrl -c Form1
e2e_wait_exit
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after the close box"
echo "PASS"
