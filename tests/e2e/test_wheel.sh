#!/usr/bin/env bash
# The wheel turns what is under the pointer, whatever has the focus: the tree after a
# press of Button1 left the focus on the button, and not the tree from over the strip.
# The tilt wheel (buttons 6 and 7) and Shift with the wheel scroll the tree sideways,
# with the bars shown and hidden, and the window keeps its size.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_focused_app
win=$WIN

# Points on the tree and on the strip right of Button1, in the form's client area.
readonly TREE_X=100 TREE_Y=150 STRIP_X=150 STRIP_Y=15
# The pointer rests on the strip for every picture, so that no row shows the hover look.
shot() { xdotool mousemove --window "$win" $STRIP_X $STRIP_Y; e2e_settled_shot "$win" "$WORK/$1.png"; }
same() { [[ $(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true) == 0 ]]; }
# Takes picture $1 once it differs from picture $2 (up to 5 s, for a loaded machine).
shot_changed() {
  for _ in $(seq 25); do
    shot "$1"
    same "$1" "$2" || return 0
    sleep 0.2
  done
  return 1
}
turn() { xdotool mousemove --window "$win" "$1" "$2" click "$3"; }   # x y button
shift_turn() { xdotool mousemove --window "$win" "$1" "$2" keydown shift click "$3" keyup shift; }
size_kept() {
  local w h
  read -r _ _ w h < <(e2e_geometry "$win")
  [[ $w == 203 && $h == 259 ]] || fail "$1: the window is ${w}x$h, expected 203x259"
}
# How far picture $2 shows the tree's client area (width $3, height $4 at 2,34) moved
# left against picture $1: the first shift from 1 to 60 pixels that matches exactly, or 0.
shift_of() {
  local s d
  for s in $(seq 1 60); do
    d=$(convert \( "$WORK/$1.png" -crop "$(($3 - s))x$4+$((2 + s))+34" +repage \) \
      \( "$WORK/$2.png" -crop "$(($3 - s))x$4+2+34" +repage \) -metric AE -compare -format '%[distortion]' info: 2>/dev/null)
    [[ $d == 0 ]] && { echo "$s"; return; }
  done
  echo 0
}

# The tree has the focus. The wheel over the strip must not reach it: a turn down there,
# then one down and one up over the tree, leave the tree as it started.
shot start
turn $STRIP_X $STRIP_Y 5
turn $TREE_X $TREE_Y 5
shot_changed down start || fail "the wheel over the tree did not scroll it"
turn $TREE_X $TREE_Y 4
shot_changed back down || fail "the wheel up over the tree did not scroll it back"
same back start || fail "the wheel over the strip scrolled the focused tree"

# After a press of Button1 the button keeps the focus; the wheel over the tree scrolls it.
e2e_click "$win" 47 15
shot hidden
turn $TREE_X $TREE_Y 5
shot_changed hidden-down hidden || fail "bars hidden, focus on Button1: the wheel over the tree did nothing"
turn $TREE_X $TREE_Y 4
shot_changed hidden-back hidden-down || fail "bars hidden: the wheel up did not scroll back"
same hidden-back hidden || fail "bars hidden: down and up did not bring back the start"
size_kept "bars hidden, wheel"

# Sideways, in both states: the tilt to the right moves the labels left and nothing else;
# Shift with the wheel towards the person does the same; the way back restores the start.
sideways() {   # state, width and height of the tree's client area
  local state=$1 w=$2 h=$3 s
  shot "$state-0"
  turn $TREE_X $TREE_Y 7
  shot_changed "$state-right" "$state-0" || fail "$state: the tilt to the right did not scroll"
  s=$(shift_of "$state-0" "$state-right" "$w" "$h")
  ((s > 0)) || fail "$state: the tilt to the right did not move the content left as a whole"
  note "$state: the tilt moved the content $s pixels"
  turn $TREE_X $TREE_Y 6
  shot_changed "$state-left" "$state-right" || fail "$state: the tilt to the left did not scroll back"
  same "$state-left" "$state-0" || fail "$state: right and left did not bring back the start"
  shift_turn $TREE_X $TREE_Y 5
  shot_changed "$state-shift-down" "$state-0" || fail "$state: Shift with the wheel did not scroll sideways"
  same "$state-shift-down" "$state-right" || fail "$state: Shift with the wheel towards the person is not a scroll to the right"
  shift_turn $TREE_X $TREE_Y 4
  shot_changed "$state-shift-up" "$state-shift-down" || fail "$state: Shift with the wheel away did not scroll back"
  same "$state-shift-up" "$state-0" || fail "$state: Shift with the wheel did not bring back the start"
  size_kept "$state, sideways"
}
sideways hidden 199 223
e2e_click "$win" 47 15
sideways shown 182 206

e2e_close_alt_f4 "$win"
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
echo "PASS"
