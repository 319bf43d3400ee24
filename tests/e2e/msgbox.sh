# shellcheck shell=bash
# The stop box that the helper sxe2e_msgbox shows, as the scripts check it on X11 and on
# Wayland alike.  Source it after lib.sh (or wl_lib.sh).

# file width height: the picture of the box's client area shows the red stop icon at
# the left, a line of text beside it, and a 75x23 OK button alone in the bottom strip.
# Sets OK to the button's "W H X Y".
msgbox_expect_face() {
  local red tw th bw bh bx by
  red=$(e2e_count "$1" 'r>0.75&&g<0.3&&b<0.3' "60x$(($3 / 2))+0+0")
  ((red > 300)) || fail "no red stop icon at the left of the box ($red strongly red pixels)"
  # The text sits right of the icon, in the window colour's content area.
  read -r tw th _ _ < <(e2e_ink_box "$1" "$(($2 - 60))x$(($3 / 2))+60+0")
  ((tw > 80 && th > 6 && th < 20)) || fail "no line of text beside the icon (ink ${tw}x$th)"
  read -r bw bh bx by < <(e2e_ink_box "$1" "${2}x36+0+$(($3 - 36))")
  [[ $bw == 75 && $bh == 23 ]] || fail "no 75x23 OK button in the bottom strip (found ${bw}x$bh at $bx,$by)"
  # shellcheck disable=SC2034  # OK is for the scripts that source this file
  OK="$bw $bh $bx $by"
}

# round, what closed it: the box (APP_PID) ends within 3 s answering IDOK (1), with
# nothing on its stderr ($WORK/round.err).
msgbox_expect_ok() {
  e2e_wait_exit 30
  [[ $APP_RC == 1 ]] || fail "$1: $2 ended the box with exit code $APP_RC, expected IDOK (1): $(cat "$WORK/$1.err")"
  [[ ! -s $WORK/$1.err ]] || fail "$1: unexpected output on stderr: $(cat "$WORK/$1.err")"
}
