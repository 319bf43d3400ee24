#!/usr/bin/env bash
# Load: thousands of random inputs inside the window (clicks, double-clicks, drags, the
# wheel, keys, resizes) leave the program alive, without an error box, still painting,
# and Button1 still toggles the scroll bars.  Usage: test_random_input.sh sxdemo work-dir
# [seed]: the suite runs two seeds as tests of their own, so that neither alone sets its
# wall time; SX_E2E_SEED repeats a run.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_focused_app
win=$WIN

SEED=${SX_E2E_SEED:-${3:-4711}}
readonly ACTIONS=1500 BATCH=100
note "seed $SEED ($ACTIONS inputs)"
RANDOM=$SEED
KEYS=(F2 Tab shift+Tab Escape Return a b e k r x z plus minus KP_Add KP_Subtract KP_Multiply
      Up Down Left Right Home End Prior Next BackSpace space)
W=203 H=259

point() {   # sets PX PY: a point in the client area, off Button1 (10,3 75x25)
  while :; do
    PX=$((RANDOM % W)); PY=$((RANDOM % H))
    ((PX >= 8 && PX < 88 && PY < 31)) || return 0
  done
}
batch() {   # sets CMD: one xdotool command line of up to BATCH inputs; may end in a resize
  local n kind
  CMD=()
  for ((n = 0; n < BATCH; n++)); do
    kind=$((RANDOM % 100))
    point
    if ((kind < 25)); then
      CMD+=(mousemove --window "$win" "$PX" "$PY" click --delay 1 1)
    elif ((kind < 32)); then
      CMD+=(mousemove --window "$win" "$PX" "$PY" click --repeat 2 --delay 20 1)
    elif ((kind < 38)); then
      CMD+=(mousemove --window "$win" "$PX" "$PY" mousedown 1)
      point
      CMD+=(mousemove --window "$win" "$PX" "$PY")
      point
      CMD+=(mousemove --window "$win" "$PX" "$PY" mouseup 1)
    elif ((kind < 48)); then
      CMD+=(mousemove --window "$win" "$PX" "$PY" click --delay 1 $((4 + RANDOM % 2)))
    elif ((kind < 99)); then
      CMD+=(key --delay 2 "${KEYS[RANDOM % ${#KEYS[@]}]}")
    else
      W=$((120 + RANDOM % 300)); H=$((80 + RANDOM % 280))
      CMD+=(windowsize "$win" "$W" "$H")
      return
    fi
  done
}

start=$SECONDS
for ((sent = 0; sent < ACTIONS; sent += BATCH)); do
  batch
  xdotool "${CMD[@]}" 2>>"$WORK/xdotool.err" || fail "xdotool failed in the batch from input $sent: $(tail -2 "$WORK/xdotool.err")"
  kill -0 "$APP_PID" 2>/dev/null || fail "the program died during the load (after input $sent): $(cat "$WORK/app.err")"
  [[ ${CMD[-3]} == windowsize ]] && sleep 0.3
done
xdotool mouseup 1 2>/dev/null || true
note "load sent in $((SECONDS - start)) s"
xwininfo -id "$win" | grep -q IsViewable || fail "Form1 is no longer shown after the load"

# Let the program work through its queue: the picture stops changing.
prev=
for i in $(seq 30); do
  sleep 0.3
  kill -0 "$APP_PID" 2>/dev/null || fail "the program died after the load: $(cat "$WORK/app.err")"
  e2e_shot "$win" "$WORK/settle$((i % 2)).png" || fail "no screenshot of Form1 after the load"
  [[ -n $prev ]] && [[ $(compare -metric AE "$WORK/settle0.png" "$WORK/settle1.png" null: 2>&1 || true) == 0 ]] && break
  prev=1
done
kill -0 "$APP_PID" 2>/dev/null || fail "the program died after the load: $(cat "$WORK/app.err")"
[[ -z $(xdotool search --onlyvisible --name '^sxdemo$' 2>/dev/null || true) ]] || fail "an error box is shown after the load"

xdotool key Escape
xdotool windowsize "$win" 203 259
sleep 0.5
read -r _ _ w h < <(e2e_geometry "$win")
[[ $w == 203 && $h == 259 ]] || fail "the window did not take the size 203x259 back (${w}x$h)"
e2e_shot "$win" "$WORK/after.png"
colours=$(convert "$WORK/after.png" -unique-colors -format '%w' info:)
((colours > 8)) || fail "the window no longer paints: $colours colours"

bar() {   # file -> 1 when the vertical scroll bar's track shows at (192, 120)
  [[ $(e2e_pixel "$WORK/$1.png" 192 120) != "255,255,255" ]] && echo 1 || echo 0
}
before=$(bar after)
note "scroll bars shown after the load: $before"
e2e_click "$win" 47 15
sleep 0.3
e2e_shot "$win" "$WORK/press1.png"
[[ $(bar press1) != "$before" ]] || fail "after the load, Button1 no longer toggles the scroll bars"
e2e_click "$win" 47 15
sleep 0.3
e2e_shot "$win" "$WORK/press2.png"
[[ $(bar press2) == "$before" ]] || fail "after the load, a second press of Button1 did not toggle back"

e2e_close_cleanly "$win" 100
echo "PASS"
