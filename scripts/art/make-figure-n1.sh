#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws resources/bitmaps/N-1.bmp, the sample pool's circuit figure: a
# battery (1), an open switch (2) and a lamp (3) in one loop of wire. The
# BMP is committed; run this only to change the drawing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
out=resources/bitmaps/N-1.bmp

convert -size 400x260 xc:white -stroke black -strokewidth 3 -fill none \
    -draw "line 80,60 185,60" -draw "line 235,60 320,60" \
    -draw "line 320,60 320,110" -draw "line 320,150 320,200" \
    -draw "line 320,200 80,200" \
    -draw "line 80,200 80,160" -draw "line 80,112 80,60" \
    -draw "line 56,112 104,112" -draw "line 56,136 104,136" \
    -strokewidth 7 -draw "line 68,124 92,124" -draw "line 68,148 92,148" \
    -strokewidth 3 -draw "line 80,148 80,160" \
    -draw "circle 185,60 190,60" -draw "circle 235,60 240,60" \
    -draw "line 189,57 230,30" \
    -draw "circle 320,130 340,130" \
    -draw "line 306,116 334,144" -draw "line 334,116 306,144" \
    -stroke none -fill black -font "$font" -pointsize 26 \
    -draw "text 26,140 '1'" -draw "text 202,28 '2'" -draw "text 354,140 '3'" \
    -pointsize 16 -draw "text 110,118 '+'" \
    -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 16 \
    -draw "text 160,245 'Figure N-1'" \
    -type TrueColor "BMP3:$out"
echo "wrote $out"
