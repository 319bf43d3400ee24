#!/usr/bin/env bash
# The tree as a person moves about in it: the row under the pointer gives up its hover
# look when the pointer goes on onto the tree's own scroll bar (and no tip comes for it),
# Backspace selects the parent, and Ctrl with the arrows, the page keys, Home and End
# scrolls the view while the selection stays on its item.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_app
win=$WIN
e2e_wait_focus "$win" || fail "Form1 did not get the keyboard focus"

readonly ROW0=34 ROWH=18
row_y() { echo $((ROW0 + ROWH * $1 + ROWH / 2)); }
row_crop() { echo "176x$ROWH+4+$((ROW0 + ROWH * $1))"; }
keys() { xdotool key --delay 40 "$@"; sleep 0.2; }
in_row() {   # file row r g b -> pixels of that colour in the row
  e2e_count "$1" "abs(r*255-$3)<0.5&&abs(g*255-$4)<0.5&&abs(b*255-$5)<0.5" "$(row_crop "$2")"
}
# The rows (0..9) that show colour r g b: "-" when none does.
rows_in() {   # label r g b
  local file="$WORK/$1.png" r out=
  xdotool mousemove --window "$win" 150 15
  e2e_settled_shot "$win" "$file"
  for r in 0 1 2 3 4 5 6 7 8 9; do
    (($(in_row "$file" "$r" "$2" "$3" "$4") > 30)) && out+="$r"
  done
  echo "${out:--}"
}
selected_rows() { rows_in "$1" 204 232 255; }
tip_windows() {
  local n=0 id
  for id in $(xdotool search --onlyvisible --classname '^sxdemo$' 2>/dev/null || true); do
    [[ $id == "$win" ]] || n=$((n + 1))
  done
  echo "$n"
}

# Hover: onto row 2, then straight right onto the vertical scroll bar.
xdotool mousemove --window "$win" 60 "$(row_y 2)"
for _ in $(seq 25); do
  e2e_settled_shot "$win" "$WORK/hot.png"
  (($(in_row "$WORK/hot.png" 2 229 243 255) > 30)) && break
  sleep 0.2
done
(($(in_row "$WORK/hot.png" 2 229 243 255) > 30)) || fail "row 2 did not take the hover look"
xdotool mousemove --window "$win" 192 "$(row_y 2)"
sleep 1.5
e2e_settled_shot "$win" "$WORK/on-bar.png"
n=$(in_row "$WORK/on-bar.png" 2 229 243 255)
((n == 0)) || fail "the hover look stayed on row 2 with the pointer on the scroll bar ($n pixels)"
[[ $(tip_windows) == 0 ]] || fail "a tip showed for the row the pointer left"

# Backspace: from 00001-00002 (row 2) to its parent 00001 (row 0).
e2e_click "$win" 60 "$(row_y 2)"
[[ $(selected_rows clicked) == 2 ]] || fail "the click did not select row 2"
keys BackSpace
[[ $(selected_rows back) == 0 ]] || fail "Backspace did not select the parent: selected rows $(selected_rows back2)"

# Ctrl: the view moves, the selection (00001-00003, row 3) stays on its item.
e2e_click "$win" 60 "$(row_y 3)"
[[ $(selected_rows row3) == 3 ]] || fail "the click did not select row 3"
for c in "ctrl+Down:2" "ctrl+Up:3" "ctrl+Next:-" "ctrl+Prior:3" "ctrl+End:-" "ctrl+Home:3"; do
  keys "${c%%:*}"
  got=$(selected_rows "${c%%:*}")
  [[ $got == "${c#*:}" ]] || fail "after ${c%%:*} the selection shows on row(s) $got, expected ${c#*:}"
done
keys Down
[[ $(selected_rows down) == 4 ]] || fail "Down without Ctrl did not move the selection"

e2e_close_alt_f4 "$win"
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4: $(cat "$WORK/app.err")"
[[ ! -s $WORK/app.err ]] || fail "unexpected output on stderr: $(cat "$WORK/app.err")"
echo "PASS"
