# shellcheck shell=bash
# Shared harness of the kwin end-to-end tests: kwin's own Wayland session, headless
# (kwin_wayland --virtual, no X server), on a session bus of the test's own, with fake
# input through SX_E2E_KWIN_INPUT and a window's pixels through SX_E2E_KWIN_SHOT.
# Source it with the script's arguments, then call kwin_start SCALE; `input LINE` feeds
# the fake input, `shot FILE` and `settled_shot FILE` take the active window's picture
# (device pixels) and set its place with kwin's decoration, FX FY FW FH (logical).
# The private home and XDG folders come first, so that the session bus lives in them.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_session_bus -- "$@"
unset DISPLAY
KWIN_INPUT=${SX_E2E_KWIN_INPUT:?the test helper: SX_E2E_KWIN_INPUT=path/to/sxtest_kwin_input}
KWIN_SHOT=${SX_E2E_KWIN_SHOT:?the test helper: SX_E2E_KWIN_SHOT=path/to/sxtest_kwin_shot}
command -v kwin_wayland >/dev/null || fail "kwin_wayland is not installed (Debian: kwin-wayland)"
# shellcheck disable=SC2034  # for the scripts that source this file
readonly BTN_LEFT=272 BTN_MIDDLE=274

# Starts kwin with one 1280x1024 output of scale $1 on the socket "sxkwin", the rest of
# the arguments kwin's own; exports WAYLAND_DISPLAY and opens the fake input on
# descriptor 7.
kwin_start() {
  local scale=$1
  shift
  # Debian's kwin_wayland carries a file capability (cap_sys_resource, for its real-time
  # thread), which a container without it may not execute; a copy without it is the same
  # program.
  cp "$(command -v kwin_wayland)" "$WORK/kwin_wayland"
  mkdir -p "$XDG_CONFIG_HOME"
  # No animations: a window fading in is a blend of it and the desktop.
  cat >"$XDG_CONFIG_HOME/kwinrc" <<INI
[Compositing]
AnimationSpeed=0
[Plugins]
blurEnabled=false
slidingpopupsEnabled=false
fadeEnabled=false
scaleEnabled=false
[Windows]
Placement=Centered
INI
  QT_QPA_PLATFORM=offscreen KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$WORK/kwin_wayland" --virtual --socket=sxkwin --width 1280 --height 1024 --scale "$scale" "$@" >"$WORK/kwin.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/sxkwin ]] && break
    sleep 0.1
  done
  [[ -S $XDG_RUNTIME_DIR/sxkwin ]] || fail "kwin made no socket: $(tail -5 "$WORK/kwin.log")"
  export WAYLAND_DISPLAY=sxkwin
  mkfifo "$WORK/input"
  "$KWIN_INPUT" <"$WORK/input" 2>"$WORK/input.err" &
  E2E_PIDS+=($!)
  exec 7>"$WORK/input"
}

input() { echo "$*" >&7; }

# A key pressed and released by its evdev code, with modifiers' codes held around it.
kwin_key() {   # code [modifier codes...]
  local key=$1 m
  shift
  for m in "$@"; do input "key $m 1"; sleep 0.03; done
  input "key $key 1"; sleep 0.03
  input "key $key 0"; sleep 0.03
  for m in "$@"; do input "key $m 0"; sleep 0.03; done
}

shot() {   # file: sets FX FY FW FH
  local place
  place=$("$KWIN_SHOT" "$WORK/shot.ppm" 2>>"$WORK/shot.err") || return 1
  read -r FX FY FW FH <<<"$place"
  convert "$WORK/shot.ppm" "$1"
}

settled_shot() { e2e_settle "$1" shot; }   # file

# Alt+F4 to the window, which has kwin's keyboard focus: the program must end with code
# 0, and kwin's fake input must have taken every event.
kwin_close() {
  kwin_key 62 56
  e2e_wait_exit 50
  [[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
  ! grep -q . "$WORK/input.err" || fail "fake input: $(cat "$WORK/input.err")"
}

# Waits until the program's window is shown with a surface $1 device pixels wide.
kwin_wait_window() {   # width
  for _ in $(seq 50); do
    shot "$WORK/first.png" 2>/dev/null && [[ $(identify -format '%w' "$WORK/first.png") == "$1" ]] && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "program exited early: $(cat "$WORK/app.err")"
    sleep 0.2
  done
  fail "no window $1 pixels wide came up: $(cat "$WORK/shot.err")"
}

# Sets BX BY: the desktop's point (logical) of the client area's point ($1, $2), the
# client area $3 wide and $4 high in kwin's frame (borders of one width at the sides and
# the bottom, the caption above), from the last shot's place.
kwin_client_point() {   # x y client-width client-height
  # shellcheck disable=SC2034  # BX and BY are for the scripts that source this file
  read -r BX BY < <(awk -v x="$FX" -v y="$FY" -v w="$FW" -v h="$FH" -v cx="$1" -v cy="$2" -v cw="$3" -v ch="$4" \
    'BEGIN { b = (w - cw) / 2; printf "%.2f %.2f\n", x + b + cx, y + h - ch - b + cy }')
}
