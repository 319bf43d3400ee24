#!/usr/bin/env bash
# A window resized far beyond the screen costs painting memory for what the screen
# shows, not for its size, still draws what can be seen, and gives the memory back when
# it shrinks again.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_app
win=$WIN

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
hwm_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status"; }
await_size() {   # w h
  e2e_wait_size "$win" "$1" "$2" 100 || fail "the window did not take the size $1x$2 (it is $SIZE)"
}

base=$(rss_kb)
xdotool windowsize "$win" 16000 16000
await_size 16000 16000
e2e_settled_shot "$win" "$WORK/huge.png"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended at 16000x16000: $(cat "$WORK/app.err")"
huge=$(rss_kb)
peak=$(hwm_kb)
# The tree's scroll bar now lies beyond the screen; the panel's bevel is on it.
[[ $(e2e_pixel "$WORK/huge.png" 5 0 2>/dev/null) == "255,255,255" ]] || fail "the panel's top bevel is not drawn at 16000x16000"

xdotool windowsize "$win" 203 259
await_size 203 259
e2e_settled_shot "$win" "$WORK/small.png"
small=$(rss_kb)
note "resident: ${base} kB at start, ${huge} kB at 16000x16000 (peak ${peak} kB), ${small} kB after shrinking"
# A frame of the whole window would be 16000 * 16000 * 4 bytes = 1 GB, twice over.
((peak - base < 100000)) || fail "resident memory grew by $((peak - base)) kB at 16000x16000"
((small - base < 30000)) || fail "after shrinking, $((small - base)) kB more than at the start"
[[ $(e2e_pixel "$WORK/small.png" 192 120) != "255,255,255" ]] || fail "the tree's scroll bar is not drawn after shrinking"
wmctrl -c Form1
e2e_wait_exit
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC"
echo "PASS"
