#!/usr/bin/env bash
# The tree as a person moves about in it: the row under the pointer gives up its hover
# look when the pointer goes on onto the tree's own scroll bar (and no tip comes for it),
# Backspace selects the parent, and Ctrl with the arrows, the page keys, Home and End
# scrolls the view while the selection stays on its item.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
e2e_start_display openbox
e2e_start_focused_app
win=$WIN

ROW_LEFT=4 ROW_WIDTH=176
E2E_KEY_DELAY=40 E2E_KEY_SETTLE=0.2
# The rows (0..9) that show colour #RRGGBB: "-" when none does.
rows_in() {   # label #RRGGBB
  local file="$WORK/$1.png" r out=
  e2e_away "$win"
  e2e_settled_shot "$win" "$file"
  for r in 0 1 2 3 4 5 6 7 8 9; do
    (($(row_count "$file" "$r" "$2") > 30)) && out+="$r"
  done
  echo "${out:--}"
}
selected_rows() { rows_in "$1" "$SELECTED"; }

# Hover: onto row 2, then straight right onto the vertical scroll bar.
xdotool mousemove --window "$win" 60 "$(row_y 2)"
for _ in $(seq 25); do
  e2e_settled_shot "$win" "$WORK/hot.png"
  (($(row_count "$WORK/hot.png" 2 "$HOT") > 30)) && break
  sleep 0.2
done
(($(row_count "$WORK/hot.png" 2 "$HOT") > 30)) || fail "row 2 did not take the hover look"
xdotool mousemove --window "$win" 192 "$(row_y 2)"
sleep 1.5
e2e_settled_shot "$win" "$WORK/on-bar.png"
n=$(row_count "$WORK/on-bar.png" 2 "$HOT")
((n == 0)) || fail "the hover look stayed on row 2 with the pointer on the scroll bar ($n pixels)"
[[ $(e2e_other_windows "$win") == 0 ]] || fail "a tip showed for the row the pointer left"

# Backspace: from 00001-00002 (row 2) to its parent 00001 (row 0).
e2e_click "$win" 60 "$(row_y 2)"
[[ $(selected_rows clicked) == 2 ]] || fail "the click did not select row 2"
e2e_keys BackSpace
[[ $(selected_rows back) == 0 ]] || fail "Backspace did not select the parent: selected rows $(selected_rows back2)"

# Ctrl: the view moves, the selection (00001-00003, row 3) stays on its item.
e2e_click "$win" 60 "$(row_y 3)"
[[ $(selected_rows row3) == 3 ]] || fail "the click did not select row 3"
for c in "ctrl+Down:2" "ctrl+Up:3" "ctrl+Next:-" "ctrl+Prior:3" "ctrl+End:-" "ctrl+Home:3"; do
  e2e_keys "${c%%:*}"
  got=$(selected_rows "${c%%:*}")
  [[ $got == "${c#*:}" ]] || fail "after ${c%%:*} the selection shows on row(s) $got, expected ${c#*:}"
done
e2e_keys Down
[[ $(selected_rows down) == 4 ]] || fail "Down without Ctrl did not move the selection"

e2e_close_cleanly "$win"
echo "PASS"
