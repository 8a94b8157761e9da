#!/bin/sh
# Draws the timeline's row and header icons (and the add-effect picture with
# its 1-bit mask) with ImageMagick: each is drawn at 4x on a 64 x 64 canvas and
# scaled down to 16 x 16. Run from the tree's top; only the timeline's own
# images are written.
set -e
R=resources
mkdir -p $R/icons/element $R/icons/TimelineLib $R/timeline

# draw OUT 'primitives...'
draw() {
    out=$1; shift
    convert -size 64x64 xc:none -strokewidth 4 "$@" -filter Box -resize 16x16 \
        -strip -define png:exclude-chunks=date,time -define png:color-type=6 "PNG32:$out"
}

# Element kinds ---------------------------------------------------------------
# A picture (sky, sun, hill) on a strip of film: a bitmap element.
draw $R/icons/element/anim_image_element.png \
    -fill '#2b2b2b' -stroke none -draw 'roundrectangle 2,8 61,56 6,6' \
    -fill '#5fa6e0' -draw 'rectangle 10,14 53,50' \
    -fill '#f6d23a' -draw 'circle 42,23 47,23' \
    -fill '#3c9a3c' -draw 'polygon 10,50 26,28 38,42 44,36 53,50' \
    -fill white -draw 'rectangle 4,11 7,15' -draw 'rectangle 4,24 7,28' -draw 'rectangle 4,37 7,41' -draw 'rectangle 4,49 7,53' \
    -draw 'rectangle 56,11 59,15' -draw 'rectangle 56,24 59,28' -draw 'rectangle 56,37 59,41' -draw 'rectangle 56,49 59,53'

# A peg bar: a flat bar with a round peg between two flat ones.
draw $R/icons/element/peg_element.png \
    -fill '#8a5a2b' -stroke '#4a2e12' -draw 'roundrectangle 3,30 60,46 5,5' \
    -fill '#c0c0c0' -stroke '#505050' -draw 'roundrectangle 6,20 20,34 3,3' -draw 'roundrectangle 43,20 57,34 3,3' \
    -draw 'circle 32,26 32,16'

# A movie camera: body, two reels, lens.
draw $R/icons/element/camera_element.png \
    -fill '#3a3a3a' -stroke '#111111' -draw 'circle 18,18 18,6' -draw 'circle 40,18 40,6' \
    -fill '#5a5a5a' -draw 'roundrectangle 4,30 44,56 4,4' \
    -fill '#3a3a3a' -draw 'polygon 44,40 60,32 60,56 44,48' \
    -fill '#d0d0d0' -stroke none -draw 'circle 18,18 18,14' -draw 'circle 40,18 40,14' \
    -fill '#e04040' -draw 'circle 12,37 12,34'

# A magic sparkle: an effect.
draw $R/icons/element/effect_element.png \
    -fill '#8e44ad' -stroke '#5b2070' \
    -draw 'polygon 30,4 36,24 56,30 36,36 30,58 24,36 4,30 24,24' \
    -fill '#f1c40f' -stroke none -draw 'polygon 50,4 53,11 60,14 53,17 50,24 47,17 40,14 47,11'

# A sparkle over a slider: a parameter of an effect.
draw $R/icons/element/effectparam_element.png \
    -fill '#8e44ad' -stroke '#5b2070' \
    -draw 'polygon 24,4 29,19 44,24 29,29 24,44 19,29 4,24 19,19' \
    -stroke '#303030' -strokewidth 5 -draw 'line 6,54 58,54' \
    -fill '#f1c40f' -stroke '#806000' -strokewidth 3 -draw 'roundrectangle 38,46 48,62 2,2'

# Header buttons --------------------------------------------------------------
# An open eye looking ahead, and one looking right.
eye() {
    out=$1; pupil=$2
    draw $out \
        -fill white -stroke '#202020' -draw 'bezier 4,32 20,10 44,10 60,32' -draw 'bezier 4,32 20,54 44,54 60,32' \
        -stroke none -draw 'polygon 6,32 20,18 44,18 58,32 44,46 20,46' \
        -fill '#3a78c2' -draw "circle $pupil,32 $((pupil + 11)),32" \
        -fill black -draw "circle $pupil,32 $((pupil + 5)),32" \
        -fill white -draw "circle $((pupil + 3)),28 $((pupil + 5)),28"
}
eye $R/icons/TimelineLib/eye.png 32
eye $R/icons/TimelineLib/eye_right.png 43

# Two stacked panes with a divider: the second tracks view.
draw $R/icons/TimelineLib/separate_view.png \
    -fill '#f4f4f4' -stroke '#303030' -draw 'rectangle 4,6 59,57' \
    -fill '#9cc3ea' -stroke none -draw 'rectangle 8,10 55,27' -draw 'rectangle 8,36 55,53' \
    -fill '#303030' -draw 'rectangle 4,30 59,33' \
    -draw 'polygon 32,24 26,18 38,18' -draw 'polygon 32,39 26,45 38,45'

