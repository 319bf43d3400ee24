#!/usr/bin/env bash
# A second program built from the installed package alone: the build tree is installed
# into a fresh prefix, examples/notes is configured against that prefix with
# find_package(sx CONFIG) and built, its form checked against its classes (a copy with a
# misspelt property fails to build, saying where); under a window manager the replaced tool strip is
# still on top of the entry strip, typing a note and pressing Add shows it in the tree,
# and the button that replaces itself when clicked survives being clicked twice.
source "$(dirname "$0")/lib.sh"
build=$(cd "$(dirname "$SXDEMO")/.." && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[[ -f $build/CMakeCache.txt ]] || fail "no build directory above $SXDEMO"

# A home, desktop folders and window-manager settings of this test's own.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share \
  XDG_CACHE_HOME=$WORK/home/.cache XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$XDG_CONFIG_HOME/openbox" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp /etc/xdg/openbox/rc.xml "$XDG_CONFIG_HOME/openbox/rc.xml"

prefix=$WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" 2>&1 || fail "cmake --install failed: $(tail -5 "$WORK/install.log")"
# A sanitizer build installs instrumented libraries: the program links the runtime too.
flags=()
if grep -q '^SX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  flags=('-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined' '-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined')
fi
# Only the prefix: nothing of this source tree but the example's own folder is seen.
cmake -S "$source_dir/examples/notes" -B "$WORK/notes" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" "${flags[@]}" >"$WORK/configure.log" 2>&1 ||
  fail "the example does not configure against the prefix: $(tail -5 "$WORK/configure.log")"
cmake --build "$WORK/notes" >"$WORK/build.log" 2>&1 || fail "the example does not build: $(tail -15 "$WORK/build.log")"
if grep -q -- "$source_dir/\(platform\|classlib\|component_class\)" "$WORK/notes/build.ninja"; then
  fail "the example was built with something of the source tree instead of the prefix"
fi
grep -q "Checking form TMAINFORM against the classes of notes" "$WORK/build.log" ||
  fail "the build did not check the example's form: $(tail -5 "$WORK/build.log")"
NOTES=$WORK/notes/notes

# A misspelt property fails the build with one line naming the form's file and line, and
# fails the next build again rather than passing it for having been tried.
cp -r "$source_dir/examples/notes" "$WORK/misspelt"
sed -i "s/Caption = 'Add'/Captoin = 'Add'/" "$WORK/misspelt/MainForm.form"
cmake -S "$WORK/misspelt" -B "$WORK/misspelt-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" "${flags[@]}" >"$WORK/misspelt-configure.log" 2>&1 ||
  fail "the misspelt example does not configure: $(tail -5 "$WORK/misspelt-configure.log")"
want="sxres: $WORK/misspelt/MainForm.form:20: TButton has no published property Captoin"
for run in 1 2; do
  if cmake --build "$WORK/misspelt-build" >"$WORK/misspelt-$run.log" 2>&1; then
    fail "build $run of a form with a misspelt property passed"
  fi
  if [[ $(grep -c '^sxres: ' "$WORK/misspelt-$run.log") != 1 ]] || ! grep -qxF "$want" "$WORK/misspelt-$run.log"; then
    fail "build $run of the misspelt form did not say \"$want\": $(grep sxres "$WORK/misspelt-$run.log")"
  fi
done

e2e_start_display openbox
"$NOTES" >"$WORK/app.out" 2>"$WORK/app.err" &
APP_PID=$!
WIN=$(e2e_find_window '^Notes$' 300) || fail "the window Notes did not open: $(cat "$WORK/app.err")"
sleep 0.5
e2e_settled_shot "$WIN" "$WORK/start.png"
# The tool strip ($00CC6633) above the entry strip ($0033CC66), as the form places them.
[[ $(e2e_pixel "$WORK/start.png" 250 2) == "51,102,204" ]] ||
  fail "the replaced tool strip is not on top: $(e2e_pixel "$WORK/start.png" 250 2) at 250,2"
[[ $(e2e_pixel "$WORK/start.png" 250 40) == "102,204,51" ]] ||
  fail "the entry strip is not below the tool strip: $(e2e_pixel "$WORK/start.png" 250 40) at 250,40"

e2e_click "$WIN" 100 48
xdotool type --delay 30 "Milk"
e2e_click "$WIN" 34 16
e2e_settled_shot "$WIN" "$WORK/added.png"
read -r iw _ _ _ < <(e2e_ink_box "$WORK/added.png" "250x18+0+84")
((iw > 20)) || fail "pressing Add showed no second note in the tree (ink $iw wide)"

for press in 1 2; do
  e2e_click "$WIN" 182 16
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended on press $press of the self-renewing button: $(cat "$WORK/app.err")"
done
e2e_settled_shot "$WIN" "$WORK/renewed.png"
[[ $(e2e_pixel "$WORK/renewed.png" 250 2) == "51,102,204" ]] || fail "the tool strip moved after the renewals"
read -r bw _ _ _ < <(e2e_ink_box "$WORK/renewed.png" "96x21+134+6")
((bw > 30)) || fail "the renewed button shows no caption (ink $bw wide)"

wmctrl -c Notes
e2e_wait_exit 100
e2e_expect_clean_exit "the close box"
[[ -n ${SX_SCREENSHOT_DIR:-} ]] && cp "$WORK/renewed.png" "$SX_SCREENSHOT_DIR/example-notes.png"
echo "PASS"
