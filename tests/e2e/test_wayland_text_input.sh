#!/usr/bin/env bash
# An input method on a Wayland desktop (ours, tests/wayland/sxtest_input_method.c, which
# weston starts): its panel stands at the label editor's caret and follows it, what it
# composes shows at the caret, and what it commits is typed into the label.
source "$(dirname "$0")/wl_lib.sh"
source "$(dirname "$0")/rows.sh"
export SX_IM_FIFO="$WORK/im"
mkfifo "$SX_IM_FIFO"
WL_INPUT_METHOD=${SX_E2E_INPUT_METHOD:?the test input method: SX_E2E_INPUT_METHOD=path/to/sxtest_input_method}
wl_start_compositor 1
wl_start_app
exec 8<>"$SX_IM_FIFO"

# The input method's panel (8x8, untitled) as "X Y" on the desktop; empty when none shows.
panel() { wl_untitled | awk '$3 == 8 && $4 == 8 { print $1, $2; exit }'; }
# Waits until the panel stands elsewhere than "$1"; prints where.
panel_moved() {
  local at
  for _ in $(seq 50); do
    at=$(panel)
    [[ -n $at && $at != "$1" ]] && { echo "$at"; return 0; }
    sleep 0.1
  done
  echo "$at"
}

# weston places an overlay panel where the caret is when it shows the panel (when the
# window gets the keyboard), and leaves it there: each check takes the keyboard away and
# gives it back.
wl_click 60 "$(row_y 1)"
wl_keys f2
sleep 0.3
wl_cmd refocus
read -r ex ey < <(panel_moved "$VX $VY")
[[ -n ${ex:-} ]] || fail "no input method panel shows while the label editor is open"
note "panel at $ex,$ey with the caret at the label's end"
row_top=$((CY + ROW0 + ROWH))
((ey >= row_top && ey <= row_top + ROWH * 3 / 2)) || fail "the panel's top is at $ey, not at the bottom of row 1 (y $row_top..)"
wl_keys home
wl_cmd refocus
read -r hx hy < <(panel_moved "$ex $ey")
note "panel at $hx,$hy with the caret at the label's start"
((hx < ex - 30 && hy >= row_top && hy <= row_top + ROWH * 3 / 2)) || fail "with the caret at the label's start the panel is at $hx,$hy, from $ex,$ey"
((hx > CX && hx < CX + 80)) || fail "the panel is at x $hx, not by the label's start (window client at $CX)"

# What it composes shows in the label at the caret, before it commits anything: far more
# of the row changes than a caret's blink would.
row1() { wl_settled_shot "$WORK/$1.png"; convert "$WORK/$1.png" -crop "200x$ROWH+0+$((ROW0 + ROWH))" +repage "$WORK/$1.row.png"; }
wl_keys end
row1 plain
echo "preedit xyz" >&8
row1 composing
changed=$(compare -metric AE "$WORK/plain.row.png" "$WORK/composing.row.png" null: 2>&1 || true)
((changed > 60)) || fail "composing 'xyz' at the label's end changed $changed pixels of the row"

# What the input method commits replaces the selected label (the composition with it).
wl_keys home shift+end
echo "commit typed" >&8
sleep 0.3
wl_keys return
wl_click 60 "$(row_y 1)"
wl_keys f2 ctrl+c esc
got=$(timeout 5 wl-paste --no-newline 2>/dev/null || true)
[[ $got == typed ]] || fail "after the input method committed 'typed' the label reads '$got'"
wl_close
[[ $APP_RC == 0 ]] || fail "the program ended with $APP_RC"
