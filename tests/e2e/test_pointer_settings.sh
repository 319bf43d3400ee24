#!/usr/bin/env bash
# The pointer and the desktop's settings as a person meets them, with a settings daemon
# (xsettingsd) running: the arrow over the tree, the I-beam over the label editor, both
# from the cursor theme the daemon names at the size it names, and a change of theme,
# size or font antialiasing taking effect in the running program; then, without the
# daemon, the cursors the resources name, at the desktop's scale.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
CURSOR=${SX_E2E_CURSOR:?the cursor helper (SX_E2E_CURSOR)}
command -v xsettingsd >/dev/null || fail "xsettingsd is not installed (scripts/install-deps.sh test)"
e2e_start_display openbox

conf=$WORK/xsettingsd.conf
settings() {   # theme size antialias
  printf 'Gtk/CursorThemeName "%s"\nGtk/CursorThemeSize %s\nXft/Antialias %s\nXft/Hinting 1\n' "$1" "$2" "$3" >"$conf"
}
settings DMZ-White 24 1
xsettingsd -c "$conf" >"$WORK/xsettingsd.log" 2>&1 &
XSD_PID=$!
E2E_PIDS+=("$XSD_PID")
e2e_start_focused_app
win=$WIN

# Waits until the pointer's shape (name size sum) matches the pattern; prints it.
wait_cursor() {
  local seen=
  for _ in $(seq 50); do
    seen=$("$CURSOR")
    [[ $seen =~ $1 ]] && { echo "$seen"; return 0; }
    sleep 0.1
  done
  echo "$seen"
  return 1
}
# Waits (up to 3 s) until the pointer's shape is other than $1; prints the last one seen.
wait_cursor_change() {
  local seen=$1
  for _ in $(seq 30); do
    seen=$("$CURSOR")
    [[ $seen != "$1" ]] && break
    sleep 0.1
  done
  echo "$seen"
}
reload() { settings "$@"; kill -HUP "$XSD_PID"; }

xdotool mousemove --window "$win" 150 "$(row_top 4)"
arrow=$(wait_cursor '^default ') || fail "over the tree the pointer is not the theme's arrow: $arrow"
# F2 edits the selected first row; over its box the pointer is the I-beam.
xdotool key F2
sleep 0.3
xdotool mousemove --window "$win" 45 "$(row_y 0)"
ibeam=$(wait_cursor '^text ') || fail "over the label editor the pointer is not the I-beam: $ibeam"
read -r _ size24 sum24 <<<"$ibeam"

reload DMZ-White 48 1
big=$(wait_cursor_change "text $size24 $sum24")
[[ $big =~ ^text && $big != "text $size24 $sum24" ]] ||
  fail "the cursor size the daemon changed to 48 did not reach the pointer: $ibeam, then $big"
w24=${size24%x*} w48=$(cut -d' ' -f2 <<<"$big" | cut -dx -f1)
((w48 > w24)) || fail "the I-beam at size 48 is no larger than at 24: $ibeam, then $big"
# The themes' I-beams are alike; their arrows are not.
xdotool key Escape
xdotool mousemove --window "$win" 150 "$(row_top 4)"
white=$(wait_cursor '^default 4') || fail "the arrow is not of size 48: $white"
reload DMZ-Black 48 1
black=$(wait_cursor_change "$white")
[[ $black =~ ^default && $black != "$white" ]] ||
  fail "the theme the daemon changed to did not reach the pointer: $white, then $black"

# Antialiasing: the text of a row has shades of grey, then, turned off live, ink only.
e2e_away "$win"
crop=$(row_crop 3 120)
colours() { e2e_settled_shot "$win" "$WORK/shot.png"; convert "$WORK/shot.png" -crop "$crop" +repage -unique-colors -format '%w' info:; }
smooth=$(colours)
((smooth > 4)) || fail "antialiased text shows only $smooth colours"
reload DMZ-Black 48 0
sharp=$smooth
for _ in $(seq 30); do
  sharp=$(colours)
  ((sharp <= 2)) && break
done
((sharp <= 2)) || fail "with antialiasing turned off live the row's text still shows $sharp colours (was $smooth)"
cp "$WORK/shot.png" "$WORK/aliased.png"

e2e_close_cleanly "$win"

# Without a daemon the resources name the cursors, and a desktop of scale 2 gets them
# twice the size they name.
e2e_signal "$XSD_PID"
wait "$XSD_PID" 2>/dev/null || true
printf 'Xft.dpi: 192\nXcursor.theme: DMZ-Black\nXcursor.size: 24\n' | xrdb -load
e2e_start_app
win=$WIN
xdotool mousemove --window "$win" 300 "$((2 * $(row_top 4)))"
scaled=$(wait_cursor '^default ') || fail "over the tree at scale 2 the pointer is not the arrow: $scaled"
[[ $scaled == "default 48x48 "* ]] || fail "the arrow of size 24 at scale 2 is not 48 pixels: $scaled"
[[ $scaled == "$black" ]] || fail "the resources' DMZ-Black arrow differs from the daemon's at the same size: $black, then $scaled"
e2e_close_alt_f4 "$win"
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4 at scale 2: $(cat "$WORK/app.err")"
echo "PASS"
