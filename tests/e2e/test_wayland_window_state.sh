#!/usr/bin/env bash
# Maximised and minimised on Wayland: ShowWindow's SW_MAXIMIZE and SW_RESTORE are asked
# of the compositor, which gives the window the screen and back, and IsZoomed follows
# what it configures; the frame's maximise box does the same; SW_MINIMIZE takes the
# window off the screen (xdg-shell tells no window that it is minimised, so IsIconic
# cannot follow there).
source "$(dirname "$0")/wl_lib.sh"
HELPER=${SX_E2E_WINDOW_STATE:?SX_E2E_WINDOW_STATE names the helper program}
# The helper asks for no themed controls: the classic frame, resizable.
wl_frame classic resizable
wl_start_compositor 1
"$HELPER" >"$WORK/state.out" 2>"$WORK/state.err" &
APP_PID=$!
wl_find WindowState 100 || fail "the window did not appear: $(cat "$WORK/state.err")"

wait_state() {   # the state the program told last is $1 within ~5 s
  for _ in $(seq 50); do
    [[ $(tail -n 1 "$WORK/state.out") == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}
wait_place() {   # x y w h: the window (frame included) is there within ~5 s
  for _ in $(seq 50); do
    wl_find WindowState 10
    [[ "$VX $VY $VW $VH" == "$*" ]] && return 0
    sleep 0.1
  done
  return 1
}
wait_state normal || fail "the program did not tell its state: $(cat "$WORK/state.out")"
read -r x0 y0 w0 h0 <<<"$VX $VY $VW $VH"
# Keys reach the window that has the keyboard: the compositor activates a new one.
wl_keys x
wait_state maximized || fail "SW_MAXIMIZE: the program did not see the window maximised"
wait_place 0 0 1280 1024 || fail "SW_MAXIMIZE: the window is at $VX,$VY ${VW}x$VH, not over the screen"
wl_keys n
wait_state normal || fail "SW_RESTORE: the program still sees the window maximised"
wait_place "$x0" "$y0" "$w0" "$h0" || fail "SW_RESTORE: the window is at $VX,$VY ${VW}x$VH, was $x0,$y0 ${w0}x$h0"

# The frame shows the close, maximise and minimise boxes; a click on maximise maximises.
wl_shot_window "$WORK/framed.png" WindowState
read -r bw _ bx _ < <(e2e_ink_box "$WORK/framed.png" "60x14+$((VW - 64))+6")
((bw > 45)) || fail "not three boxes at the caption's right (ink ${bw} wide from x $bx)"
wl_click $((VW - FL - 32)) $((13 - FT))
wait_state maximized || fail "a click on the maximise box did not maximise"
wl_find WindowState 10
wl_click $((VW - FL - 32)) $((13 - FT))
wait_state normal || fail "a second click on the maximise box did not restore"

wl_keys m
for _ in $(seq 50); do
  wl_find WindowState 1 || break
  sleep 0.1
done
wl_find WindowState 1 && fail "SW_MINIMIZE left the window on the screen"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended when minimised: $(cat "$WORK/state.err")"
echo "PASS"
