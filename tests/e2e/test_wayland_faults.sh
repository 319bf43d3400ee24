#!/usr/bin/env bash
# The program on Wayland when things go wrong: a compositor with no seat (no keyboard,
# no pointer) still shows the window; a compositor that goes away, one that is not
# there, with or without an X display to fall back to, each give one line on stderr.
source "$(dirname "$0")/wl_lib.sh"

one_line() {   # file what
  [[ $(wc -l <"$1") == 1 ]] || fail "$2: expected one line on stderr, got: $(cat "$1")"
}

note "no seat"
wl_start_compositor 1 noseat
rc=0
SX_EXIT_AFTER_FIRST_FRAME=1 timeout 20 "$SXDEMO" >"$WORK/noseat.out" 2>"$WORK/noseat.err" || rc=$?
[[ $rc == 0 ]] || fail "without a seat the first frame did not end the program (exit code $rc): $(cat "$WORK/noseat.err")"
[[ ! -s $WORK/noseat.err ]] || fail "without a seat: $(cat "$WORK/noseat.err")"
wl_stop_compositor

note "compositor gone"
wl_start_compositor 1
wl_start_app
wl_stop_compositor
e2e_wait_exit 50
[[ $APP_RC == 1 ]] || fail "exit code $APP_RC after the compositor went, expected 1"
one_line "$WORK/app.err" "compositor gone"
grep -qi "wayland compositor" "$WORK/app.err" || fail "the line does not name the compositor: $(cat "$WORK/app.err")"

note "no compositor"
rc=0
WAYLAND_DISPLAY=nothing-here "$SXDEMO" >"$WORK/none.out" 2>"$WORK/none.err" || rc=$?
[[ $rc == 1 ]] || fail "exit code $rc without a compositor or X display, expected 1"
one_line "$WORK/none.err" "no compositor, no X display"
if ! grep -q "nothing-here" "$WORK/none.err" || ! grep -q DISPLAY "$WORK/none.err"; then
  fail "the line does not name both the compositor and DISPLAY: $(cat "$WORK/none.err")"
fi
rc=0
SX_PRESENTER=wayland WAYLAND_DISPLAY=nothing-here "$SXDEMO" >"$WORK/forced.out" 2>"$WORK/forced.err" || rc=$?
[[ $rc == 1 ]] || fail "exit code $rc with SX_PRESENTER=wayland and no compositor, expected 1"
one_line "$WORK/forced.err" "SX_PRESENTER=wayland, no compositor"

note "falling back to X11"
e2e_start_display none
rc=0
WAYLAND_DISPLAY=nothing-here SX_EXIT_AFTER_FIRST_FRAME=1 timeout 20 "$SXDEMO" >"$WORK/x11.out" 2>"$WORK/x11.err" || rc=$?
[[ $rc == 0 ]] || fail "the fallback to X11 did not show a first frame (exit code $rc): $(cat "$WORK/x11.err")"
one_line "$WORK/x11.err" "fallback to X11"
grep -q "using X11" "$WORK/x11.err" || fail "the fallback is not said: $(cat "$WORK/x11.err")"
echo "PASS"
