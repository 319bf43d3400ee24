#!/usr/bin/env bash
# The program on kwin's Wayland session, headless (kwin_wayland --virtual, no X server)
# with an output of scale 1.5: kwin decorates the window (xdg-decoration), so the
# program draws no caption or border of its own: its surface is the client area, under
# kwin's caption and within kwin's frame; kwin prefers 1.5 for it
# (wp_fractional_scale_v1), so the surface is 305x389 device pixels for 203x259 logical;
# a click on Button1 through kwin's fake input hides the bars.  (kwin's picture of a
# window is resampled, never the buffer's own pixels; that the buffer is drawn crisply
# for 1.5 is test_wayland_decorations' to show, on weston.)
# The private home and XDG folders come first, so that the session bus lives in them.
source "$(dirname "$0")/lib.sh"
e2e_session_bus -- "$@"
unset DISPLAY
KWIN_INPUT=${SX_E2E_KWIN_INPUT:?the test helper: SX_E2E_KWIN_INPUT=path/to/sxtest_kwin_input}
KWIN_SHOT=${SX_E2E_KWIN_SHOT:?the test helper: SX_E2E_KWIN_SHOT=path/to/sxtest_kwin_shot}
command -v kwin_wayland >/dev/null || fail "kwin_wayland is not installed (Debian: kwin-wayland)"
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
  "$WORK/kwin_wayland" --virtual --socket=sxkwin --width 1280 --height 1024 --scale 1.5 >"$WORK/kwin.log" 2>&1 &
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

"$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
# The window's picture (device pixels), and its place with kwin's decoration (logical).
shot() {   # file: sets FX FY FW FH
  local place
  place=$("$KWIN_SHOT" "$WORK/shot.ppm" 2>>"$WORK/shot.err") || return 1
  read -r FX FY FW FH <<<"$place"
  convert "$WORK/shot.ppm" "$1"
}
settled_shot() {
  shot "$1.prev.png" || return 1
  for _ in $(seq 25); do
    sleep 0.2
    shot "$1" || return 1
    [[ $(compare -metric AE "$1.prev.png" "$1" null: 2>&1 || true) == 0 ]] && return 0
    cp "$1" "$1.prev.png"
  done
  return 1
}
for _ in $(seq 50); do
  shot "$WORK/first.png" 2>/dev/null && [[ $(identify -format '%w' "$WORK/first.png") == 305 ]] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "program exited early: $(cat "$WORK/app.err")"
  sleep 0.2
done
# The pointer off the window, so that nothing shows hover.
echo "move 2 2" >&7
settled_shot "$WORK/start.png" || fail "the window's picture did not settle: $(cat "$WORK/shot.err")"
read -r w h < <(identify -format '%w %h\n' "$WORK/start.png")
[[ $w == 305 && $h == 389 ]] || fail "the window's surface is ${w}x$h device pixels, expected 305x389 (203x259 at 1.5)"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"
# The strip's grey at the surface's top: no caption of ours there.
[[ $(e2e_pixel "$WORK/start.png" 150 8) == "240,240,240" ]] ||
  fail "the surface's top is $(e2e_pixel "$WORK/start.png" 150 8), not the strip: a caption of ours?"
is_bar() { [[ $(e2e_pixel "$WORK/$1.png" 288 180) != "255,255,255" ]]; }
is_bar start || fail "no vertical scroll bar at start"

# Button1 at logical (47, 15) of the client area, which lies in kwin's frame with borders
# of one width at the sides and the bottom, the caption above.
read -r bx by < <(awk -v x="$FX" -v y="$FY" -v w="$FW" -v h="$FH" \
  'BEGIN { b = (w - 203) / 2; printf "%.2f %.2f\n", x + b + 47, y + h - 259 - b + 15 }')
(( ${FH%.*} > 259 )) || fail "kwin's frame is ${FW}x$FH: no caption above the client area"
echo "move $bx $by" >&7; sleep 0.1
echo "button 272 1" >&7; sleep 0.05
echo "button 272 0" >&7; sleep 0.2
echo "move 2 2" >&7
for _ in $(seq 25); do
  shot "$WORK/pressed.png"
  is_bar pressed || break
  sleep 0.2
done
is_bar pressed && fail "Button1 did not hide the bars on kwin"
# Alt+F4 to the window, which has kwin's keyboard focus: the program ends with code 0.
for k in "56 1" "62 1" "62 0" "56 0"; do echo "key $k" >&7; sleep 0.05; done
e2e_wait_exit 50
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
grep -q . "$WORK/input.err" && fail "fake input: $(cat "$WORK/input.err")"
echo "PASS"
