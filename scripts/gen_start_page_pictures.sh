#!/bin/sh
# Draws the start page's pictures into resources/ with ImageMagick: the page
# background, the e-learning and forum web buttons (off and hovered), the
# side panel's arrows and the sample tutorial icons.
set -e
cd "$(dirname "$0")/../resources"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p icons

# The page: a soft vertical wash with a band behind the web buttons.
convert -size 560x680 gradient:'#f4f7fb'-'#dfe7f1' \
  -fill '#c9d6e6' -draw 'rectangle 0,528 560,680' \
  -fill '#7f9bbd' -draw 'rectangle 0,40 560,41' \
  -strip vzs_projectwizard.png

# A web button: a rounded card with a symbol and a caption; "on" is lit.
button() { # name caption symbol-draw off-colour on-colour symbol-lines
  for state in off on; do
    if [ "$state" = off ]; then fill=$4; text='#2d3e55'; else fill=$5; text='#ffffff'; fi
    convert -size 242x125 xc:none \
      -fill "$fill" -stroke '#55708f' -strokewidth 2 -draw 'roundrectangle 2,2 239,122 14,14' \
      -stroke none -fill "$text" -draw "$3" \
      -stroke "$fill" -strokewidth 3 -draw "$6" -stroke none \
      -font "$FONT" -pointsize 20 -fill "$text" -annotate +96+70 "$2" \
      -strip "icons/${1}_${state}_icon.png"
  done
}
button elearning 'eLearning' 'rectangle 28,38 72,92' '#e6eef8' '#3f79c1' 'line 36,52 64,52 line 36,64 64,64 line 36,76 56,76'
button forum 'Forum' 'roundrectangle 24,38 74,72 8,8 roundrectangle 40,60 86,92 8,8' '#eef6ea' '#4f9a3c' 'line 48,74 78,74 line 48,82 70,82'

# The side panel's show and hide buttons.
convert -size 16x32 xc:none -fill '#55708f' -draw 'polygon 12,6 4,16 12,26' -strip icons/leftArrow.png
convert -size 16x32 xc:none -fill '#55708f' -draw 'polygon 4,6 12,16 4,26' -strip icons/rightArrow.png

# Icons of the shipped tutorials.
convert -size 16x16 xc:none -fill '#3f79c1' -draw 'roundrectangle 1,1 14,14 3,3' \
  -fill white -draw 'polygon 6,4 11,8 6,12' -strip icons/tutorial_video.png
convert -size 16x16 xc:none -fill '#f0f0f0' -stroke '#55708f' -draw 'rectangle 2,1 13,14' \
  -stroke '#55708f' -draw 'line 4,5 11,5 line 4,8 11,8 line 4,11 9,11' -strip icons/tutorial_page.png
