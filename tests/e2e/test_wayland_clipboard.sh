#!/usr/bin/env bash
# The clipboard between the program and another Wayland client: a label copied in the
# tree's label editor reads in wl-paste as it shows, what wl-copy offers pastes into the
# editor (and is copied back out the same); what is no text, or does not come, or is too
# large, pastes nothing.
source "$(dirname "$0")/wl_lib.sh"
source "$(dirname "$0")/rows.sh"
wl_start_compositor 1
wl_start_app

# The editor on row 1 (00001-00001), its whole label selected.
edit_row1() { wl_find Form1 10 || fail "Form1 is gone"; wl_click 70 "$(row_y 1)"; wl_keys f2; }
# Pastes into row 1's label and commits it, then copies the label out; sets got to what
# the clipboard then holds.
paste_and_copy_back() { edit_row1; wl_keys ctrl+v return; edit_row1; wl_keys ctrl+c esc; got=$(paste_out); }
paste_out() { timeout 5 wl-paste --no-newline 2>"$WORK/paste.err" || true; }

edit_row1
wl_keys ctrl+c
wl_keys esc
got=$(paste_out)
[[ $got == 00001-00001 ]] || fail "wl-paste read '$got' after Ctrl+C in the label editor ($(cat "$WORK/paste.err"))"

# Another client owns the clipboard now; the program is told of its offer once its window
# has the keyboard again (the click on the row).
wl-copy --foreground --type text/plain 'from-outside' 2>"$WORK/copy.err" &
COPY_PID=$!
E2E_PIDS+=("$COPY_PID")
for _ in $(seq 50); do [[ $(paste_out) == from-outside ]] && break; sleep 0.1; done
[[ $(paste_out) == from-outside ]] || fail "wl-copy's text does not read back: $(cat "$WORK/copy.err")"
edit_row1
wl_keys ctrl+v return
# Another text on the clipboard (weston keeps what a client that went offered): what
# reads next is the program's own copy.
e2e_signal "$COPY_PID"
wait "$COPY_PID" 2>/dev/null || true
timeout 5 wl-copy other 2>>"$WORK/copy.err" || fail "wl-copy failed: $(cat "$WORK/copy.err")"
for _ in $(seq 50); do [[ $(paste_out) == other ]] && break; sleep 0.1; done
[[ $(paste_out) == other ]] || fail "the clipboard reads '$(paste_out)', not wl-copy's 'other'"
edit_row1
wl_keys ctrl+c esc
got=$(paste_out)
[[ $got == from-outside ]] || fail "after pasting 'from-outside' into the label, Ctrl+C gave '$got'"
# Something that is no text pastes nothing: the label stays as it was.
timeout 5 wl-copy --type image/png 'not text' 2>>"$WORK/copy.err" || fail "wl-copy failed: $(cat "$WORK/copy.err")"
paste_and_copy_back
[[ $got == from-outside ]] || fail "after pasting an image into the label, it reads '$got'"
! grep -q . "$WORK/app.err" || fail "the program complained: $(cat "$WORK/app.err")"

# An owner that never answers, or answers with more than 16 MiB, pastes nothing, and the
# program says so in one line each time.
OWNER=${SX_E2E_SELECTION_OWNER:?the misbehaving owner: SX_E2E_SELECTION_OWNER=path/to/sxtest_selection_owner}
lines=0
for mode in silent huge; do
  "$OWNER" "$mode" 2>"$WORK/owner.err" &
  OWNER_PID=$!
  E2E_PIDS+=("$OWNER_PID")
  wl_find owner 50 || fail "the $mode owner's window did not show: $(cat "$WORK/owner.err")"
  paste_and_copy_back
  [[ $got == from-outside ]] || fail "pasting from the $mode owner left the label '$got'"
  lines=$((lines + 1))
  [[ $(wc -l <"$WORK/app.err") == "$lines" ]] || fail "after the $mode owner the program said: $(cat "$WORK/app.err")"
  e2e_signal "$OWNER_PID"
  wait "$OWNER_PID" 2>/dev/null || true
done
note "$(cat "$WORK/app.err")"
wl_close
[[ $APP_RC == 0 ]] || fail "the program ended with $APP_RC"
