#!/usr/bin/env bash
# The pointer over the tree, as a person moves it: the row under it takes the hover look
# and gives it up when the pointer moves on, the rest of the tree stays as it was, and a
# label cut off by the edge shows its whole text in a tip.  Once with frames through
# shared memory, once through the socket (as on a server without MIT-SHM).
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox

readonly ROW0=34 ROWH=18
row_y() { echo $((ROW0 + ROWH * $1 + ROWH / 2)); }
row_crop() { echo "176x$ROWH+4+$((ROW0 + ROWH * $1))"; }
hot_in_row() {   # file row -> pixels in the hover colour
  e2e_count "$1" "abs(r*255-229)<0.5&&abs(g*255-243)<0.5&&abs(b*255-255)<0.5" "$(row_crop "$2")"
}
# Waits until row $2 (and no other of rows 1..9) shows the hover look, or none with -1.
expect_hot() {   # label, row
  local file="$WORK/$1.png" r n hot=-1
  for _ in $(seq 25); do
    e2e_settled_shot "$win" "$file"
    hot=-1
    for r in 1 2 3 4 5 6 7 8 9; do
      n=$(hot_in_row "$file" "$r")
      ((n > 30)) && hot=$r
    done
    [[ $hot == "$2" ]] && return 0
    sleep 0.2
  done
  fail "$1: the hover look is on row $hot, expected row $2"
}
tip_windows() {   # the program's visible windows other than Form1
  local n=0 id
  for id in $(xdotool search --onlyvisible --classname '^sxdemo$' 2>/dev/null || true); do
    [[ $id == "$win" ]] || n=$((n + 1))
  done
  echo "$n"
}

for transport in shm socket; do
  note "frames through ${transport/shm/shared memory}"
  if [[ $transport == socket ]]; then export SX_NO_SHM=1; else unset SX_NO_SHM; fi
  e2e_start_app
  win=$WIN
  xdotool mousemove --window "$win" 150 15
  e2e_settled_shot "$win" "$WORK/$transport-away.png"

  xdotool mousemove --window "$win" 40 "$(row_y 2)"
  expect_hot "$transport-row2" 2
  xdotool mousemove --window "$win" 40 "$(row_y 5)"
  expect_hot "$transport-row5" 5
  xdotool mousemove --window "$win" 40 "$(row_y 4)"
  expect_hot "$transport-row4" 4
  xdotool mousemove --window "$win" 150 15
  expect_hot "$transport-gone" -1
  d=$(compare -metric AE "$WORK/$transport-away.png" "$WORK/$transport-gone.png" null: 2>&1 || true)
  [[ $d == 0 ]] || fail "$transport: after the pointer left, the tree differs from before ($d pixels)"

  # Row 10 holds 00003-00001-0000000001, cut off by the right edge.
  [[ $(tip_windows) == 0 ]] || fail "$transport: a tip window shows before any tip was asked for"
  xdotool mousemove --window "$win" 120 "$(row_y 10)"
  shown=
  for _ in $(seq 50); do
    [[ $(tip_windows) -ge 1 ]] && { shown=1; break; }
    sleep 0.1
  done
  [[ -n $shown ]] || fail "$transport: no tip showed over the cut-off label of row 10"
  xdotool mousemove --window "$win" 150 15
  for _ in $(seq 50); do [[ $(tip_windows) == 0 ]] && break; sleep 0.1; done
  [[ $(tip_windows) == 0 ]] || fail "$transport: the tip stayed after the pointer left the label"

  e2e_close_alt_f4 "$win"
  [[ $APP_RC == 0 ]] || fail "$transport: exit code $APP_RC after Alt+F4: $(cat "$WORK/app.err")"
  [[ ! -s $WORK/app.err ]] || fail "$transport: unexpected output on stderr: $(cat "$WORK/app.err")"
done
echo "PASS"
