#!/usr/bin/env bash
# The program with a form resource that lacks its tree view: the failed set-up is
# reported in a stop box and the window still opens; every press of Button1 then says
# in a box that there is no tree view, and the program carries on until it is closed.
source "$(dirname "$0")/lib.sh"
SXDEMO=${SX_E2E_NO_TREE:?SX_E2E_NO_TREE names the program built without the tree view}
[[ -x $SXDEMO ]] || fail "$SXDEMO is not built"
TITLE='^sxe2e_no_tree$'
e2e_start_display openbox

# Waits for the box, checks it is a stop box in front of everything, answers it with
# Return and waits until it is gone.  $1: what the box is about.
answer_box() {
  local box
  box=$(e2e_find_window "$TITLE" 300) || fail "$1: no box appeared ($(cat "$WORK/app.err"))"
  e2e_wait_focus "$box" 100 || fail "$1: the box did not get the keyboard focus"
  sleep 0.2
  read -r _ _ bw bh < <(e2e_geometry "$box")
  e2e_shot "$box" "$WORK/$2.png"
  red=$(e2e_count "$WORK/$2.png" 'r>0.75&&g<0.3&&b<0.3' "60x$((bh / 2))+0+0")
  ((red > 300)) || fail "$1: the box shows no stop icon ($red strongly red pixels)"
  read -r tw _ _ _ < <(e2e_ink_box "$WORK/$2.png" "$((bw - 60))x$((bh / 2))+60+0")
  ((tw > 200)) || fail "$1: the box shows no message beside the icon (ink $tw wide)"
  xdotool key Return
  for _ in $(seq 100); do
    [[ -z $(xdotool search --onlyvisible --name "$TITLE" 2>/dev/null || true) ]] && return 0
    sleep 0.1
  done
  fail "$1: the box did not close on Return"
}

"$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
answer_box "the failed set-up" setup
WIN=$(e2e_find_window '^Form1$' 300) || fail "the window Form1 did not open after the box"
e2e_settled_shot "$WIN" "$WORK/form1.png"

for press in 1 2; do
  e2e_click "$WIN" 47 15
  answer_box "press $press of Button1" "press$press"
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after press $press: $(cat "$WORK/app.err")"
  [[ -n $(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null || true) ]] ||
    fail "the window is gone after press $press"
done

wmctrl -c Form1
e2e_wait_exit 100
e2e_expect_clean_exit "the close box"
echo "PASS"
