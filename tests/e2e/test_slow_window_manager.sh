#!/usr/bin/env bash
# A slow desktop: the window manager answers the request for its frame only a while after
# the program made its window, first within the time the program waits for it, then
# after.  Either way the window comes up centred with the real frame, its client area
# 203 x 259; and one program after another on the same display, each closed with Alt+F4.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox

for hold in 0.5 2.5; do
  kill -STOP "$WM_PID"
  "$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
  APP_PID=$!
  # The window exists (unmapped) once the program has asked for the frame.
  for _ in $(seq 100); do
    win=$(xdotool search --name '^Form1$' 2>/dev/null | head -1 || true)
    [[ -n $win ]] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "program exited early: $(cat "$WORK/app.err")"
    sleep 0.1
  done
  [[ -n $win ]] || fail "the program made no window"
  # The window manager's slowness: it does nothing for this long (not a wait for anything).
  sleep "$hold"
  kill -CONT "$WM_PID"
  win=$(e2e_find_window '^Form1$') || fail "window manager held ${hold}s: Form1 did not show"
  e2e_wait_centred "$win" || fail "window manager held ${hold}s: not centred with its frame: outer window at $OUTER"
  read -r _ y w h < <(e2e_geometry "$win")
  [[ $w == 203 && $h == 259 ]] || fail "window manager held ${hold}s: client area is ${w}x$h, expected 203x259"
  read -r _ oy _ oh <<<"$OUTER"
  ((oh > h && y > oy)) || fail "window manager held ${hold}s: no title bar (outer window at $OUTER)"
  note "window manager held ${hold}s: outer window at $OUTER, client ${w}x$h"
  e2e_wait_focus "$win" || fail "window manager held ${hold}s: Form1 did not get the keyboard focus"
  e2e_close_alt_f4 "$win"
  [[ $APP_RC == 0 ]] || fail "window manager held ${hold}s: exit code $APP_RC after Alt+F4"
done
echo "PASS"
