#!/usr/bin/env bash
# The label editor as a desktop text field, against another X client (xclip) as a person
# uses them together: the selected label is the primary selection, Ctrl+C copies it
# out, Ctrl+V pastes in what xclip holds, Ctrl+Z takes the paste back, the middle button
# pastes the primary selection, the context menu (by the right button, the Menu key and
# Shift+F10) copies, pastes and selects, and the box widens as it is typed into; with
# a clipboard manager running, the text copied last stays after the program ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/rows.sh"
command -v xclip >/dev/null || fail "xclip is missing: scripts/install-deps.sh test installs it"
e2e_start_display openbox
e2e_start_focused_app
win=$WIN

E2E_KEY_DELAY=40 E2E_KEY_SETTLE=0.2
held() {   # selection -> its text as another program reads it
  timeout 5 xclip -o -selection "$1" 2>/dev/null || true
}
expect_held() {   # selection, text, what was done
  local got=
  for _ in $(seq 30); do
    got=$(held "$1")
    [[ $got == "$2" ]] && return 0
    sleep 0.1
  done
  fail "$3: the $1 selection holds \"${got:0:80}\", expected \"$2\""
}
offer() {   # selection, text: xclip takes the selection over, holding the text
  printf '%s' "$2" | xclip -quiet -i -selection "$1" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  expect_held "$1" "$2" "xclip taking the $1 selection"
}
# The popup menu is a window of its own over Form1: its face, themed, in a root shot.
menu_up() {   # what opened it
  local geo x y n
  for _ in $(seq 30); do
    import -window root "$WORK/menu.png" 2>/dev/null
    read -r x y _ _ < <(e2e_geometry "$win")
    geo="300x180+$((x + 40))+$((y + 40))"
    n=$(e2e_count_colour "$WORK/menu.png" '#F2F2F2' "$geo")
    ((n > 3000)) && return 0
    sleep 0.1
  done
  fail "$1: no menu showed ($n pixels of its face)"
}
box_right() {   # file row -> the right edge of what is drawn in the row (the edit's frame)
  local w x
  read -r w _ x _ < <(e2e_ink_box "$1" "150x$ROWH+34+$((ROW0 + ROWH * $2))")
  echo $((x + w))
}

# Row 1 holds 00001-00001; F2 opens its editor with the whole label selected.
e2e_keys Down F2
expect_held primary "00001-00001" "the label selected in its editor"
e2e_keys ctrl+c
expect_held clipboard "00001-00001" "Ctrl+C"

offer clipboard "pasted in"
e2e_keys ctrl+v ctrl+a ctrl+Insert
expect_held clipboard "pasted in" "Ctrl+V, then Ctrl+A and Ctrl+Insert"
e2e_keys ctrl+z ctrl+c
expect_held clipboard "00001-00001" "Ctrl+Z after the paste"

# The middle button pastes the primary selection where it is pressed: past the text's end.
e2e_keys End
offer primary "+mid"
xdotool mousemove --window "$win" 148 "$(row_y 1)" click 2
sleep 0.3
e2e_keys ctrl+a ctrl+c
expect_held clipboard "00001-00001+mid" "a middle click"

# The context menu: by the right button, Copy by its mnemonic.
offer clipboard "elsewhere"
xdotool mousemove --window "$win" 60 "$(row_y 1)" click 3
menu_up "the right button"
cp "$WORK/menu.png" "$WORK/menu-mouse.png"
e2e_keys c
expect_held clipboard "00001-00001+mid" "Copy in the menu of the right button"
# By the Menu key: Paste replaces the selection; by Shift+F10: Select All, then copied.
offer clipboard "from the menu"
e2e_keys Menu
menu_up "the Menu key"
e2e_keys p
e2e_keys shift+F10
menu_up "Shift+F10"
e2e_keys a ctrl+c
expect_held clipboard "from the menu" "Paste from the Menu key's menu, Select All from Shift+F10's"
e2e_keys Escape

# Row 2: the box grows with what is typed, up to the client area's edge.
e2e_keys Down F2
e2e_settled_shot "$win" "$WORK/opened.png"
opened=$(box_right "$WORK/opened.png" 2)
xdotool type --delay 30 "00001-00002 grows"
e2e_settled_shot "$win" "$WORK/grown.png"
grown=$(box_right "$WORK/grown.png" 2)
((grown > opened)) || fail "the label editor did not widen as it was typed into ($opened -> $grown)"
xdotool type --delay 30 " and grows to the edge"
e2e_settled_shot "$win" "$WORK/edge.png"
edge=$(box_right "$WORK/edge.png" 2)
((edge > grown && edge <= 184)) || fail "the label editor did not stop at the client edge ($grown -> $edge)"
e2e_keys Escape

e2e_close_cleanly "$win"

# With a clipboard manager running, what was copied last outlives the program.
note "with a clipboard manager"
"${SX_E2E_CLIPBOARD_MANAGER:?the clipboard manager helper}" >"$WORK/manager.out" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 50); do grep -q ready "$WORK/manager.out" && break; sleep 0.1; done
grep -q ready "$WORK/manager.out" || fail "the clipboard manager did not start: $(cat "$WORK/manager.out")"
e2e_start_app
win=$WIN
e2e_wait_focus "$win" || fail "Form1 did not get the keyboard focus again"
e2e_keys Down Down Down F2 ctrl+c
expect_held clipboard "00001-00003" "Ctrl+C before the exit"
e2e_close_alt_f4 "$win"
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4: $(cat "$WORK/app.err")"
grep -q "saved 11 bytes" "$WORK/manager.out" || fail "the manager was not handed the clipboard: $(cat "$WORK/manager.out")"
expect_held clipboard "00001-00003" "the clipboard after the program ended"
[[ ! -s $WORK/app.err ]] || fail "unexpected output on stderr: $(cat "$WORK/app.err")"
echo "PASS"
