#!/usr/bin/env bash
# Minimised and maximised as the window manager has the window: IsIconic and IsZoomed
# follow what the desktop does to it (xdotool, wmctrl), and ShowWindow's SW_MINIMIZE,
# SW_MAXIMIZE and SW_RESTORE are carried out by the window manager.
source "$(dirname "$0")/lib.sh"
HELPER=${SX_E2E_WINDOW_STATE:?SX_E2E_WINDOW_STATE names the helper program}

# A desktop of this test's own: nothing of the person's settings reaches openbox.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
  XDG_CACHE_HOME="$WORK/home/.cache" XDG_STATE_HOME="$WORK/home/.local/state" XDG_CONFIG_DIRS="$WORK/xdg"
mkdir -p "$XDG_CONFIG_HOME/openbox" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_DIRS"
cat >"$XDG_CONFIG_HOME/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
</openbox_config>
XML

e2e_start_display openbox
"$HELPER" >"$WORK/state.out" 2>"$WORK/state.err" &
APP_PID=$!
win=$(e2e_find_window '^WindowState$') || fail "the window did not appear: $(cat "$WORK/state.err")"

# The last state the program told equals $1 within ~5 s.
wait_state() {
  for _ in $(seq 50); do
    [[ $(tail -n 1 "$WORK/state.out") == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2: the program says $(tail -n 1 "$WORK/state.out"), expected $1"
}
net_state() { xprop -id "$win" _NET_WM_STATE 2>/dev/null || true; }
wait_net() {   # grep pattern, whether it must be there (1) or not (0), what was done
  for _ in $(seq 50); do
    if net_state | grep -q "$1"; then (($2)) && return 0; else (($2)) || return 0; fi
    sleep 0.1
  done
  fail "$3: _NET_WM_STATE is $(net_state)"
}
client_width() { e2e_geometry "$win" | cut -d' ' -f3; }
# The screen's width less the frame's sides now (a maximised window may lose its border).
full_width() {
  local left right
  IFS=', ' read -r left right _ _ < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')
  echo $((1280 - left - right))
}

wait_width() {   # "full" or a width, what was done
  local want
  for _ in $(seq 50); do
    want=$1; [[ $want == full ]] && want=$(full_width)
    [[ $(client_width) == "$want" ]] && return 0
    sleep 0.1
  done
  fail "$2: the client is $(client_width) wide, expected $want"
}

wait_state normal "shown"
normal_width=$(client_width)

# What the desktop does.
wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
wait_state maximized "wmctrl maximised it"
wait_width full "maximised by wmctrl"
wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
wait_state normal "wmctrl restored it"
wait_width "$normal_width" "wmctrl restored it"
xdotool windowminimize "$win"
wait_state minimized "xdotool minimised it"
xprop -id "$win" WM_STATE | grep -q "window state: Iconic" || fail "minimised, WM_STATE is $(xprop -id "$win" WM_STATE)"
xdotool windowactivate "$win" 2>/dev/null || true
wait_state normal "activated again"

# What the program asks for.
xdotool key --window "$win" x
wait_net MAXIMIZED_VERT.*MAXIMIZED_HORZ\\\|MAXIMIZED_HORZ.*MAXIMIZED_VERT 1 "SW_MAXIMIZE"
wait_state maximized "SW_MAXIMIZE"
wait_width full "SW_MAXIMIZE"
xdotool key --window "$win" n
wait_net MAXIMIZED 0 "SW_RESTORE"
wait_state normal "SW_RESTORE"
wait_width "$normal_width" "SW_RESTORE"
# Minimised from maximised, it comes back maximised.
xdotool key --window "$win" x
wait_state maximized "SW_MAXIMIZE again"
xdotool key --window "$win" m
wait_state minimized "SW_MINIMIZE"
xprop -id "$win" WM_STATE | grep -q "window state: Iconic" || fail "SW_MINIMIZE: WM_STATE is $(xprop -id "$win" WM_STATE)"
xdotool windowactivate "$win" 2>/dev/null || true
wait_state maximized "activated after SW_MINIMIZE"
wait_width full "activated after SW_MINIMIZE"

wmctrl -i -c "$win"
e2e_wait_exit
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after the close request"
[[ ! -s $WORK/state.err ]] || fail "the program wrote to stderr: $(cat "$WORK/state.err")"
echo "PASS"
