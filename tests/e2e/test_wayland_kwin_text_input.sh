#!/usr/bin/env bash
# An input method on kwin's Wayland session, through text-input v3 (which kwin offers
# beside v1 and v2, and which the program takes there): ours
# (tests/wayland/sxtest_input_method.c, started by kwin --inputmethod) shows its panel,
# which kwin places at the bottom left of the caret's rectangle and moves with it; what
# it composes shows at the caret, what it commits replaces the selected label.
source "$(dirname "$0")/kwin_lib.sh"
source "$(dirname "$0")/rows.sh"
IM=${SX_E2E_INPUT_METHOD:?the test input method: SX_E2E_INPUT_METHOD=path/to/sxtest_input_method}
readonly KEY_ENTER=28 KEY_SHIFT=42 KEY_C=46 KEY_F2=60 KEY_HOME=102 KEY_END=107 KEY_DOWN=108 KEY_CTRL=29
export SX_IM_FIFO="$WORK/im"
mkfifo "$SX_IM_FIFO"
kwin_start 1 --inputmethod "$IM"
exec 8<>"$SX_IM_FIFO"

"$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
kwin_wait_window 203
settled_shot "$WORK/start.png" || fail "the window's picture did not settle"
kwin_client_point 0 0 203 259
CX=${BX%.*} CY=${BY%.*}

# The input method's panel (8x8 magenta) as "X Y" on the screen; empty when none shows.
panel() {
  "$KWIN_SHOT" --screen "$WORK/screen.ppm" 2>>"$WORK/shot.err" || return 0
  convert "$WORK/screen.ppm" -fill black +opaque '#FF00FF' -format '%@' info: |
    awk -F'[x+]' '$1 == 8 && $2 == 8 { print $3, $4 }'
}
panel_moved() {   # from "X Y" -> where the panel stands once elsewhere
  local at
  for _ in $(seq 30); do
    at=$(panel)
    [[ -n $at && $at != "$1" ]] && break
    sleep 0.1
  done
  echo "$at"
}

# Row 1 holds 00001-00001; F2 opens its editor with the caret at the label's end.
kwin_key $KEY_DOWN
kwin_key $KEY_F2
read -r ex ey < <(panel_moved "none")
[[ -n ${ex:-} ]] || fail "no input method panel shows while the label editor is open"
note "panel at $ex,$ey with the caret at the label's end (client area at $CX,$CY)"
row_top=$((CY + ROW0 + ROWH))
((ey >= row_top && ey <= row_top + ROWH * 3 / 2)) || fail "the panel's top is at $ey, not at the bottom of row 1 (y $row_top..)"
kwin_key $KEY_HOME
read -r hx hy < <(panel_moved "$ex $ey")
note "panel at $hx,$hy with the caret at the label's start"
((hx < ex - 30 && hy == ey)) || fail "with the caret at the label's start the panel is at $hx,$hy, from $ex,$ey"
((hx > CX && hx < CX + 80)) || fail "the panel is at x $hx, not by the label's start (client area at $CX)"

# What it composes shows in the label at the caret: far more of the row changes than a
# caret's blink would.
row1() {
  settled_shot "$WORK/$1.png" || fail "the window's picture did not settle"
  convert "$WORK/$1.png" -crop "200x$ROWH+0+$((ROW0 + ROWH))" +repage "$WORK/$1.row.png"
}
kwin_key $KEY_END
row1 plain
echo "preedit xyz" >&8
row1 composing
changed=$(compare -metric AE "$WORK/plain.row.png" "$WORK/composing.row.png" null: 2>&1 || true)
((changed > 60)) || fail "composing 'xyz' at the label's end changed $changed pixels of the row"

# What it commits replaces the selected label, the composition with it.
kwin_key $KEY_HOME
kwin_key $KEY_END $KEY_SHIFT
echo "commit typed" >&8
sleep 0.3
kwin_key $KEY_ENTER
kwin_key $KEY_F2
kwin_key $KEY_C $KEY_CTRL
got=
for _ in $(seq 20); do
  got=$(timeout 5 wl-paste --no-newline 2>/dev/null || true)
  [[ $got == typed ]] && break
  sleep 0.1
done
[[ $got == typed ]] || fail "after the input method committed 'typed' the label reads '$got'"

[[ ! -s $WORK/app.err ]] || fail "unexpected output on stderr: $(cat "$WORK/app.err")"
kwin_close
echo "PASS"
