// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the main window's arrow buttons and of the four picture
// holders: each a 32 x 16 picture in 16 colours, the normal image on the
// left and the disabled one on the right, olive as the transparent colour.

#include "platform/BitBtn.h"

namespace vel::pictures {

Glyph rightArrow();        // NextBitBtn, NSubBitBtn, NGroupBitBtn
Glyph leftArrow();         // PrevBitBtn, PSubBitBtn, PGroupBitBtn
Glyph twoRightArrows();    // FFBitBtn
Glyph twoLeftArrows();     // RewBitBtn
Glyph barsAndLeftArrow();  // FirstBitBtn
Glyph rightArrowAndBars(); // LastBitBtn

} // namespace vel::pictures