# A green plus over a peg bar: add a peg.
draw $R/icons/TimelineLib/add_peg.png \
    -fill '#8a5a2b' -stroke '#4a2e12' -draw 'roundrectangle 3,18 46,30 4,4' \
    -fill '#c0c0c0' -stroke '#505050' -draw 'roundrectangle 6,8 16,20 2,2' -draw 'roundrectangle 33,8 43,20 2,2' \
    -draw 'circle 24,14 24,6' \
    -fill '#2e9e3e' -stroke '#1a6a26' -strokewidth 2 \
    -draw 'polygon 42,30 50,30 50,38 58,38 58,46 50,46 50,54 42,54 42,46 34,46 34,38 42,38'

# A new peg above two rows, an arrow taking them under it: add a parent peg.
draw $R/icons/TimelineLib/add_peg_reparent.png \
    -fill '#8a5a2b' -stroke '#4a2e12' -draw 'roundrectangle 3,4 40,14 3,3' \
    -fill '#c0c0c0' -stroke '#505050' -draw 'circle 21,6 21,1' \
    -fill '#9cc3ea' -stroke '#30507a' -draw 'rectangle 16,22 40,32' -draw 'rectangle 16,40 40,50' \
    -stroke '#303030' -strokewidth 4 -fill none -draw 'polyline 8,14 8,45 14,45' -draw 'line 8,27 14,27' \
    -fill '#2e9e3e' -stroke '#1a6a26' -strokewidth 2 \
    -draw 'polygon 48,36 54,36 54,44 62,44 62,50 54,50 54,58 48,58 48,50 40,50 40,44 48,44'

# A pencil with a green plus: add a drawing element.
draw $R/icons/TimelineLib/add_drawing.png \
    -fill '#f5b041' -stroke '#7e5109' -draw 'polygon 40,4 52,16 20,48 8,36' \
    -fill '#f0d9b5' -draw 'polygon 8,36 20,48 4,52' \
    -fill '#303030' -stroke none -draw 'polygon 4,52 10,50 6,46' \
    -fill '#e57373' -stroke '#7e5109' -draw 'polygon 40,4 46,-2 58,10 52,16' \
    -fill '#2e9e3e' -stroke '#1a6a26' -strokewidth 2 \
    -draw 'polygon 42,32 50,32 50,40 58,40 58,48 50,48 50,56 42,56 42,48 34,48 34,40 42,40'

# A small menu under a down arrow: the context menu.
draw $R/icons/context.png \
    -fill white -stroke '#303030' -draw 'rectangle 4,4 40,58' \
    -stroke none -fill '#303030' -draw 'rectangle 10,12 34,16' -draw 'rectangle 10,24 34,28' \
    -fill '#3a78c2' -draw 'rectangle 6,34 38,44' -fill white -draw 'rectangle 10,37 34,41' \
    -fill '#303030' -draw 'rectangle 10,50 34,54' \
    -draw 'polygon 44,22 63,22 53.5,38'

# Solo: a single spotlit figure; off in grey outline, on in yellow.
draw $R/icons/TimelineLib/solo_off.png \
    -fill none -stroke '#707070' -draw 'circle 32,32 32,4' \
    -fill '#707070' -stroke none -draw 'circle 32,22 32,14' -draw 'roundrectangle 20,32 44,52 8,8'
draw $R/icons/TimelineLib/solo_on.png \
    -fill '#f6d23a' -stroke '#8a6d00' -draw 'circle 32,32 32,4' \
    -fill '#303030' -stroke none -draw 'circle 32,22 32,14' -draw 'roundrectangle 20,32 44,52 8,8'

# A clapperboard: the scene list.
draw $R/icons/scene.png \
    -fill '#303030' -stroke '#101010' -draw 'rectangle 4,26 60,58' \
    -fill white -stroke none -draw 'rectangle 10,34 54,37' -draw 'rectangle 10,44 40,47' \
    -fill '#303030' -stroke '#101010' -draw 'polygon 4,14 56,4 58,14 6,24' \
    -fill white -stroke none -draw 'polygon 14,12 22,11 18,21 10,22' -draw 'polygon 30,9 38,8 34,18 26,19' -draw 'polygon 46,6 54,5 50,15 42,16'

# The add-effect button: a sparkle with a plus on a 24-bit picture, and its
# 1-bit mask (black: drawn; white: clear) for drawing and hit testing.
convert -size 64x64 xc:none -strokewidth 4 \
    -fill '#8e44ad' -stroke '#5b2070' -draw 'polygon 26,4 32,22 50,28 32,34 26,54 20,34 2,28 20,22' \
    -fill '#2e9e3e' -stroke '#1a6a26' -strokewidth 2 \
    -draw 'polygon 44,32 52,32 52,40 60,40 60,48 52,48 52,56 44,56 44,48 36,48 36,40 44,40' \
    -filter Box -resize 16x16 /tmp/addfx_rgba.png
convert /tmp/addfx_rgba.png -background '#c0c0c0' -alpha remove -alpha off -type TrueColor BMP3:$R/timeline/addfx.bmp
convert /tmp/addfx_rgba.png -alpha extract -threshold 35% -negate -type Bilevel -monochrome BMP3:$R/timeline/addfx_mask.bmp
rm -f /tmp/addfx_rgba.png
