# shellcheck shell=bash
# Shared harness of the Wayland end-to-end tests: a private weston (headless backend,
# pixman renderer, no X server) with its own HOME, XDG folders and weston.ini, and the
# test module (SX_E2E_WESTON_MODULE) that gives it a seat fed from a FIFO and reads its
# screen.  Source it, then call wl_start_compositor [scale].  Everything started is
# stopped on exit (lib.sh's clean-up).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
unset DISPLAY
readonly WL_MODULE=${SX_E2E_WESTON_MODULE:?the test module: SX_E2E_WESTON_MODULE=path/to/sxtest_weston.so}
readonly BTN_LEFT=272
WL_SCALE=1
# The frame the window system draws around its windows here (weston draws none), in
# logical pixels: left top right bottom, by look and by whether the window is resizable.
declare -A WL_FRAMES=([themed, resizable]="4 34 4 4" [themed, fixed]="1 31 1 1"
                      [classic, resizable]="4 22 4 4" [classic, fixed]="3 21 3 3")
wl_frame() { read -r FL FT FR FB <<<"${WL_FRAMES[$1, $2]}"; }
wl_frame themed resizable

# Starts weston on a socket in a runtime folder of this test's own; exports the
# environment a desktop session gives its programs.  $1: the output's scale.
wl_start_compositor() {
  WL_SCALE=$1
  export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/home/.config"
  export XDG_DATA_HOME="$WORK/home/.local/share" XDG_CACHE_HOME="$WORK/home/.cache"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # No panel, no input method (but WL_INPUT_METHOD's), no animations (a window fading in is a blend of it and
  # the background), a plain background, the US keyboard; key repeat slow enough that no
  # test's key press repeats.
  cat >"$WORK/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
background-image=$WORK/none.png
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=${WL_INPUT_METHOD:-}
[keyboard]
keymap_layout=us
repeat-delay=2000
repeat-rate=10
INI
  WL_FIFO="$WORK/input"
  rm -f "$WL_FIFO"
  mkfifo "$WL_FIFO"
  # With "noseat" as $2, weston runs as its headless backend is: no input device at all
  # (and no test module, so nothing can be listed or shot).
  local modules=(--modules="$WL_MODULE")
  [[ ${2:-} == noseat ]] && modules=()
  SX_WESTON_FIFO="$WL_FIFO" weston --backend=headless-backend.so --use-pixman --width=1280 --height=1024 \
    --scale="$WL_SCALE" --socket=sxtest --config="$WORK/weston.ini" "${modules[@]}" \
    >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  E2E_PIDS+=("$WESTON_PID")
  export WAYLAND_DISPLAY=sxtest
  for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/sxtest ]] && grep -q "launching.*weston-desktop-shell" "$WORK/weston.log" && break
    kill -0 "$WESTON_PID" 2>/dev/null || fail "weston did not start: $(tail -5 "$WORK/weston.log")"
    sleep 0.1
  done
  [[ -S $XDG_RUNTIME_DIR/sxtest ]] || fail "weston made no socket"
  exec 7<>"$WL_FIFO"   # kept open: each command a line, in order
  [[ ${2:-} == noseat ]] && return 0
  # The headless output's size is logical: the background covers 1280x1024 at any scale.
  wl_wait_view '-' 0 0 1280 1024 || true   # the background is up
}

# Ends weston (and with it whatever the tests left on it).
wl_stop_compositor() {
  exec 7>&-
  e2e_signal "$WESTON_PID"
  wait "$WESTON_PID" 2>/dev/null || true
}

wl_cmd() { echo "$*" >&7; }

# Asks the module for an answer file ($1: list|shot) and waits for it; prints its path.
wl_ask() {
  # A name of its own each time (callers run this in a subshell, so no counter lasts).
  local file; file=$(mktemp -u "$WORK/answer.XXXXXXXX.$1")
  wl_cmd "$1" "$file"
  for _ in $(seq 100); do
    [[ -e $file ]] && { echo "$file"; return 0; }
    sleep 0.05
  done
  fail "the compositor did not answer '$1'"
}

wl_list() { cat "$(wl_ask list)"; }
# The commits the surface of the window titled $1 has made so far.
wl_commits() { awk -v t="$1" '{ n = $1; sub(/^[^ ]+ /, "") } $0 == t { print n; exit }' "$(wl_ask commits)"; }
# The views that are tips or menus (no title), as "X Y W H BW BH -" lines.
wl_untitled() { wl_list | awk '$7 == "-" && !($1 == 0 && $2 == 0 && $3 == 1280 && $4 == 1024)'; }

