#!/usr/bin/env bash
# A word typed through a running input framework (ibus over XIM, with the m17n engine
# that puts accents after letters): while a letter is being composed it shows at the
# caret of the label editor, underlined; each letter is committed once and in order, so
# "cafe'" then Return makes the label "café", as the same word typed without ibus does.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
e2e_session_bus -- "$@"
command -v ibus-daemon >/dev/null || fail "ibus is not installed (scripts/install-deps.sh test)"
readonly ENGINE=m17n:t:latn-post
e2e_start_display openbox
# A child of this script (not a daemon of its own), so that the harness ends it, and with
# it the engines and the XIM server it started.
ibus-daemon --xim --panel disable --replace >"$WORK/ibus.log" 2>&1 &
E2E_PIDS+=($!)
use_engine() {
  for _ in $(seq 100); do
    ibus engine "$1" >/dev/null 2>&1 || true
    [[ $(ibus engine 2>/dev/null) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "ibus did not take the engine $1: $(cat "$WORK/ibus.log")"
}
use_engine "$ENGINE"
export XMODIFIERS=@im=ibus
e2e_start_focused_app
win=$WIN

# The widest run of dark pixels on one line of the crop: "length x y" (crop coordinates).
widest_run() {
  convert "$1" -crop "$2" +repage -threshold 40% txt:- | awk -F'[,: ]+' '
    /^[0-9]/ { x = $1; y = $2; dark = ($0 ~ /#000000/)
      if (y != ly) { run = 0; ly = y }
      if (dark) { run++; if (run > best) { best = run; bx = x - run + 1; by = y } } else run = 0 }
    END { print best + 0, bx + 0, by + 0 }'
}

select_row 1
xdotool key F2
sleep 0.3
# "caf" is committed as typed; the "e" stays in the making, an accent may follow it.
xdotool type --delay 80 cafe
# Inside the box that row 1 edits in, its frame left out.
box="100x$((ROWH - 4))+42+$((ROW0 + ROWH + 2))"
composing=
for _ in $(seq 30); do
  e2e_shot "$win" "$WORK/composing.png"
  read -r len ux _ < <(widest_run "$WORK/composing.png" "$box")
  ((len >= 5)) && { composing=1; break; }
  sleep 0.1
done
[[ -n $composing ]] || fail "no underlined letter in the making shows in the label editor"
# At the caret, after "caf": not at the start of the box.
((ux >= 12)) || fail "the letter in the making shows at $ux px into the box, not at the caret after caf"
xdotool type --delay 80 "'"
sleep 0.3
e2e_shot "$win" "$WORK/accented.png"
xdotool key Return
sleep 0.3

# The same word typed without the framework's composing, as a reference.
use_engine xkb:us::eng
select_row 3
xdotool key F2
sleep 0.3
xdotool type --delay 80 café
sleep 0.2
xdotool key Return
sleep 0.3
e2e_away "$win"
select_row 7
e2e_settled_shot "$win" "$WORK/after.png"
d=$(row_diff "$WORK/after.png" 1 3)
[[ $d == 0 ]] || fail "the word typed through ibus does not read café ($d pixels differ from the reference row)"
[[ $(row_diff "$WORK/after.png" 1 2) != 0 ]] || fail "the label typed through ibus did not change"

e2e_close_cleanly "$win"
echo "PASS"
