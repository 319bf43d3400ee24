# shellcheck shell=bash
# The tree's rows on Form1 as the end-to-end tests find them in pictures of the client
# area: where a row is, a crop of it, and what it shows; on X11 also a click on a row.
# Source it after lib.sh (or wl_lib.sh).  Rows count from 0, the top one in view.
# Where a helper takes a picture's name, the picture is $WORK/name.png, as the scripts'
# shots name them.

# The tree's client area begins at 2,34 of the form's; rows are 18 pixels high, 11 fit.
readonly ROW0=34 ROWH=18 ROWS=11
# The fills of the selected row and of the row under the pointer.
# shellcheck disable=SC2034  # HOT is for the scripts that source this file
readonly SELECTED='#CCE8FF' HOT='#E5F3FF'
# The part of a row that row_crop takes unless told otherwise: 150 pixels from x 30,
# where the labels are.  A script that looks at whole rows (the fills, the buttons)
# sets ROW_LEFT=4 ROW_WIDTH=176 after sourcing this file.
ROW_LEFT=30 ROW_WIDTH=150

row_top() { echo $((ROW0 + ROWH * $1)); }          # row -> y of its first line
row_y() { echo $((ROW0 + ROWH * $1 + ROWH / 2)); } # row -> y of its middle

# row [width left] -> the row's crop "WxH+X+Y", ROW_WIDTH wide from ROW_LEFT unless given.
row_crop() { echo "${2:-$ROW_WIDTH}x$ROWH+${3:-$ROW_LEFT}+$(row_top "$1")"; }

# file rowA rowB, or fileA rowA fileB rowB -> number of pixels in which the rows differ
row_diff() {
  if (($# == 3)); then set -- "$1" "$2" "$1" "$3"; fi
  e2e_crop_diff "$1" "$(row_crop "$2")" "$3" "$(row_crop "$4")"
}

# nameA rowA nameB rowB -> row_diff of the pictures by those names
same_row() { row_diff "$WORK/$1.png" "$2" "$WORK/$3.png" "$4"; }

# file row #RRGGBB [width left] -> pixels of that colour in the row's crop
row_count() { e2e_count_colour "$1" "$3" "$(row_crop "$2" "${4:-}" "${5:-}")"; }

# file -> the row that holds the selection highlight, -1 when none does.
selected_row() {
  convert "$1" -crop "160x$((ROWH * ROWS))+4+$ROW0" +repage -fill black +opaque "$SELECTED" \
    -fill white -opaque "$SELECTED" -colorspace gray -scale "1x$ROWS!" -depth 8 txt:- |
    awk -F'[(,)]' 'NR > 1 { if ($3 + 0 > best) { best = $3 + 0; row = NR - 2 } }
                   END { print (best > 8 ? row : -1) }'
}

expect_selected() {   # name, row, what was done
  local got
  got=$(selected_row "$WORK/$1.png")
  [[ $got == "$2" ]] || fail "after $3 the highlight is on row $got, expected row $2"
}

# X11: a click on the label of row $1 of the program's window; the selection follows.
select_row() {
  xdotool mousemove --window "$WIN" 70 "$(row_y "$1")" click 1
  sleep 0.3
}
