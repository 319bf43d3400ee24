#!/usr/bin/env bash
# The pointer's picture on a Wayland desktop, as the compositor has it from the program:
# the arrow over the tree and the caption, the I-beam over the label editor, the side
# arrow over the frame's right border; each the theme's own image, by its hotspot and size,
# at the desktop's scale (at 2 the image of twice the size, its hotspot in logical pixels).
source "$(dirname "$0")/wl_lib.sh"
source "$(dirname "$0")/rows.sh"
export XCURSOR_THEME=DMZ-White XCURSOR_SIZE=24

# The theme's image of cursor $1 nearest the size asked for at the scale: "HX HY W H".
theme_cursor() {
  python3 - "/usr/share/icons/$XCURSOR_THEME/cursors/$1" "$XCURSOR_SIZE" "$WL_SCALE" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
scale = int(sys.argv[3])
want = int(sys.argv[2]) * scale
magic, _, _, ntoc = struct.unpack_from('<4sIII', data, 0)
assert magic == b'Xcur'
images = [struct.unpack_from('<III', data, 16 + 12 * i) for i in range(ntoc)]
images = [(size, pos) for kind, size, pos in images if kind == 0xfffd0002]
best = min((abs(size - want), size) for size, _ in images)[1]
pos = next(pos for size, pos in images if size == best)
_, _, _, _, w, h, xhot, yhot = struct.unpack_from('<IIIIIIII', data, pos)
print(xhot // scale, yhot // scale, w, h)
PY
}
shown_cursor() { cat "$(wl_ask cursor)"; }
expect_cursor() {   # what-is-under-the-pointer cursor-name
  local want got
  want=$(theme_cursor "$2")
  for _ in $(seq 20); do
    got=$(shown_cursor)
    [[ $got == "$want" ]] && return 0
    sleep 0.05
  done
  fail "at scale $WL_SCALE over $1 the pointer shows '$got', not the theme's $2 ($want)"
}
for scale in 1 2; do
  wl_start_compositor "$scale"
  wl_start_app
  [[ $(theme_cursor left_ptr) != "$(theme_cursor xterm)" ]] || fail "the theme's arrow and I-beam cannot be told apart"

  wl_move 60 "$(row_y 1)"
  expect_cursor "the tree" left_ptr
  wl_click 60 "$(row_y 1)"
  wl_keys f2
  wl_move 61 "$(row_y 1)"
  expect_cursor "the label editor" xterm
  wl_move 100 -12
  expect_cursor "the caption" left_ptr
  wl_move $((CW + FR / 2)) $((CH / 2))
  expect_cursor "the right border" right_side
  wl_move 61 "$(row_y 1)"
  expect_cursor "the label editor again" xterm
  wl_keys esc
  wl_move 60 "$(row_y 1)"
  expect_cursor "the tree once the editor is gone" left_ptr
  wl_close
  [[ $APP_RC == 0 ]] || fail "the program ended with $APP_RC at scale $scale"
  wl_stop_compositor
done
