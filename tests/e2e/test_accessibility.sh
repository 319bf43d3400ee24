#!/usr/bin/env bash
# Assistive technology: the program and a helper whose handler raises, on a private
# session bus with the accessibility bus, read and driven through AT-SPI only.
# The private home and XDG folders come first, so that the session bus and the
# accessibility bus it starts live in them too.
source "$(dirname "$0")/lib.sh"
e2e_session_bus org.a11y.Bus -- "$@"
PY=/usr/bin/python3   # Debian's pyatspi is for the system's interpreter
HERE=$(dirname "$0")
unset SX_ACCESSIBILITY
e2e_start_display openbox

a11y_status() {   # IsEnabled true|false
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<$1>" >/dev/null
}
registered() {   # is an application of this name on the accessibility bus?
  "$PY" -c 'import sys, pyatspi
sys.exit(0 if any(a is not None and a.name == sys.argv[1] for a in pyatspi.Registry.getDesktop(0)) else 1)' "$1"
}

loaded() { grep -qE "$1" "/proc/$APP_PID/maps"; }

note "no session bus: the program loads neither the bridge nor ATK"
bus=$DBUS_SESSION_BUS_ADDRESS runtime=${XDG_RUNTIME_DIR:-}
unset DBUS_SESSION_BUS_ADDRESS; export XDG_RUNTIME_DIR=$WORK/no-runtime
e2e_start_app
loaded 'libsx_a11y|libatk-1' && fail "loaded without a bus: $(grep -oE '[^/]*(libsx_a11y|libatk-1)[^ ]*' "/proc/$APP_PID/maps" | sort -u)"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=
export DBUS_SESSION_BUS_ADDRESS=$bus XDG_RUNTIME_DIR=$runtime

note "accessibility off: the program asks the session bus, loads neither the bridge nor ATK, joins no bus"
a11y_status false
e2e_start_app
loaded 'libsx_a11y|libatk-1' && fail "loaded while accessibility is off: $(grep -oE '[^/]*(libsx_a11y|libatk-1)[^ ]*' "/proc/$APP_PID/maps" | sort -u)"
registered sxdemo && fail "the program joined the accessibility bus while accessibility was off"

note "accessibility switched on while the program runs"
a11y_status true
SHOTS=$WORK "$PY" "$HERE/accessibility.py" main "$WORK" || fail "the main window as assistive technology sees it"
kill -0 "$APP_PID" || fail "the program died: $(cat "$WORK/app.err")"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=

note "a handler that raises, with SX_ACCESSIBILITY=1"
a11y_status false
SX_ACCESSIBILITY=1 "$SX_E2E_RAISE" >"$WORK/raise.out" 2>"$WORK/raise.err" &
APP_PID=$!
"$PY" "$HERE/accessibility.py" raise "$WORK" || fail "the alert as assistive technology sees it"
kill -0 "$APP_PID" || fail "the helper died: $(cat "$WORK/raise.err")"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=

note "a tree of 200,000 nodes: a collection query of the showing objects answers the screen"
SX_ACCESSIBILITY=1 "$SX_E2E_HUGE_TREE" 200000 >"$WORK/huge.out" 2>"$WORK/huge.err" &
APP_PID=$!
"$PY" "$HERE/accessibility.py" huge "$WORK" || fail "the huge tree as assistive technology sees it"
kill -0 "$APP_PID" || fail "the huge tree's helper died: $(cat "$WORK/huge.err")"
[[ -s $WORK/app.err || -s $WORK/raise.err || -s $WORK/huge.err ]] && fail "stderr: $(cat "$WORK/app.err" "$WORK/raise.err" "$WORK/huge.err")"
echo "PASS"
