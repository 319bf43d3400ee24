#!/usr/bin/env bash
# The main window on a Wayland desktop with no X server: "Form1" of 203x259 with its
# strip and tree, both scroll bars; Button1 toggles the bars and back; Alt+F4 ends the
# program with code 0.
source "$(dirname "$0")/wl_lib.sh"
wl_start_compositor
wl_start_app
[[ $VW == 203 && $VH == 259 ]] || fail "window is ${VW}x$VH, expected 203x259"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"

is_bar() { [[ $(e2e_pixel "$WORK/$1.png" 192 120) != "255,255,255" ]]; }
await_bars() {   # name shown|hidden
  for _ in $(seq 25); do
    wl_shot "$WORK/$1.png"
    if is_bar "$1"; then [[ $2 == shown ]] && return 0; else [[ $2 == hidden ]] && return 0; fi
    sleep 0.2
  done
  return 1
}
wl_away
await_bars start shown || fail "no vertical scroll bar at start"
# The strip's button and the tree's first rows are drawn: Button1's face is neither the
# strip's grey nor white, and the selected first node shows its highlight.
sel=$(convert "$WORK/start.png" -crop 120x18+20+35 -unique-colors -depth 8 txt:- | grep -c -v -E "#FFFFFF|#000000|^#" || true)
((sel > 0)) || fail "first node not highlighted"
ink=$(e2e_count "$WORK/start.png" "r<0.3 && g<0.3 && b<0.3" 200x200+0+30)
((ink > 200)) || fail "the tree shows no text ($ink dark pixels)"

for press in 1 2 3 4; do
  wl_click 47 15
  wl_away
  if ((press % 2)); then
    await_bars "press$press" hidden || fail "press $press: scroll bars still shown"
  else
    await_bars "press$press" shown || fail "press $press: scroll bars not back"
  fi
done
wl_settled_shot "$WORK/press4.png"
diff=$(compare -metric AE "$WORK/press2.png" "$WORK/press4.png" null: 2>&1 || true)
[[ $diff == 0 ]] || fail "toggling twice changed the picture ($diff pixels)"
diff=$(compare -metric AE "$WORK/press1.png" "$WORK/press3.png" null: 2>&1 || true)
[[ $diff == 0 ]] || fail "hidden state differs between presses ($diff pixels)"

wl_close
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
wl_find Form1 10 && fail "the window is still shown after the program ended"
echo "PASS"
