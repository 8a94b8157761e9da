#!/bin/sh
# Draws the progress windows' pictures into resources/icons with ImageMagick,
# 64 x 64 on transparency: an open folder with an arrow rising out of it
# (opening a project), a sheet with an arrow going down into a tray (saving)
# and a clipboard holding a sheet of cells (pasting).
set -e
cd "$(dirname "$0")/../resources/icons"

convert -size 64x64 xc:none -strokewidth 2 \
  -draw "fill #d9a441 stroke #8a6218 polygon 4,20 24,20 28,26 58,26 58,56 4,56" \
  -draw "fill #f2c766 stroke #8a6218 polygon 4,56 12,32 62,32 56,56" \
  -draw "fill #2f7fd8 stroke #1d4f8a polygon 33,4 44,16 38,16 38,28 28,28 28,16 22,16" \
  -depth 8 -strip progress_load.png

convert -size 64x64 xc:none -strokewidth 2 \
  -draw "fill #ffffff stroke #4a4a4a polygon 16,4 42,4 50,12 50,38 16,38" \
  -draw "stroke #9a9a9a line 21,14 44,14 line 21,20 44,20 line 21,26 38,26" \
  -draw "fill #8c8c8c stroke #3e3e3e polygon 4,42 16,42 20,48 44,48 48,42 60,42 60,60 4,60" \
  -draw "fill #2f7fd8 stroke #1d4f8a polygon 32,50 43,38 37,38 37,28 27,28 27,38 21,38" \
  -depth 8 -strip progress_save.png

convert -size 64x64 xc:none -strokewidth 2 \
  -draw "fill #a8743a stroke #5e3d16 roundrectangle 8,8 56,61 4,4" \
  -draw "fill #ffffff stroke #6a6a6a rectangle 14,16 50,56" \
  -draw "stroke #9a9a9a fill none rectangle 18,24 46,50 line 25,24 25,50 line 32,24 32,50 line 39,24 39,50 line 18,33 46,33 line 18,42 46,42" \
  -draw "fill #2f7fd8 stroke none rectangle 26,34 31,41 rectangle 33,43 38,49" \
  -draw "fill #c9c9c9 stroke #4a4a4a roundrectangle 22,3 42,14 3,3" \
  -depth 8 -strip pasting.png
