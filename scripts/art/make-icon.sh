#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders resources/velmora.png (48 x 48) from the drawing resources/velmora.svg.
# Both are committed; run this only after changing the drawing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
convert -background none -density 96 resources/velmora.svg -resize 48x48 \
    -strip PNG32:resources/velmora.png
echo "wrote resources/velmora.png"
