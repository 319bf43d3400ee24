#!/usr/bin/env bash
# The caption of the box that reports an escaped exception is the program's file name
# without anything from its first "." on, every character after the first in lower case
# and the first as it is. The program built with a form that lacks its tree view reports
# its failed set-up in such a box at start; it runs under each file name below.
source "$(dirname "$0")/lib.sh"
PROGRAM=${SX_E2E_NO_TREE:?SX_E2E_NO_TREE names the program built without the tree view}
[[ -x $PROGRAM ]] || fail "$PROGRAM is not built"
e2e_start_display openbox

cases=(
  "sxdemo sxdemo"
  "SXDEMO.bin Sxdemo"
  "sxDemo sxdemo"
)
for c in "${cases[@]}"; do
  read -r file want <<<"$c"
  mkdir -p "$WORK/$file.d"
  cp "$PROGRAM" "$WORK/$file.d/$file"
  "$WORK/$file.d/$file" >"$WORK/$file.out" 2>"$WORK/$file.err" &
  APP_PID=$!
  # xdotool matches names without regard to case; the exact caption is read afterwards.
  box=$(e2e_find_window "^$want\$" 300) || fail "$file: no box appeared ($(cat "$WORK/$file.err"))"
  got=$(xdotool getwindowname "$box")
  [[ $got == "$want" ]] || fail "$file: the box is captioned '$got', expected '$want'"
  e2e_wait_focus "$box" 100 || fail "$file: the box did not get the keyboard focus"
  xdotool key Return
  win=$(e2e_find_window '^Form1$' 300) || fail "$file: the window Form1 did not open after the box"
  wmctrl -i -c "$win"   # the window manager's close, as the title bar's button
  e2e_wait_exit 100
  [[ $APP_RC == 0 ]] || fail "$file: exit code $APP_RC: $(cat "$WORK/$file.err")"
  note "$file: '$got'"
done
echo "PASS"
