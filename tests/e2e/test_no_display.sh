#!/usr/bin/env bash
# Without a display the program says so in one line and fails.
source "$(dirname "$0")/lib.sh"
rc=0
env -u DISPLAY "$SXDEMO" >"$WORK/out" 2>"$WORK/err" || rc=$?
((rc != 0)) || fail "exit code 0 without a display"
[[ $(wc -l <"$WORK/err") == 1 ]] || fail "expected one line on stderr, got: $(cat "$WORK/err")"
grep -qi display "$WORK/err" || fail "message does not mention the display: $(cat "$WORK/err")"
echo "PASS"
