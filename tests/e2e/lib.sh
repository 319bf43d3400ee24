# shellcheck shell=bash
# Shared harness of the end-to-end tests: a private Xvfb (optionally with a window
# manager), the real binary, xdotool input and screenshots.  Source it, then call
# e2e_start_display [wm].  Everything started here is stopped on exit.
set -euo pipefail

SXDEMO=${1:?usage: test.sh path/to/sxdemo work-dir}
WORK=${2:?usage: test.sh path/to/sxdemo work-dir}
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A home and XDG folders of the test's own, so that nothing of the person's desktop
# (their fonts, themes, window-manager configuration, session bus) reaches the program
# or the window manager; the system's desktop configuration (/etc/xdg: openbox's menu
# and the like) is left out too, and data (themes, fonts) comes from the system only.
# A script that re-executes itself (under a session bus of its own) keeps the folders
# made on its first pass, which that bus already uses.
if [[ ${SX_E2E_PRIVATE:-} != "$WORK" ]]; then
  rm -rf "$WORK"
  mkdir -p "$WORK"/home "$WORK"/xdg/{config,data,cache,runtime}
  chmod 0700 "$WORK/xdg/runtime"
  mkdir -p "$WORK/xdg/config/openbox"
  cp "$E2E_DIR/openbox-menu.xml" "$WORK/xdg/config/openbox/menu.xml"
  export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/xdg/config XDG_DATA_HOME=$WORK/xdg/data \
    XDG_CACHE_HOME=$WORK/xdg/cache XDG_RUNTIME_DIR=$WORK/xdg/runtime \
    XDG_CONFIG_DIRS=$WORK/xdg/config XDG_DATA_DIRS=/usr/local/share:/usr/share
  unset DBUS_SESSION_BUS_ADDRESS XAUTHORITY SX_THEME SX_SCALE SX_NO_SHM SX_ACCESSIBILITY \
    SX_EXIT_AFTER_FIRST_FRAME FONTCONFIG_FILE FONTCONFIG_PATH
  export SX_E2E_PRIVATE=$WORK
fi
E2E_PIDS=()
APP_PID=
# Under the sanitizers, leaks are errors; the list of known library leaks that were
# suppressed is not, so it stays off stderr, which the scripts check.
export LSAN_OPTIONS=${LSAN_OPTIONS:-print_suppressions=0}
# These tests are of the X11 presenter: a Wayland desktop around them must not take over.
unset WAYLAND_DISPLAY

# Sends signal $2 (TERM) to process $1 only while that is still a child of this script.
# A process that ended leaves its number free, and with pid_max at 32768 and parallel
# tests starting processes by the thousand, another test's process soon has it: the
# exit's second ending of an Xvfb or openbox stopped or killed earlier (e2e_stop_display,
# a failed display attempt, test_x_server_dies) would end that process instead.
e2e_signal() {
  local pid=${1:-} ppid
  [[ -n $pid ]] || return 0
  ppid=$(ps -o ppid= -p "$pid" 2>/dev/null) || return 0
  if ((ppid == $$)); then kill -"${2:-TERM}" "$pid" 2>/dev/null || true; fi
}

