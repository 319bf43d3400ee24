#!/usr/bin/env bash
# The primary selection shared with other clients on kwin's Wayland session, which
# offers zwp_primary_selection_device_manager_v1: the label selected in its editor is
# what `wl-paste --primary` reads, `wl-copy --primary` text is pasted by a middle click
# where it is pressed, and text selected again is ours again, a middle click pasting it
# from the program's own memory.
source "$(dirname "$0")/kwin_lib.sh"
source "$(dirname "$0")/rows.sh"
command -v wl-paste >/dev/null || fail "wl-clipboard is missing: scripts/install-deps.sh test installs it"
readonly KEY_A=30 KEY_C=46 KEY_F2=60 KEY_END=107 KEY_DOWN=108 KEY_ESC=1 KEY_CTRL=29
kwin_start 1

held() {   # --primary or nothing -> the selection's text as another client reads it
  timeout 5 wl-paste "$@" --no-newline 2>>"$WORK/paste.err" || true
}
expect_held() {   # --primary|--clipboard, text, what was done
  local got='' args=()
  [[ $1 == --primary ]] && args=(--primary)
  for _ in $(seq 30); do
    got=$(held "${args[@]}")
    [[ $got == "$2" ]] && return 0
    sleep 0.1
  done
  fail "$3: the ${1#--} selection holds \"${got:0:80}\", expected \"$2\" ($(tail -2 "$WORK/paste.err"))"
}

"$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
kwin_wait_window 203
settled_shot "$WORK/start.png" || fail "the window's picture did not settle"

# Row 1 holds 00001-00001; F2 opens its editor with the whole label selected.
kwin_key $KEY_DOWN
kwin_key $KEY_F2
expect_held --primary "00001-00001" "the label selected in its editor"

# The middle button pastes another client's primary selection where it is pressed: past
# the text's end.
kwin_key $KEY_END
wl-copy --primary --foreground "+mid" 2>"$WORK/copy.err" &
E2E_PIDS+=($!)
expect_held --primary "+mid" "wl-copy taking the primary selection"
kwin_client_point 148 "$(row_y 1)" 203 259
input "move $BX $BY"; sleep 0.1
input "button $BTN_MIDDLE 1"; sleep 0.05
input "button $BTN_MIDDLE 0"; sleep 0.3
kwin_key $KEY_A $KEY_CTRL
kwin_key $KEY_C $KEY_CTRL
expect_held --clipboard "00001-00001+mid" "a middle click"
# Selected again, the text is the program's primary selection again.
expect_held --primary "00001-00001+mid" "Ctrl+A after the paste"
# A middle click now pastes it from the program itself.
kwin_key $KEY_END
input "button $BTN_MIDDLE 1"; sleep 0.05
input "button $BTN_MIDDLE 0"; sleep 0.3
kwin_key $KEY_A $KEY_CTRL
kwin_key $KEY_C $KEY_CTRL
expect_held --clipboard "00001-00001+mid00001-00001+mid" "a middle click on the program's own selection"
kwin_key $KEY_ESC

[[ ! -s $WORK/app.err ]] || fail "unexpected output on stderr: $(cat "$WORK/app.err")"
kwin_close
echo "PASS"
