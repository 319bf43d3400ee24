#!/usr/bin/env bash
# The program on desktops of scale 1.25, 1.5 and 2, set as X desktops publish it (the
# Xft.dpi resource, through xrdb): the window is its logical size times the scale and
# centred, Button1 at its centre times the scale toggles the bars, a click on any device
# row of a node selects that node.  SX_SCALE overrides the resource; with neither, 1x.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox

readonly SELECTED='204,232,255' SELECTED_FRAME='153,209,255'
dev() { echo $((($1 * DPI * 2 + 96) / 192)); }   # logical edge -> device pixel, at DPI/96
shot() { e2e_shot "$win" "$WORK/$1.png"; }
away() { xdotool mousemove --window "$win" "$(dev 150)" "$(dev 15)"; }
# The vertical bar's track at logical (192, 120) is not the tree's white.
is_bar() { [[ $(e2e_pixel "$WORK/$1.png" "$(dev 192)" "$(dev 120)") != "255,255,255" ]]; }
await() {   # name, condition command...: up to 5 s for a loaded machine
  local name=$1; shift
  for _ in $(seq 25); do
    shot "$name"
    "$@" "$name" && return 0
    sleep 0.2
  done
  return 1
}
bars_hidden() { ! is_bar "$1"; }
click_selects() {   # x y (device) -> the highlight is under the pointer afterwards
  CLICK_X=$1 CLICK_Y=$2
  sleep 0.6   # past the double-click time, so that this is a click of its own
  xdotool mousemove --window "$win" "$1" "$2" click 1
  away
}
highlighted() {   # file x y: the selection's fill or frame is there
  local p; p=$(e2e_pixel "$1" "$2" "$3")
  [[ $p == "$SELECTED" || $p == "$SELECTED_FRAME" ]]
}
highlight_at_click() { highlighted "$WORK/$1.png" "$CLICK_X" "$CLICK_Y"; }
framed() {   # file: the window with its frame
  local l r t b
  IFS=', ' read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$1"
}
close_app() {
  e2e_close_alt_f4 "$win"
  [[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4 at $DPI dpi"
  # The server destroys the window once it has read the end of the connection.
  for _ in $(seq 50); do
    [[ -z $(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null || true) ]] && return 0
    sleep 0.1
  done
  fail "the window of the program that ended is still there"
}
expect_size() {   # width height
  read -r x y w h < <(e2e_geometry "$win")
  [[ $w == "$1" && $h == "$2" ]] || fail "at $DPI dpi the client area is ${w}x$h, expected $1x$2"
}

for DPI in 120 144 192; do
  note "Xft.dpi $DPI"
  echo "Xft.dpi: $DPI" | xrdb -load
  e2e_start_app
  win=$WIN
  expect_size "$(dev 203)" "$(dev 259)"
  # Centred with its frame, to the rounding of a logical pixel.
  e2e_wait_centred "$win" 3 || fail "at $DPI dpi not centred with its frame: outer window at $OUTER"
  read -r x y w h < <(e2e_geometry "$win")

  away
  await start is_bar || fail "at $DPI dpi no vertical scroll bar at start"
  [[ -n ${SX_SCREENSHOT_DIR:-} && $DPI == 192 ]] && framed "$SX_SCREENSHOT_DIR/scroll-bars-shown-2x.png"
  # Button1 spans logical 10,3 - 85,28: its centre times the scale.
  xdotool mousemove --window "$win" $((($(dev 10) + $(dev 85)) / 2)) $((($(dev 3) + $(dev 28)) / 2)) click 1
  away
  await pressed bars_hidden || fail "at $DPI dpi Button1 did not hide the bars"
  [[ -n ${SX_SCREENSHOT_DIR:-} && $DPI == 192 ]] && framed "$SX_SCREENSHOT_DIR/scroll-bars-hidden-2x.png"

  # Row 5 (00002-00001) spans logical y 124 - 142 of the form, its label from x 40: its
  # last device row, then row 6's first device row.
  click_selects "$(dev 60)" $(($(dev 142) - 1))
  await row5 highlight_at_click || fail "at $DPI dpi a click on the last device row of a node did not select it"
  click_selects "$(dev 60)" "$(dev 142)"
  await row6 highlight_at_click || fail "at $DPI dpi a click on the first device row of a node did not select it"
  ! highlighted "$WORK/row6.png" "$(dev 60)" $(($(dev 142) - 1)) || fail "at $DPI dpi the node above is still highlighted"
  close_app
done

note "SX_SCALE over no resource"
xrdb -remove
DPI=192
SX_SCALE=2 e2e_start_app
win=$WIN
expect_size 406 518
close_app

note "an unreadable SX_SCALE leaves the desktop's scale, with a line saying so"
echo "Xft.dpi: 144" | xrdb -load
DPI=144
SX_SCALE=big e2e_start_app
win=$WIN
expect_size 305 389
grep -q 'SX_SCALE="big" is not a scale' "$WORK/app.err" || fail "no warning about SX_SCALE: $(cat "$WORK/app.err")"
close_app

note "neither: 1x"
xrdb -remove
DPI=96
e2e_start_app
win=$WIN
expect_size 203 259
close_app
echo "PASS"
