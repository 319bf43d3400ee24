#!/usr/bin/env bash
# What another client may send the window with XSendEvent: key events of keycode 0, then
# storms of random events of every core type with extreme fields (ConfigureNotify of
# 65535 x 65535, Expose beyond the window, focus, property and selection events, client
# messages).  The program stays alive, looks as it did, its memory stays flat over the
# storms, and it still closes normally.
source "$(dirname "$0")/lib.sh"
XSEND=${SX_E2E_XSEND:?the path of sxe2e_xsend}
e2e_start_display openbox
e2e_start_app
win=$WIN

alive() { kill -0 "$APP_PID" 2>/dev/null || fail "the program died $1: $(cat "$WORK/app.err")"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
settled_as_started() {   # the picture settles to the one taken at the start
  e2e_settled_shot "$win" "$WORK/now.png"
  [[ $(compare -metric AE "$WORK/started.png" "$WORK/now.png" null: 2>&1 || true) == 0 ]]
}

note "key presses and releases of keycode 0"
"$XSEND" "$win" key0 >"$WORK/xsend.out" || fail "sxe2e_xsend key0 failed"
sleep 0.5
alive "after the keycode-0 events"
settled_as_started || fail "the keycode-0 events changed the picture"

readonly STORMS=3 EVENTS=2000
for ((i = 1; i <= STORMS; i++)); do
  "$XSEND" "$win" storm "$EVENTS" "$((4711 + i))" >"$WORK/xsend.out" || fail "sxe2e_xsend storm $i failed"
  alive "in storm $i"
  xwininfo -id "$win" | grep -q IsViewable || fail "Form1 is no longer shown after storm $i"
  settled_as_started || fail "storm $i changed the picture"
  rss[i]=$(rss_kb)
  note "storm $i: $EVENTS events ($(cat "$WORK/xsend.out")), resident ${rss[i]} kB"
done
# The first storm may fill what is made once (caches, the input method); after it, the
# same again costs nothing that stays.  The sanitizers' quarantine keeps freed memory,
# so there it is the leak check at the end that tells.
if [[ ${SX_E2E_SANITIZED:-0} != 1 ]]; then
  ((rss[STORMS] - rss[2] < 1024)) || fail "memory grew by $((rss[STORMS] - rss[2])) kB over storm $STORMS"
fi

e2e_close_cleanly "$win" 50 "after the storms"
echo "PASS"
