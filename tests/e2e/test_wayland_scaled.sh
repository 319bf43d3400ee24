#!/usr/bin/env bash
# The program on a Wayland output of scale 2: the window keeps its logical size, its
# buffer is twice as wide and high, and it is drawn for the device's pixels: each line
# of the scale-1 picture is two device pixels of the same colours, not a blur of them.
# Button1 at its logical place toggles the bars.
source "$(dirname "$0")/wl_lib.sh"
wl_start_compositor 2
wl_start_app
[[ $CW == 203 && $CH == 259 ]] || fail "client area is ${CW}x$CH logical, expected 203x259"
((VBW == 2 * VW && VBH == 2 * VH)) || fail "buffer is ${VBW}x$VBH for a window of ${VW}x$VH"
grep -q . "$WORK/app.err" && fail "stderr: $(cat "$WORK/app.err")"

wl_away
wl_settled_shot "$WORK/start.png"
read -r w h < <(identify -format '%w %h\n' "$WORK/start.png")
[[ $w == 406 && $h == 518 ]] || fail "the window shows ${w}x$h device pixels"
is_bar() { [[ $(e2e_pixel "$WORK/$1.png" 384 240) != "255,255,255" ]]; }
is_bar start || fail "no vertical scroll bar at start"
# The tree's edge and the bar's frame, lines of whole logical pixels: every 2x2 block of
# device pixels in them is of one colour, where scaling up a 1x picture would blend.
for crop in 8x200+0+80 40x200+364+100; do
  convert "$WORK/start.png" -crop "$crop" +repage -sample 50% -sample 200% "$WORK/blocks.png"
  blocks=$(compare -metric AE \( "$WORK/start.png" -crop "$crop" +repage \) "$WORK/blocks.png" null: 2>&1 || true)
  [[ $blocks == 0 ]] || fail "crop $crop is not drawn in whole logical pixels ($blocks device pixels differ)"
done
# Text is rendered at the device's size: its strokes are thinner than two device pixels
# somewhere, which a 1x picture scaled up never is.
convert "$WORK/start.png" -crop 120x18+40+70 +repage "$WORK/text.png"
convert "$WORK/text.png" -sample 50% -sample 200% "$WORK/text-blocks.png"
diff=$(compare -metric AE "$WORK/text.png" "$WORK/text-blocks.png" null: 2>&1 || true)
((diff > 50)) || fail "the text is drawn in whole logical pixels ($diff device pixels differ): scaled up, not crisp"

wl_click 47 15
wl_away
for _ in $(seq 25); do
  wl_shot "$WORK/pressed.png"
  is_bar pressed || break
  sleep 0.2
done
is_bar pressed && fail "Button1 did not hide the bars at scale 2"
wl_close
[[ $APP_RC == 0 ]] || fail "exit code $APP_RC after Alt+F4"
echo "PASS"