# Sets VX VY VW VH (desktop, logical) and VBW VBH (its buffer, device pixels) to the
# mapped view titled $1, and CX CY CW CH to its client area inside the frame (wl_frame),
# waiting up to $2 tenths of a second; returns 1 when none shows.
wl_find() {
  local line
  for _ in $(seq "${2:-100}"); do
    line=$(wl_list | awk -v t="$1" '{ title = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", title) } title == t { print; exit }')
    if [[ -n $line ]]; then
      # shellcheck disable=SC2034  # VBW and VBH are for the scripts that source this file
      read -r VX VY VW VH VBW VBH _ <<<"$line"
      CX=$((VX + FL)) CY=$((VY + FT)) CW=$((VW - FL - FR)) CH=$((VH - FT - FB))
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to $3 tenths of a second (50) until Form1's client area is $1 x $2 (CW CH).
wl_await_size() {
  for _ in $(seq "${3:-50}"); do
    wl_find Form1 10
    [[ $CW == "$1" && $CH == "$2" ]] && return 0
    sleep 0.1
  done
  return 1
}
wl_wait_view() {   # title x y w h: until a view of that title has that place
  for _ in $(seq 50); do
    wl_list | grep -qE "^$2 $3 $4 $5 [0-9]+ [0-9]+ $1\$" && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program; waits until its window "Form1" shows and sets VX VY VW VH.
wl_start_app() {
  "$SXDEMO" >"$WORK/app.out" 2>"$WORK/app.err" &
  APP_PID=$!
  wl_find Form1 100 || { kill -0 "$APP_PID" 2>/dev/null || fail "program exited early: $(cat "$WORK/app.err")"
                         fail "window Form1 did not appear"; }
  sleep 0.3
}

dev() { echo $(($1 * WL_SCALE)); }

# The screen's picture of the rectangle x y w h (desktop, logical) as PNG file $5.
wl_shot_area() {
  convert "$(wl_ask shot)" -crop "$(dev "$3")x$(dev "$4")+$(dev "$1")+$(dev "$2")" +repage "$5"
}
# The client area of window $2 (Form1) as it shows; all of it, frame included.
wl_shot() { wl_find "${2:-Form1}" 10 || fail "${2:-Form1} is gone"; wl_shot_area "$CX" "$CY" "$CW" "$CH" "$1"; }
wl_shot_window() { wl_find "${2:-Form1}" 10 || fail "${2:-Form1} is gone"; wl_shot_area "$VX" "$VY" "$VW" "$VH" "$1"; }
# A picture once it has settled: two in a row alike (at most ~5 s).
wl_settled_shot() { e2e_settle "$1" wl_shot || true; }

# The pointer to (x, y) of the last found window's client area (logical; negative y is
# on its caption); a click there.
wl_move() { wl_cmd move $((CX + $1)) $((CY + $2)); sleep 0.05; }
wl_click() {
  wl_move "$1" "$2"
  wl_cmd button $BTN_LEFT 1; sleep 0.05
  wl_cmd button $BTN_LEFT 0; sleep 0.2
}
# The pointer off every window (the desktop's corner), so that nothing shows hover.
wl_away() { wl_cmd move 2 2; sleep 0.05; }

# evdev key codes of the keys the tests press.
declare -A WL_KEYS=([esc]=1 [1]=2 [2]=3 [backspace]=14 [tab]=15 [return]=28 [ctrl]=29 [shift]=42 [alt]=56
  [space]=57 [f2]=60 [f4]=62 [home]=102 [up]=103 [left]=105 [right]=106 [end]=107 [down]=108 [delete]=111
  [q]=16 [w]=17 [e]=18 [r]=19 [t]=20 [y]=21 [u]=22 [i]=23 [o]=24 [p]=25 [a]=30 [s]=31 [d]=32 [f]=33 [g]=34
  [h]=35 [j]=36 [k]=37 [l]=38 [z]=44 [x]=45 [c]=46 [v]=47 [b]=48 [n]=49 [m]=50 [0]=11 [3]=4 [4]=5 [5]=6
  [6]=7 [7]=8 [8]=9 [9]=10 [minus]=12)
# Presses keys one after another; "alt+f4" holds the first while pressing the second.
wl_keys() {
  local combo k
  for combo in "$@"; do
    local held=()
    IFS=+ read -ra parts <<<"$combo"
    for k in "${parts[@]}"; do
      [[ -n ${WL_KEYS[$k]:-} ]] || fail "no key code for '$k'"
      wl_cmd key "${WL_KEYS[$k]}" 1; held=("$k" "${held[@]}"); sleep 0.03
    done
    for k in "${held[@]}"; do wl_cmd key "${WL_KEYS[$k]}" 0; sleep 0.03; done
  done
  sleep 0.1
}
# Types lower-case letters, digits and '-'.
wl_type() {
  local i c
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    [[ $c == - ]] && c=minus
    wl_keys "$c"
  done
}

# Ends the program with Alt+F4 (the window system closes on it) and waits; sets APP_RC.
wl_close() { wl_keys alt+f4; e2e_wait_exit 50; }
