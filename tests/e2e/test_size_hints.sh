#!/usr/bin/env bash
# The window offers the window manager the platform's minimum track size (136 x 39 with
# the frame), so dragging its corner far up and left stops there; and a tree squeezed
# below what its vertical bar's arrows need shows two shrunk arrows whose glyphs stay
# inside their own arrow and apart, in both looks.
source "$(dirname "$0")/lib.sh"

# Rows (from the bar's top) of picture $1's column x=$2..$2+16, y=$3..$3+$4-1 that hold
# colour $5.
glyph_rows() {
  convert "$1" -crop "17x$4+$2+$3" +repage -fill white +opaque "$5" -fill black -opaque "$5" \
    -colorspace gray -scale "1x$4!" -depth 8 txt:- | awk -F'[(,)]' 'NR > 1 && $3 + 0 < 255 { print NR - 2 }'
}
for look in themed classic; do
  if [[ $look == classic ]]; then export SX_THEME=classic glyph='#000000'; else unset SX_THEME; glyph='#606060'; fi
  e2e_start_display openbox
  e2e_start_app
  win=$WIN
  for _ in $(seq 100); do xprop -id "$win" _NET_FRAME_EXTENTS | grep -q '=' && break; sleep 0.1; done
  IFS=', ' read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')
  min_w=$((136 - l - r)) min_h=$((39 - t - b))
  hints=$(xprop -id "$win" WM_NORMAL_HINTS)
  grep -q "minimum size: $min_w by $min_h\$" <<<"$hints" ||
    fail "$look: the window does not offer a minimum of ${min_w}x$min_h (frame $l,$r,$t,$b): $hints"

  # The person drags the bottom-right corner of the frame far up and left.  openbox
  # takes the first motion past its threshold as the start of the drag and resizes on
  # the motions after it, so the pointer goes on wiggling at the far end until the
  # window has shrunk there: a loaded machine may take a while.
  read -r x y w h < <(e2e_geometry "$win")
  xdotool mousemove $((x + w - 3)) $((y + h + b / 2 + 1)) mousedown 1 mousemove $((x + 60)) $((y + 40))
  for i in $(seq 100); do
    xdotool mousemove $((x + 5 - i % 2)) $((y + 2))
    read -r _ _ w h < <(e2e_geometry "$win")
    ((w == min_w && h == min_h)) && break
    sleep 0.1
  done
  e2e_wait_size "$win" $min_w $min_h || fail "$look: dragged small, the client area is $(e2e_geometry "$win" | cut -d' ' -f3,4), expected ${min_w} ${min_h}"
  xdotool mouseup 1
  e2e_wait_size "$win" $min_w $min_h || fail "$look: letting go of the corner, the client area became $(e2e_geometry "$win" | cut -d' ' -f3,4)"

  # Client heights that leave the vertical bar 11, 7 and 5 pixels: tree from 32, its
  # edge 2, the horizontal bar 17.
  for ch in 64 60 58; do
    xdotool windowsize "$win" 160 $ch
    e2e_wait_size "$win" 160 $ch || fail "$look: the window did not take 160x$ch"
    xdotool mousemove --window "$win" 120 15
    e2e_settled_shot "$win" "$WORK/$look-$ch.png"
    len=$((ch - 34 - 2 - 17)) arrow=$(((ch - 34 - 2 - 17) / 2))
    mapfile -t rows < <(glyph_rows "$WORK/$look-$ch.png" $((160 - 2 - 17)) 34 "$len" "$glyph")
    top=() bottom=()
    for row in "${rows[@]}"; do
      if ((row < arrow)); then top+=("$row")
      elif ((row >= len - arrow)); then bottom+=("$row")
      else fail "$look, bar of $len: glyph ink on row $row, between the arrows of $arrow"; fi
    done
    if ((arrow >= 3)); then
      ((${#top[@]} > 0 && ${#bottom[@]} > 0)) || fail "$look, bar of $len: an arrow shows no glyph (rows ${rows[*]})"
    fi
    if ((${#top[@]} > 0 && ${#bottom[@]} > 0)); then
      ((bottom[0] - top[${#top[@]} - 1] >= 2)) || fail "$look, bar of $len: the glyphs touch (rows ${rows[*]})"
    fi
    # The glyph also stays clear of the edge above the bar.
    mapfile -t above < <(glyph_rows "$WORK/$look-$ch.png" $((160 - 2 - 17)) 32 2 "$glyph")
    ((${#above[@]} == 0)) || fail "$look, bar of $len: a glyph spills onto the tree's edge"
    note "$look, bar of $len: glyph rows ${rows[*]}"
  done
  e2e_close_alt_f4 "$win"
  [[ $APP_RC == 0 ]] || fail "$look: exit code $APP_RC after Alt+F4"
done
echo "PASS"
