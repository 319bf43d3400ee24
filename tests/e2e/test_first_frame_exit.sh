#!/usr/bin/env bash
# SX_EXIT_AFTER_FIRST_FRAME=1 ends the program normally, exit code 0, right after its
# first frame reached the screen (what the start-up benchmark times).
source "$(dirname "$0")/lib.sh"
e2e_start_display none
rc=0
SX_EXIT_AFTER_FIRST_FRAME=1 timeout 20 "$SXDEMO" >"$WORK/out" 2>"$WORK/err" || rc=$?
[[ $rc == 0 ]] || fail "exit code $rc: $(cat "$WORK/err")"
[[ ! -s $WORK/err ]] || fail "unexpected output on stderr: $(cat "$WORK/err")"
echo "PASS"
