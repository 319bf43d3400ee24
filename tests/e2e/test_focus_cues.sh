#!/usr/bin/env bash
# Focus cues wait for the keyboard: after a mouse press Button1 has the focus but shows
# no dotted rectangle; once Tab has been used in the window it shows one, also after
# later mouse presses. In both looks.
source "$(dirname "$0")/lib.sh"

# Button1 spans 10,3 - 85,28; the rectangle runs 3 (themed) or 4 (classic) pixels inside.
dotted() {   # file -> dark pixels on the rows where the rectangle can run
  e2e_count "$1" 'r<0.5&&g<0.5&&b<0.5' "60x4+16+5"
}
shot() { xdotool mousemove --window "$win" 150 15; e2e_settled_shot "$win" "$WORK/$look-$1.png"; }
wait_dotted() {   # name, "none" or "some": waits (up to 5 s) for the picture to show it
  local n
  for _ in $(seq 25); do
    shot "$1"
    n=$(dotted "$WORK/$look-$1.png")
    [[ $2 == none && $n == 0 ]] && return 0
    [[ $2 == some && $n -gt 20 ]] && return 0
    sleep 0.2
  done
  fail "$look, $1: expected $2 focus rectangle on Button1, found $n dotted pixels"
}

for look in themed classic; do
  if [[ $look == classic ]]; then export SX_THEME=classic; else unset SX_THEME; fi
  # A display of its own each, so that the second run starts as fresh as the first.
  e2e_start_display openbox
  e2e_start_app
  win=$WIN
  e2e_wait_focus "$win" || fail "$look: Form1 did not get the keyboard focus"
  e2e_click "$win" 47 15
  wait_dotted pressed none
  xdotool key --delay 50 Tab Tab
  wait_dotted tab some
  e2e_click "$win" 47 15
  e2e_click "$win" 47 15
  wait_dotted pressed-again some
  e2e_close_alt_f4 "$win"
  [[ $APP_RC == 0 ]] || fail "$look: exit code $APP_RC after Alt+F4"
  note "$look: no rectangle after the mouse, one after Tab"
done
echo "PASS"
