#!/usr/bin/env bash
# Remakes the layered-image fixtures of this folder with two independent
# writers: ag-psd (tests/import/node, pinned by its lock file) and
# ImageMagick. The tests compare against the PNGs written here and against
# ImageMagick's own reading of each document.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
node_dir="$here/../../node"
IM=/usr/bin/convert
cd "$here"
rm -f ./*.psd ./*.png ./*.json ./*.rgba

# ag-psd: layers with offsets, opacity, hidden flags, transparency and layer
# masks, empty groups; and the same with ZIP-compressed channels.
(cd "$node_dir" && npm ci --no-audit --no-fund >/dev/null)
node "$node_dir/make_layered.mjs" "$here"
for raw in ./*.rgba; do
  base="${raw%.rgba}"
  size=$(python3 -c "import json,sys;m=json.load(open(sys.argv[1]));l=m['layers'][int(sys.argv[2])];print(f\"{l['width']}x{l['height']}\")" \
         "${base%.*}.json" "${base##*.}")
  $IM -size "$size" -depth 8 "rgba:$raw" -strip "PNG32:$base.png"
  rm "$raw"
done

# ImageMagick: grey and RGB documents, raw and run-length, and layers from PNGs.
$IM -size 80x40 gradient:red-blue -fill yellow -draw "circle 40,20 50,26" -type TrueColor -depth 8 -strip rgb.png
$IM rgb.png -colorspace Gray -type Grayscale -depth 8 -strip gray.png
$IM -size 40x20 gradient:green-white -type TrueColor -depth 8 -strip layer1.png
$IM -size 30x16 xc:none -fill "rgba(200,30,40,0.5)" -draw "rectangle 5,5 20,12" -type TrueColorAlpha -depth 8 -strip PNG32:layer2.png
$IM rgb.png -type TrueColor -depth 8 -strip -compress None rgb_raw.psd
$IM rgb.png -type TrueColor -depth 8 -strip -compress RLE rgb_rle.psd
$IM gray.png -type Grayscale -depth 8 -strip -compress None gray_raw.psd
$IM gray.png -type Grayscale -depth 8 -strip -compress RLE gray_rle.psd
for c in None RLE; do
  $IM rgb.png -page +0+0 layer1.png -page +45+20 layer2.png -type TrueColorAlpha -depth 8 -strip \
      -compress $c "layers_rgb_$(echo $c | tr A-Z a-z).psd"
done
$IM gray.png -page +10+5 layer1.png -type Grayscale -depth 8 -strip -compress RLE layers_gray_rle.psd
# Modes the reader refuses: 16 bits a channel, CMYK, indexed.
$IM rgb.png -type TrueColor -depth 16 -strip rgb16.psd
$IM rgb.png -colorspace CMYK -depth 8 -strip cmyk.psd
$IM rgb.png -colors 16 -type Palette -depth 8 -strip indexed.psd
