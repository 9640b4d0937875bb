// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours of right and wrong, one meaning in every tool beside the main
// window: blue for right, a dark orange for wrong (a pair told apart without
// red-green sight, and never the main window's red and grey, which mean the
// right answer and a wrong one there), in a set for light backgrounds and a
// set for dark ones, each readable as text on its backgrounds (a contrast of
// at least 4.5 to 1, WCAG's AA for text). The practice window takes the set
// for its palette's background, velmora-progress's picture the light one.
// Plain values, so that libraries without Qt Gui hold them too.

namespace vel {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

struct MarkColours {
    Rgb right;
    Rgb wrong;
};

inline constexpr MarkColours marksOnLight{{0x00, 0x5a, 0x9c}, {0x9a, 0x47, 0x00}};
inline constexpr MarkColours marksOnDark{{0x7c, 0xc4, 0xff}, {0xff, 0xb8, 0x5c}};

// WCAG 2's relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(Rgb colour);
// WCAG 2's contrast ratio of two colours, 1 to 21.
double contrastRatio(Rgb a, Rgb b);
// The set for a background: the one whose colours stand out more on it
// (the light set on white, the dark one on black).
const MarkColours& marksOn(Rgb background);

} // namespace vel
