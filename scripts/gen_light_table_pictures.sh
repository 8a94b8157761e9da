#!/bin/sh
# Draws the light-table strip's layer pictures into resources/ with
# ImageMagick: two stacked sheets, the light-table drawing (blue, dashed
# outline) over the edited one (white) for "overlay", under it for
# "underlay". 28 x 18, drawn centred in the tile's 33 x 23 box.
set -e
cd "$(dirname "$0")/../resources/icons/DopeSheetLib"

edited() { # x0 y0 x1 y1
  echo "fill #ffffff stroke #3a3a3a rectangle $1,$2 $3,$4 stroke #9a9a9a line $(($1+3)),$(($2+4)) $(($3-3)),$(($2+4)) line $(($1+3)),$(($2+7)) $(($3-5)),$(($2+7))"
}
pinned() { # x0 y0 x1 y1
  echo "fill #a9c8ef stroke #2f62a8 rectangle $1,$2 $3,$4 stroke #2f62a8 line $(($1+3)),$(($4-4)) $(($3-3)),$(($2+4))"
}

# Overlay: the pinned sheet lies on top, to the lower right.
convert -size 28x18 xc:none -strokewidth 1 \
  -draw "$(edited 1 1 17 12)" \
  -draw "$(pinned 10 5 26 16)" \
  -depth 8 -strip slt_overlay.png

# Underlay: the pinned sheet lies beneath, to the upper left.
convert -size 28x18 xc:none -strokewidth 1 \
  -draw "$(pinned 1 1 17 12)" \
  -draw "$(edited 10 5 26 16)" \
  -depth 8 -strip slt_underlay.png
