#!/bin/sh
# Draws the default web messages' pictures into resources/wmessage with
# ImageMagick: the start page's side message (240x680, beside the 560x680
# page) and the quit message (480x300), each in the shared folder (symbols
# only, for any language) and in vzs-en (with English captions). The image
# maps in the message descriptions beside them follow these coordinates.
set -e
cd "$(dirname "$0")/../resources/wmessage"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
BODY=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p images vzs-en/images

# Start page: a card per link; rectangles at 20,120-220,260 (tutorials),
# 20,300-220,440 (forum), a round "what's new" button centred 120,560 r 60.
startpage() { # out title tutorials forum news
  convert -size 240x680 gradient:'#2d3e55'-'#3f79c1' \
    -fill '#ffffff' -font "$FONT" -pointsize 22 -gravity north -annotate +0+40 "$2" -gravity northwest \
    -fill '#e6eef8' -stroke '#9fb8d8' -strokewidth 2 -draw 'roundrectangle 20,120 220,260 14,14' \
    -fill '#eef6ea' -draw 'roundrectangle 20,300 220,440 14,14' \
    -fill '#f6c343' -stroke '#ffffff' -strokewidth 3 -draw 'circle 120,560 120,500' -stroke none \
    -fill '#3f79c1' -draw 'polygon 46,160 46,220 96,190' \
    -fill '#4f9a3c' -draw 'roundrectangle 40,330 100,370 8,8 roundrectangle 70,355 130,400 8,8' \
    -fill '#2d3e55' -draw 'polygon 100,530 100,590 150,560' \
    -font "$BODY" -pointsize 18 -fill '#2d3e55' -annotate +110+198 "$3" -annotate +140+388 "$4" \
    -fill '#ffffff' -pointsize 16 -gravity north -annotate +0+636 "$5" \
    -strip "$1"
}
startpage images/startpage.png 'Vorl Zask' '' '' ''
startpage vzs-en/images/startpage.png 'Vorl Zask Studio' 'Tutorials' 'Forum' "What's new"

# Quit: a rectangle button 280,200-460,260 (web site) and a round
# "see you" mark centred 100,150 r 70.
quit() { # out title site
  convert -size 480x300 gradient:'#f4f7fb'-'#dfe7f1' \
    -fill '#3f79c1' -draw 'circle 100,150 100,80' \
    -fill '#ffffff' -draw 'polygon 70,115 70,185 140,150' \
    -fill '#2d3e55' -font "$FONT" -pointsize 22 -annotate +190+90 "$2" \
    -fill '#3f79c1' -stroke '#2d3e55' -strokewidth 2 -draw 'roundrectangle 280,200 460,260 12,12' -stroke none \
    -fill '#ffffff' -font "$BODY" -pointsize 18 -gravity northwest -annotate +300+220 "$3" \
    -strip "$1"
}
quit images/quit.png '' ''
quit vzs-en/images/quit.png 'Thank you!' 'Visit our site'
