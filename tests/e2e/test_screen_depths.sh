#!/usr/bin/env bash
# The window looks the same on screens of depth 15, 16 and 30 as on a 24-bit one, within
# what the fewer (or more) bits a colour can hold; an 8-bit colour-mapped screen is
# refused in one line with a non-zero exit.
source "$(dirname "$0")/lib.sh"

# Peak difference of one colour channel allowed against the 24-bit picture: half a step
# of the screen's narrowest channel (colours go to the nearest step), and a little for
# the screenshot's own rounding.
declare -A tolerance=([15]=0.025 [16]=0.025 [30]=0.01)

shoot() {   # depth
  e2e_start_display openbox "$1"
  e2e_start_app
  e2e_settled_shot "$WIN" "$WORK/depth$1.png"
  [[ -z ${SX_SCREENSHOT_DIR:-} ]] || cp "$WORK/depth$1.png" "$SX_SCREENSHOT_DIR/depth$1.png"
  e2e_stop_display
}

shoot 24
[[ $(identify -format '%wx%h' "$WORK/depth24.png") == 203x259 ]] || fail "24-bit shot is not the client area"
for depth in 15 16 30; do
  shoot "$depth"
  size=$(identify -format '%wx%h' "$WORK/depth$depth.png")
  [[ $size == 203x259 ]] || fail "at depth $depth the window shows ${size}, not 203x259"
  # PAE prints the largest channel difference as a fraction of the full range.
  pae=$(compare -metric PAE "$WORK/depth24.png" "$WORK/depth$depth.png" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/' || true)
  note "depth $depth: peak channel difference $pae (allowed ${tolerance[$depth]})"
  awk -v p="$pae" -v t="${tolerance[$depth]}" 'BEGIN { exit !(p != "" && p + 0 <= t + 0) }' ||
    fail "at depth $depth the picture differs from the 24-bit one by $pae"
done

e2e_start_display none 8
status=0
timeout 30 "$SXDEMO" >"$WORK/app8.out" 2>"$WORK/app8.err" || status=$?
((status != 0 && status != 124)) || fail "on an 8-bit screen the exit code is $status"
[[ $(wc -l <"$WORK/app8.err") == 1 ]] || fail "on an 8-bit screen stderr is not one line: $(cat "$WORK/app8.err")"
grep -q "true-colour" "$WORK/app8.err" || fail "the 8-bit refusal does not say why: $(cat "$WORK/app8.err")"
note "8-bit: exit $status, $(cat "$WORK/app8.err")"
echo "PASS"
