#!/bin/sh
# The general importer's fixtures: small images of ImageMagick (one 1440
# pixels wide, for the scaling to a 720-pixel camera; PNG and TIFF) and a
# short sound of sox.
set -e
cd "$(dirname "$0")"
convert -size 1440x8 xc:'#ff0000' PNG24:wide.png
for c in 00ff00 0000ff ffff00; do convert -size 16x16 xc:"#$c" PNG24:"img_$c.png"; done
convert -size 16x16 xc:'#808080' TIFF:grey.tif
sox -n -r 8000 -b 16 -c 1 tone.wav synth 0.1 sine 440
