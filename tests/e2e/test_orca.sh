#!/usr/bin/env bash
# The program as a blind person hears it: the screen reader Orca runs on a private
# session bus with the accessibility bus, its speech going nowhere but to a log, and the
# program is driven with the keys alone.  What Orca says is what is checked.
# The private home and XDG folders come first (lib.sh), so that the session bus and the
# services it starts (the accessibility bus among them) live in them too.
source "$(dirname "$0")/lib.sh"
e2e_session_bus org.a11y.Bus ca.desrt.dconf -- "$@"
HERE=$(dirname "$0")
# Orca runs once per user: a run beside this one (the other build's, at once) waits.
exec 9>"${TMPDIR:-/tmp}/sx-e2e-orca.lock"
flock -w 150 9 || fail "another Orca test held the lock for 150 s"
unset SX_ACCESSIBILITY
e2e_start_display openbox

# No speech server: Orca says so once and speaks into its log only.
export SPEECHD_CMD=/bin/false SPEECHD_ADDRESS=unix_socket:$WORK/no-speech-server
start_orca() {   # a name for its files
  SPOKEN=$WORK/spoken-$1.txt
  local debug=()
  [[ -n ${SX_E2E_ORCA_DEBUG:-} ]] && debug=(--debug-file="$WORK/orca-debug-$1.txt")
  /usr/bin/python3 "$HERE/orca_speech.py" "$SPOKEN" -u "$WORK/orca-settings" "${debug[@]}" \
    >"$WORK/orca-$1.out" 2>"$WORK/orca-$1.err" 9>&- &
  ORCA_PID=$!
  E2E_PIDS+=("$ORCA_PID")
}

# What Orca said since line $1, the voice settings left out, one utterance a line.
spoken_since() {
  [[ -f $SPOKEN ]] || return 0
  tail -n +"$(($1 + 1))" "$SPOKEN" | sed -E "s/^SPEECH OUTPUT: '(.*)'( \{.*\})?$/\1/; s/ +$//"
}
lines() { if [[ -f $SPOKEN ]]; then wc -l <"$SPOKEN"; else echo 0; fi; }
# Waits up to 10 s until every pattern was said, in order, after line $1.
await() {
  local from=$1 said
  shift
  for _ in $(seq 100); do
    said=$(spoken_since "$from")
    local rest=$said ok=1 p
    for p in "$@"; do
      if grep -qxF -- "$p" <<<"$rest"; then
        rest=$(sed -n "/^$(sed 's/[.[\*^$/]/\\&/g' <<<"$p")\$/,\$p" <<<"$rest" | tail -n +2)
      else
        ok=
        break
      fi
    done
    [[ -n $ok ]] && return 0
    kill -0 "$ORCA_PID" 2>/dev/null || fail "Orca ended: $(tail -5 "$WORK"/orca-*.err)"
    sleep 0.1
  done
  fail "Orca did not say: $* -- it said: $(tr '\n' '|' <<<"$said")"
}
# Presses the key and waits until Orca said the patterns after it.
press() {
  local key=$1 from
  shift
  from=$(lines)
  xdotool key --clearmodifiers "$key"
  await "$from" "$@"
}

note "Orca starts first"
start_orca first
await 0 "Screen reader on."

note "the program's start: the window, then the focus"
from=$(lines)
e2e_start_app
await "$from" "Form1 frame." "00001." "tree level 1."

note "the items with their levels"
press Down "00001-00001." "tree level 2."
press End "00003-00003-0000000003." "tree level 3."
press Home "00001." "tree level 1."

note "Where Am I (KP_Enter, Orca's own command): the item, its place among its siblings, its level"
press KP_Enter "00001 tree item." "1 of 3." "expanded tree level 1."

note "the button, pressed: the key echoed, and no focus in the tree"
press Tab "tab" "Button1 push button."
from=$(lines)
xdotool key space
sleep 1   # what a press might wrongly say comes within milliseconds
press Tab "tab" "00001."
[[ $(spoken_since "$from" | head -3 | tr '\n' '|') == "space|tab|00001.|" ]] ||
  fail "the press or the Tab back said more: $(spoken_since "$from" | tr '\n' '|')"

note "the label edit: the box, the typed text, the character deleted"
press F2 "F2" "00001 entry selected."
press a "a"
press b "b"
press BackSpace "backspace" "b"
press Escape "escape" "00001."
note "Orca started again, the program running: the window is found and the keys heard"
e2e_signal "$ORCA_PID"
wait "$ORCA_PID" 2>/dev/null || true
start_orca again
await 0 "Screen reader on." "Form1 frame."
press Down "00001-00001." "tree level 2."

kill -0 "$APP_PID" || fail "the program died: $(cat "$WORK/app.err")"
[[ -s $WORK/app.err ]] && fail "stderr: $(cat "$WORK/app.err")"
echo "PASS"
