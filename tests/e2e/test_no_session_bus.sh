#!/usr/bin/env bash
# A bare session, with no session bus: the program starts none (D-Bus's X11 autolaunch)
# and leaves no process behind, whether assistive technology is asked for or not; asked
# for with SX_ACCESSIBILITY=1, it says in one line that it cannot serve it.
source "$(dirname "$0")/lib.sh"
e2e_start_display none
[[ -z ${DBUS_SESSION_BUS_ADDRESS:-} && ! -e $XDG_RUNTIME_DIR/bus ]] || fail "the test's session has a bus"

ours() {   # the processes that run with this test's home: Xvfb, this script and its children
  local p
  for p in /proc/[0-9]*; do
    if grep -qzx "HOME=$HOME" "$p/environ" 2>/dev/null; then echo "${p#/proc/}"; fi
  done | sort
}
described() {   # pid ... -> their command lines
  local p
  for p in "$@"; do echo "$p: $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"; done
}
before=$(ours)

for setting in unset 1; do
  note "SX_ACCESSIBILITY $setting"
  if [[ $setting == unset ]]; then unset SX_ACCESSIBILITY; else export SX_ACCESSIBILITY=$setting; fi
  e2e_start_app
  kill "$APP_PID"
  e2e_wait_exit 50
  # What an autolaunch starts detaches itself at once; a moment more lets it show.
  sleep 1
  after=$(ours)
  left=()
  for p in $(comm -13 <(echo "$before") <(echo "$after")); do
    # (a process that has ended, such as the listing's own, has no command line)
    [[ -n $(tr -d '\0' 2>/dev/null <"/proc/$p/cmdline") ]] && left+=("$p")
  done
  if ((${#left[@]})); then
    what=$(described "${left[@]}")
    kill "${left[@]}" 2>/dev/null || true
    fail "left behind: $what"
  fi
  [[ ! -e $HOME/.dbus ]] || fail "a session bus was started: $(find "$HOME/.dbus" -type f)"
  ! xprop -root | grep -q _DBUS_SESSION_BUS || fail "a session bus was announced on the display"
  if [[ $setting == 1 ]]; then
    grep -qx "sxdemo: assistive technology cannot be served: there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)" \
      "$WORK/app.err" || fail "no word of the missing bus: $(cat "$WORK/app.err")"
    (($(wc -l <"$WORK/app.err") == 1)) || fail "more than the one line: $(cat "$WORK/app.err")"
  else
    [[ ! -s $WORK/app.err ]] || fail "unexpected output on stderr: $(cat "$WORK/app.err")"
  fi
done
echo "PASS"
