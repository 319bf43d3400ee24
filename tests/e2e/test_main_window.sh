#!/usr/bin/env bash
# The main window as a person sees it: centred, 21 nodes, both scroll bars; Button1
# toggles the bars, beginning with hidden, and leaves the tree as it was.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_app
win=$WIN

[[ $(xdotool getwindowname "$win") == Form1 ]] || fail "title is not Form1"
read -r x y w h < <(e2e_geometry "$win")
note "client area at $x,$y size ${w}x$h"
[[ $w == 203 && $h == 259 ]] || fail "client area is ${w}x$h, expected 203x259"
# Centred on the 1280x1024 screen with the frame the window manager drew, to the pixel.
e2e_wait_centred "$win" || fail "not centred with its frame: outer window at $OUTER"
note "outer window at $OUTER"
read -r x y w h < <(e2e_geometry "$win")
read -r _ oy _ oh <<<"$OUTER"
((oh > h && y > oy)) || fail "no title bar above the client area (outer window at $OUTER)"

shot() { e2e_shot "$win" "$WORK/$1.png"; }
is_bar() {   # the vertical bar's track at (192, 120) of the client area
  local p; p=$(e2e_pixel "$WORK/$1.png" 192 120)
  [[ $p != "255,255,255" ]]
}
shot start
is_bar start || fail "no vertical scroll bar at start"
# The selected first node is highlighted (the tree has the focus): the row of 00001
# holds highlight pixels that are neither white nor black.
sel=$(convert "$WORK/start.png" -crop 120x18+20+35 -unique-colors -depth 8 txt:- | grep -c -v -E "#FFFFFF|#000000|^#" || true)
((sel > 0)) || fail "first node not highlighted"

# Waits (up to 5 s, for a loaded machine) until the picture shows the bars as expected.
await_bars() {   # name shown|hidden
  local want=$2
  for _ in $(seq 25); do
    shot "$1"
    if is_bar "$1"; then [[ $want == shown ]] && return 0; else [[ $want == hidden ]] && return 0; fi
    sleep 0.2
  done
  return 1
}
for press in 1 2 3 4; do
  e2e_click "$win" 47 15
  if ((press % 2)); then
    await_bars "press$press" hidden || fail "press $press: scroll bars still shown"
  else
    await_bars "press$press" shown || fail "press $press: scroll bars not back"
  fi
done
e2e_settled_shot "$win" "$WORK/press4.png"
# After an even number of presses, the picture is the same as after two presses.
compare -metric AE "$WORK/press2.png" "$WORK/press4.png" null: 2>"$WORK/diff.txt" || true
[[ $(cat "$WORK/diff.txt") == 0 ]] || fail "toggling twice changed the picture ($(cat "$WORK/diff.txt") pixels)"
compare -metric AE "$WORK/press1.png" "$WORK/press3.png" null: 2>"$WORK/diff.txt" || true
[[ $(cat "$WORK/diff.txt") == 0 ]] || fail "hidden state differs between presses ($(cat "$WORK/diff.txt") pixels)"

# With SX_SCREENSHOT_DIR set, the pictures for the README: the window with its frame.
framed() {   # file
  local l r t b
  IFS=', ' read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$1"
}
if [[ -n ${SX_SCREENSHOT_DIR:-} ]]; then
  e2e_click "$win" 40 43   # node 00001: the tree takes the focus back, as at the start
  framed "$SX_SCREENSHOT_DIR/scroll-bars-shown.png"
  e2e_click "$win" 47 15
  sleep 0.3
  framed "$SX_SCREENSHOT_DIR/scroll-bars-hidden.png"
fi

e2e_close_alt_f4 "$win"
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
echo "PASS"