e2e_cleanup() {
  local pid
  e2e_signal "${APP_PID:-}"
  # A window manager stopped to play a slow one must go on to hear its end.
  for pid in "${E2E_PIDS[@]}"; do e2e_signal "$pid"; e2e_signal "$pid" CONT; done
  wait 2>/dev/null || true
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs this script again on a session bus of its own, on which only the named services
# (file names in /usr/share/dbus-1/services, without ".service") can be started: a
# service the desktop's packages add (a portal backend asked for by ibus, say) would
# otherwise start, outlive the test and hold its output open.  Call it before anything
# is started: e2e_session_bus [service...] -- "$@"
e2e_session_bus() {
  [[ -n ${SX_E2E_SESSION_BUS:-} ]] && return 0
  local services=$WORK/xdg/bus-services
  mkdir -p "$services"
  while (($#)) && [[ $1 != -- ]]; do
    [[ -f /usr/share/dbus-1/services/$1.service ]] || fail "no D-Bus service $1 on this machine"
    ln -sf "/usr/share/dbus-1/services/$1.service" "$services/"
    shift
  done
  (($#)) && shift
  cat >"$WORK/xdg/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  SX_E2E_SESSION_BUS=1 exec dbus-run-session --config-file="$WORK/xdg/session-bus.conf" -- bash "$0" "$@"
}
note() { echo "-- $*"; }

# Starts a private Xvfb (it picks a free display number itself); exports DISPLAY.
# With "openbox", a window manager runs on it too; $2 is the screen's depth (24).  With
# many servers starting and stopping at once, a fresh one now and then cannot be
# reached; it is then started anew.
e2e_start_display() {
  local wm=${1:-none} depth=${2:-24} attempt
  for attempt in 1 2 3; do
    e2e_try_display "$wm" "$depth" && return 0
    note "display attempt $attempt: $E2E_DISPLAY_ERROR"
    e2e_signal "${WM_PID:-}"
    e2e_signal "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
  done
  fail "$E2E_DISPLAY_ERROR"
}

e2e_try_display() {
  local wm=$1 depth=$2 n=""
  WM_PID=
  unset DISPLAY
  rm -f "$WORK/display"
  # -noreset: a server that starts over whenever its last client leaves turns away
  # whoever connects meanwhile, and between the clients of a script (xprop, the probe
  # below, xdotool, the program) that happens.
  Xvfb -displayfd 3 -screen 0 1280x1024x"$depth" -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  E2E_PIDS+=("$XVFB_PID")
  for _ in $(seq 100); do
    # Only a whole line counts: "1" read while Xvfb is still writing "12" names another display.
    if read -r n <"$WORK/display" 2>/dev/null; then break; fi
    n=""
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
  done
  [[ -n $n ]] || fail "Xvfb did not report its display"
  export DISPLAY=":$n"
  xprop -root >/dev/null 2>&1 || { E2E_DISPLAY_ERROR="display $DISPLAY cannot be reached"; return 1; }
  [[ $wm == openbox ]] || return 0
  openbox --sm-disable --config-file "$E2E_DIR/openbox-rc.xml" >"$WORK/wm.log" 2>&1 &
  WM_PID=$!
  E2E_PIDS+=("$WM_PID")
  local named=
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { named=1; break; }
    kill -0 "$WM_PID" 2>/dev/null || { E2E_DISPLAY_ERROR="openbox did not start: $(cat "$WORK/wm.log")"; return 1; }
    sleep 0.1
  done
  [[ -n $named ]] || { E2E_DISPLAY_ERROR="openbox did not take over the display"; return 1; }
  # A theme it cannot load is replaced by its default without a word to the caller, and
  # the frames the tests measure would then come from whatever the machine has.
  ! grep -q "Unable to load the theme" "$WORK/wm.log" ||
    fail "openbox could not load the theme named in $E2E_DIR/openbox-rc.xml: $(cat "$WORK/wm.log")"
  # openbox names itself early in its start-up, and a window that asks to be mapped
  # before the start-up is over may never show: a probe window must come up framed
  # before the program may start.  A probe lost that way is followed by another.
  local probe framed=
  for _ in $(seq 20); do
    xev -name sxprobe -geometry 10x10+0+0 >/dev/null 2>&1 &
    probe=$!
    for _ in $(seq 10); do
      kill -0 "$WM_PID" 2>/dev/null || { E2E_DISPLAY_ERROR="openbox ended: $(cat "$WORK/wm.log")"; return 1; }
      xprop -name sxprobe _NET_FRAME_EXTENTS 2>/dev/null | grep -q "= " && { framed=1; break; }
      sleep 0.1
    done
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    for _ in $(seq 50); do
      [[ -z $(xdotool search --name '^sxprobe$' 2>/dev/null || true) ]] && break
      sleep 0.1
    done
    [[ -n $framed ]] && return 0
  done
  E2E_DISPLAY_ERROR="openbox framed no window within 20 s"
  return 1
}

# Ends the program, the window manager and the Xvfb that e2e_start_display started.
e2e_stop_display() {
  local pid
  for pid in ${APP_PID:-} ${WM_PID:-} ${XVFB_PID:-}; do
    e2e_signal "$pid"
    wait "$pid" 2>/dev/null || true
  done
  APP_PID='' WM_PID='' XVFB_PID=''
}

# Starts the program; waits until its window "Form1" is mapped, framed when a window
# manager runs, and painted (its picture settled), and sets WIN to its id.
e2e_start_app() {
  "$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
  APP_PID=$!
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1 || true)
    [[ -n $id ]] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "program exited early: $(cat "$WORK/app.err")"
    sleep 0.1
  done
  [[ -n $id ]] || fail "window Form1 did not appear"
  if [[ -n ${WM_PID:-} ]]; then
    for _ in $(seq 100); do
      [[ $(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]] && break
      sleep 0.1
    done
  fi
  e2e_settled_shot "$id" "$WORK/started.png"
  # shellcheck disable=SC2034  # WIN is for the scripts that source this file
  WIN=$id
}

# e2e_start_app, then waits until Form1 has the keyboard focus.
e2e_start_focused_app() {
  e2e_start_app
  e2e_wait_focus "$WIN" || fail "Form1 did not get the keyboard focus"
}

# Waits for the program to end (at most $1 tenths of a second); sets APP_RC.
# shellcheck disable=SC2034  # APP_RC is for the scripts that source this file
e2e_wait_exit() {
  APP_RC=
  for _ in $(seq "${1:-50}"); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      APP_RC=0
      wait "$APP_PID" || APP_RC=$?
      APP_PID=
      return 0
    fi
    sleep 0.1
  done
  fail "program did not end"
}

# Closes the program with Alt+F4 on window $1 and waits for it to end (at most $2 tenths
# of a second); sets APP_RC.  While the window has the focus xdotool presses the keys
# through the server's test extension, but sends the releases to the window, which is
# gone by then: they fail, and Alt and F4 would stay down on this display, repeat into
# the next window that takes the focus and close it (and turn clicks into Alt+clicks).
# So they are released here as the keyboard's own.
e2e_close_alt_f4() {
  xdotool key --window "$1" alt+F4 2>/dev/null || true
  e2e_wait_exit "${2:-50}"
  xdotool keyup F4 alt 2>/dev/null || true
}

# After e2e_wait_exit: fails unless the program ended with 0 and wrote nothing on
# stderr.  $1: what ended it ("Alt+F4"); $2, when given, names the case at the head of
# the failure.
e2e_expect_clean_exit() {
  local what=${2:+$2: }
  [[ $APP_RC == 0 ]] || fail "${what}exit code $APP_RC after $1: $(cat "$WORK/app.err")"
  [[ ! -s $WORK/app.err ]] || fail "${what}unexpected output on stderr: $(cat "$WORK/app.err")"
}

# Closes the program with Alt+F4 on window $1 (waiting at most $2 tenths of a second)
# and fails unless it ended cleanly (e2e_expect_clean_exit); $3 names the case.
e2e_close_cleanly() {
  e2e_close_alt_f4 "$1" "${2:-50}"
  e2e_expect_clean_exit Alt+F4 "${3:-}"
}

e2e_geometry() {   # window id -> "X Y W H" (client area, root coordinates)
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                           /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# Waits up to $4 tenths of a second (50) until window $1's client area is $2 x $3; sets
# SIZE to the last "WxH" seen.  Fails (returns 1) when the size does not come.
# shellcheck disable=SC2034  # SIZE is for the scripts that source this file
e2e_wait_size() {
  local w h
  for _ in $(seq "${4:-50}"); do
    read -r _ _ w h < <(e2e_geometry "$1")
    SIZE=${w}x$h
    [[ $w == "$2" && $h == "$3" ]] && return 0
    sleep 0.1
  done
  return 1
}

# Window $1 with the desktop's frame: "X Y W H" of the outer window in root coordinates;
# fails (returns 1) while the window manager has not framed it.
e2e_outer_geometry() {
  local x y w h l r t b extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) || return 1
  [[ $extents == *=* ]] || return 1
  IFS=', ' read -r l r t b <<<"${extents#*= }"
  read -r x y w h < <(e2e_geometry "$1")
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Waits up to ~10 s until window $1, its frame included, is centred on the 1280x1024
# screen as a first showing puts it: Left = (1280 - outer width) div 2, Top likewise,
# each to within $2 pixels (0 when not given).  A slow window manager may tell the frame
# late, and the window is centred again then.  Sets OUTER to the last "X Y W H" seen.
e2e_wait_centred() {
  local slack=${2:-0} seen ox oy ow oh
  OUTER="(not framed)"
  for _ in $(seq 100); do
    if seen=$(e2e_outer_geometry "$1"); then
      OUTER=$seen
      read -r ox oy ow oh <<<"$OUTER"
      local dx=$((ox - (1280 - ow) / 2)) dy=$((oy - (1024 - oh) / 2))
      ((dx >= -slack && dx <= slack && dy >= -slack && dy <= slack)) && return 0
    fi
    sleep 0.1
  done
  return 1
}

e2e_shot() {   # window id, file
  import -window "$1" "$2" 2>/dev/null || xwd -id "$1" -silent | convert xwd:- "$2"
}

e2e_pixel() {   # file x y -> "r,g,b"
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

e2e_click() {   # window id, x, y (client coordinates)
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.2
}

# Prints the id of the first visible window whose title matches the pattern, waiting up
# to $2 tenths of a second; fails (returns 1) when none shows.
e2e_find_window() {
  local id
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Window $1 -> how many other visible windows the program has (its tips, its menus).
e2e_other_windows() {
  local n=0 id
  for id in $(xdotool search --onlyvisible --classname '^sxdemo$' 2>/dev/null || true); do
    [[ $id == "$1" ]] || n=$((n + 1))
  done
  echo "$n"
}

# Rests the pointer on window $1's panel (150,15), over neither the tree nor a button,
# so that nothing in a picture shows the hover look.
e2e_away() { xdotool mousemove --window "$1" 150 15; }

# Key presses (xdotool key's words) E2E_KEY_DELAY ms apart (30), then E2E_KEY_SETTLE
# seconds (0.1) for the program to paint; a script that wants a slower hand sets both.
e2e_keys() {
  xdotool key --delay "${E2E_KEY_DELAY:-30}" "$@"
  sleep "${E2E_KEY_SETTLE:-0.1}"
}

# Waits up to $2 tenths of a second until window $1 has the keyboard focus.
e2e_wait_focus() {
  for _ in $(seq "${2:-50}"); do
    [[ $(xdotool getwindowfocus 2>/dev/null || true) == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}

# file, fx condition on r,g,b in 0..1 [, crop WxH+X+Y] -> number of pixels that meet it
e2e_count() {
  local crop=${3:-}
  convert "$1" ${crop:+-crop "$crop" +repage} -fx "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# file, #RRGGBB [, crop WxH+X+Y] -> number of pixels of just that colour
e2e_count_colour() {
  local c=${2#\#}
  e2e_count "$1" "abs(r*255-$((16#${c:0:2})))<0.5&&abs(g*255-$((16#${c:2:2})))<0.5&&abs(b*255-$((16#${c:4:2})))<0.5" "${3:-}"
}

# fileA cropA fileB cropB (crops "WxH+X+Y" of one size) -> number of pixels that differ
e2e_crop_diff() {
  convert \( "$1" -crop "$2" +repage \) \( "$3" -crop "$4" +repage \) \
    -metric AE -compare -format '%[distortion]' info: 2>/dev/null
}

# file, crop WxH+X+Y -> "W H X Y": the box around what differs from the crop's corner
# colour, in the file's coordinates; "0 0 0 0" when the crop is all one colour.
e2e_ink_box() {
  local w h x y ox oy rest
  read -r w h x y < <(convert "$1" -crop "$2" +repage -trim -format '%w %h %X %Y\n' info: 2>/dev/null) || true
  rest=${2#*+}; ox=${rest%%+*}; oy=${rest#*+}
  if [[ -z ${w:-} || ${x:-} == -* ]]; then echo "0 0 0 0"; return; fi
  echo "$w $h $((ox + ${x#+})) $((oy + ${y#+}))"
}

# Takes a picture into FILE with `CAPTURE... FILE` until two in a row are alike (at most
# ~5 s), so that a loaded machine gives the same result as an idle one; returns 1 when
# the picture never settles, fails when a picture cannot be taken.
e2e_settle() {   # file capture-command...
  local file=$1 prev="$1.prev.png"
  shift
  "$@" "$prev" || fail "no picture from: $*"
  for _ in $(seq 25); do
    sleep 0.2
    "$@" "$file" || fail "no picture from: $*"
    [[ $(compare -metric AE "$prev" "$file" null: 2>&1 || true) == 0 ]] && { rm -f "$prev"; return 0; }
    cp "$file" "$prev"
  done
  rm -f "$prev"
  return 1
}
# A screenshot once the picture has settled (or the last one, if it never does).
e2e_settled_shot() { e2e_settle "$2" e2e_shot "$1" || true; }   # window id, file
