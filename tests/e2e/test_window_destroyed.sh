#!/usr/bin/env bash
# When another program destroys the main window's X window (xdotool windowclose), the
# program ends as when the window is closed, and says so in one line on stderr.
source "$(dirname "$0")/lib.sh"
e2e_start_display openbox
e2e_start_app
xdotool windowclose "$WIN"
e2e_wait_exit 100
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after the window was destroyed: $(cat "$WORK/app.err")"
[[ $(grep -c . "$WORK/app.err") == 1 ]] || fail "stderr is not one line: $(cat "$WORK/app.err")"
grep -q 'destroyed the window "Form1"' "$WORK/app.err" || fail "stderr does not say what happened: $(cat "$WORK/app.err")"
note "$(cat "$WORK/app.err")"
echo "PASS"
