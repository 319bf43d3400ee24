#!/usr/bin/env bash
# The pointer over the tree, as a person moves it: the row under it takes the hover look
# and gives it up when the pointer moves on, the rest of the tree stays as it was, and a
# label cut off by the edge shows its whole text in a tip.  Once with frames through
# shared memory, once through the socket (as on a server without MIT-SHM).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
e2e_start_display openbox

ROW_LEFT=4 ROW_WIDTH=176
# Waits until row $2 (and no other of rows 1..9) shows the hover look, or none with -1.
expect_hot() {   # label, row
  local file="$WORK/$1.png" r n hot=-1
  for _ in $(seq 25); do
    e2e_settled_shot "$win" "$file"
    hot=-1
    for r in 1 2 3 4 5 6 7 8 9; do
      n=$(row_count "$file" "$r" "$HOT")
      ((n > 30)) && hot=$r
    done
    [[ $hot == "$2" ]] && return 0
    sleep 0.2
  done
  fail "$1: the hover look is on row $hot, expected row $2"
}

for transport in shm socket; do
  note "frames through ${transport/shm/shared memory}"
  if [[ $transport == socket ]]; then export SX_NO_SHM=1; else unset SX_NO_SHM; fi
  e2e_start_app
  win=$WIN
  e2e_away "$win"
  e2e_settled_shot "$win" "$WORK/$transport-away.png"

  xdotool mousemove --window "$win" 40 "$(row_y 2)"
  expect_hot "$transport-row2" 2
  xdotool mousemove --window "$win" 40 "$(row_y 5)"
  expect_hot "$transport-row5" 5
  xdotool mousemove --window "$win" 40 "$(row_y 4)"
  expect_hot "$transport-row4" 4
  e2e_away "$win"
  expect_hot "$transport-gone" -1
  d=$(compare -metric AE "$WORK/$transport-away.png" "$WORK/$transport-gone.png" null: 2>&1 || true)
  [[ $d == 0 ]] || fail "$transport: after the pointer left, the tree differs from before ($d pixels)"

  # Row 10 holds 00003-00001-0000000001, cut off by the right edge.
  [[ $(e2e_other_windows "$win") == 0 ]] || fail "$transport: a tip window shows before any tip was asked for"
  xdotool mousemove --window "$win" 120 "$(row_y 10)"
  shown=
  for _ in $(seq 50); do
    [[ $(e2e_other_windows "$win") -ge 1 ]] && { shown=1; break; }
    sleep 0.1
  done
  [[ -n $shown ]] || fail "$transport: no tip showed over the cut-off label of row 10"
  e2e_away "$win"
  for _ in $(seq 50); do [[ $(e2e_other_windows "$win") == 0 ]] && break; sleep 0.1; done
  [[ $(e2e_other_windows "$win") == 0 ]] || fail "$transport: the tip stayed after the pointer left the label"

  e2e_close_cleanly "$win" 50 "$transport"
done
echo "PASS"
