#!/usr/bin/env bash
# A cut-off label shows its whole text in a tip while the pointer rests on it, in both
# looks.  Usage: test_info_tip.sh sxdemo work-dir [look.case ...]: each case of each look
# runs on a display of its own, as fresh as the first; with none named, all of them.  The tip maps under the pointer, so the server tells the form the pointer left
# it; the tip must stay all the same, until the pointer leaves the item, a button is
# pressed or its time runs out.  The X event stream (xev on the root window) shows the
# tip's window map and unmap; a picture of the screen shows the end of the label.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"

# Row 10 holds "00003-00001-0000000001", cut off at the tree's right edge; row 9 fits.
readonly LONG_ROW=10 SHORT_ROW=9

# The tip's window: the first override-redirect window mapped after the watch began.
tip_id() {
  awk '/^MapNotify/ { getline; if ($0 ~ /override YES/) { sub(/.*window /, ""); sub(/,.*/, ""); print; exit } }' \
    "$WORK/xev.log"
}
# "mapped" or "unmapped": the last of the tip window's maps and unmaps.
tip_state() {
  local id; id=$(tip_id)
  [[ -n $id ]] || { echo unmapped; return; }
  awk -v id="$id" '/^(Map|Unmap)Notify/ { kind = $1; getline; if (index($0, "window " id ",")) last = kind }
                   END { print (last == "MapNotify" ? "mapped" : "unmapped") }' "$WORK/xev.log"
}
maps() {
  local id; id=$(tip_id)
  [[ -n $id ]] || { echo 0; return; }
  awk -v id="$id" '/^MapNotify/ { getline; if (index($0, "window " id ",")) n++ } END { print n + 0 }' "$WORK/xev.log"
}
# Waits up to $1 tenths of a second until the tip was mapped $2 times in all.
await_maps() {
  for _ in $(seq "$1"); do
    (($(maps) >= $2)) && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to $2 tenths of a second for the tip to be in state $1.
await_tip() {
  for _ in $(seq "$2"); do
    [[ $(tip_state) == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
# The tip stays in state $1 for $2 tenths of a second.
stays() {
  for _ in $(seq "$2"); do
    [[ $(tip_state) == "$1" ]] || return 1
    sleep 0.1
  done
}
hover() { xdotool mousemove --window "$win" "$2" "$(row_y "$1")"; }

# Resting on the cut-off label shows its tip once, and it shows the label's end; a move
# over the tip on the same item keeps it, another item hides it, and coming back shows it
# anew.
case_rest() {
  read -r x y w _ < <(e2e_geometry "$win")
  # Where the label's end would be: over the vertical bar and the form's right edge.
  crop="16x10+$((x + w - 19))+$((y + ROW0 + ROWH * LONG_ROW + 6))"
  import -window root "$WORK/$look-before.png"
  before=$(e2e_count "$WORK/$look-before.png" "r+g+b<1.5" "$crop")

  hover $LONG_ROW 100
  await_maps 50 1 || fail "$look: resting on the cut-off label showed no tip"
  stays mapped 15 || fail "$look: the tip vanished while the pointer rested under it"
  (($(maps) == 1)) || fail "$look: the tip was mapped $(maps) times, expected once"
  import -window root "$WORK/$look-tip.png"
  text=$(e2e_count "$WORK/$look-tip.png" "r+g+b<1.5" "$crop")
  ((text > before + 15)) || fail "$look: the tip shows no text past the tree's edge ($before, then $text dark pixels)"

  hover $LONG_ROW 106
  stays mapped 5 || fail "$look: a move over the tip, on the same item, hid it"
  hover $SHORT_ROW 60
  await_tip unmapped 30 || fail "$look: moving to another item left the tip"

  hover $LONG_ROW 100
  await_maps 50 2 || fail "$look: back on the cut-off label, no tip"
  await_tip mapped 10 || fail "$look: back on the cut-off label, the tip vanished"
}
# A click hides the tip.
case_click() {
  hover $LONG_ROW 100
  await_maps 50 1 || fail "$look: resting on the cut-off label showed no tip"
  await_tip mapped 10 || fail "$look: the tip vanished"
  xdotool click 1
  await_tip unmapped 30 || fail "$look: a click left the tip"
}
# The tip goes when its time runs out, and stays gone while the pointer stays.
case_timeout() {
  hover $LONG_ROW 100
  await_maps 50 1 || fail "$look: resting on the cut-off label showed no tip"
  await_tip mapped 10 || fail "$look: the tip vanished"
  stays mapped 30 || fail "$look: the tip went before its time"
  await_tip unmapped 150 || fail "$look: the tip never timed out"
  stays unmapped 10 || fail "$look: the tip came back with the pointer still on the item"
}

runs=({themed,classic}.{rest,click,timeout})
(($# > 2)) && runs=("${@:3}")
for run in "${runs[@]}"; do
  look=${run%%.*} case=${run#*.}
  if [[ $look != themed && $look != classic ]] || ! declare -F "case_$case" >/dev/null; then
    fail "no case '$run': expected themed or classic, a dot, and rest, click or timeout"
  fi
  note "look: $look, case: $case"
  if [[ $look == classic ]]; then export SX_THEME=classic; else unset SX_THEME; fi
  e2e_start_display openbox
  e2e_start_app
  win=$WIN
  e2e_wait_focus "$win" || fail "$look: Form1 did not get the keyboard focus"
  e2e_away "$win"
  xev -root -event substructure >"$WORK/xev.log" 2>&1 &
  xev_pid=$!
  E2E_PIDS+=("$xev_pid")
  # The watch is on once xev holds its connection; it selects the events right after.
  for _ in $(seq 100); do
    find "/proc/$xev_pid/fd" -lname 'socket:*' 2>/dev/null | grep -q . && break
    sleep 0.05
  done

  "case_$case"

  kill "$xev_pid" 2>/dev/null || true
  e2e_close_cleanly "$win" 50 "$look"
  e2e_stop_display
done
echo "PASS"
