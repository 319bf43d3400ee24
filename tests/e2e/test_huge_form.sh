#!/usr/bin/env bash
# A form resource 65536 pixels wide, more than an X window can be (its sizes travel in 16
# bits): the window comes up held to the widest the server takes, shows its strip and its
# tree, and closes normally.  The size once wrapped to 0 and the server refused the window,
# leaving the program waiting for ever for a window nobody saw.
source "$(dirname "$0")/lib.sh"
SXDEMO=${SX_E2E_WIDE:?SX_E2E_WIDE names the program built with a 65536-wide form}
e2e_start_display openbox
e2e_start_app
read -r _ _ w h < <(e2e_geometry "$WIN")
note "the window is ${w}x$h"
((w == 32767 && h == 259)) || fail "the window is ${w}x$h, not held to 32767x259"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(cat "$WORK/app.err")"
# Drawn as at the normal width where the screen shows it: the panel's light top bevel,
# Button1's face and the tree's white background.
e2e_shot "$WIN" "$WORK/wide.png"
[[ $(e2e_pixel "$WORK/wide.png" 5 0) == "255,255,255" ]] || fail "the panel's top bevel is not drawn"
[[ $(e2e_pixel "$WORK/wide.png" 300 150) == "255,255,255" ]] || fail "the tree's background is not drawn"
e2e_close_cleanly "$WIN"
echo "PASS"
