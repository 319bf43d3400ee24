#!/usr/bin/env bash
# When the X server goes away under it, the program ends at once with one line on
# stderr and a failure exit code of its own, not by a signal.
source "$(dirname "$0")/lib.sh"
ulimit -c 0
e2e_start_display none
e2e_start_app

start=$(date +%s%N)
kill -9 "$XVFB_PID"
{ wait "$XVFB_PID"; } 2>/dev/null || true
for _ in $(seq 20); do
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$APP_PID" 2>/dev/null && fail "the program still runs 2 s after the X server died"
e2e_wait_exit 1
note "ended after $((($(date +%s%N) - start) / 1000000)) ms with exit code $APP_RC"
((APP_RC != 0)) || fail "exit code 0 after losing the X server"
((APP_RC < 128)) || fail "the program died by signal $((APP_RC - 128)) instead of exiting"
lines=$(wc -l <"$WORK/app.err")
[[ $lines == 1 ]] || fail "expected exactly one line on stderr, got $lines: $(cat "$WORK/app.err")"
grep -qiE "x server|display|connection" "$WORK/app.err" || fail "the line does not say what happened: $(cat "$WORK/app.err")"
echo "PASS"
