// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Pictures.h"

// The six pictures, 32 x 16 each: the normal image in columns 0-15, the
// disabled image in columns 16-31. The colour table is the 16-colour
// palette; the pictures use olive (.) for the transparent background, black
// (#), red (r), white (w) and grey (g).
//
// Every arrow is a triangle 16 pixels high with a vertical base and its tip
// on rows 7 and 8, filled red inside a one-pixel black outline. Where two
// triangles overlap, the rear one (the one further from the pointing
// direction) lies on top, so that both tips stay visible. In the disabled
// image each black pixel of the normal image becomes white, with a grey
// shade one pixel below and to the right of it.

namespace vel::pictures {
namespace {

// The XPM header and the colour table the six pictures share.
constexpr const char* const header = "32 16 16 1";
// clang-format off
constexpr const char* const palette[] = {
    ". c #808000",
    "# c #000000",
    "r c #FF0000",
    "w c #FFFFFF",
    "g c #808080",
    "m c #800000",
    "G c #008000",
    "n c #000080",
    "p c #800080",
    "t c #008080",
    "s c #C0C0C0",
    "l c #00FF00",
    "y c #FFFF00",
    "b c #0000FF",
    "f c #FF00FF",
    "a c #00FFFF",
};
// clang-format on
constexpr int paletteSize = sizeof(palette) / sizeof(palette[0]);

// The sixteen rows of one picture, as drawn.
using Rows = const char* const[16];

// The picture of the given rows: the header, the shared colour table and the
// rows, in XPM form.
Glyph fromRows(const Rows& rows) {
    const char* xpm[1 + paletteSize + 16];
    xpm[0] = header;
    for (int k = 0; k < paletteSize; ++k)
        xpm[1 + k] = palette[k];
    for (int k = 0; k < 16; ++k)
        xpm[1 + paletteSize + k] = rows[k];
    return Glyph::fromXpm(xpm);
}

// clang-format off

// Right arrow: base at column 4, tip at column 12.
constexpr Rows rightArrowRows = {
    "....#...............w...........",
    "....##..............ww..........",
    "....#r#.............wgw.........",
    "....#rr#............wg.w........",
    "....#rrr#...........wg..w.......",
    "....#rrrr#..........wg...w......",
    "....#rrrrr#.........wg....w.....",
    "....#rrrrrr##.......wg.....ww...",
    "....#rrrrrr##.......wg.....wwg..",
    "....#rrrrr#.........wg....w.gg..",
    "....#rrrr#..........wg...w.g....",
    "....#rrr#...........wg..w.g.....",
    "....#rr#............wg.w.g......",
    "....#r#.............wgw.g.......",
    "....##..............ww.g........",
    "....#...............wgg.........",
};

// Left arrow: base at column 11, tip at column 3.
constexpr Rows leftArrowRows = {
    "...........#...............w....",
    "..........##..............wwg...",
    ".........#r#.............w.wg...",
    "........#rr#............w.gwg...",
    ".......#rrr#...........w.g.wg...",
    "......#rrrr#..........w.g..wg...",
    ".....#rrrrr#.........w.g...wg...",
    "...##rrrrrr#.......ww.g....wg...",
    "...##rrrrrr#.......wwg.....wg...",
    ".....#rrrrr#........gw.....wg...",
    "......#rrrr#..........w....wg...",
    ".......#rrr#...........w...wg...",
    "........#rr#............w..wg...",
    ".........#r#.............w.wg...",
    "..........##..............wwg...",
    "...........#...............wg...",
};

// Two right arrows: bases at columns 1 and 7, the tip of the second at column 14.
constexpr Rows twoRightArrowsRows = {
    ".#.....#.........w.....w........",
    ".##....##........ww....ww.......",
    ".#r#...#r#.......wgw...wgw......",
    ".#rr#..#rr#......wg.w..wg.w.....",
    ".#rrr#.#rrr#.....wg..w.wg..w....",
    ".#rrrr##rrrr#....wg...wwg...w...",
    ".#rrrrr#rrrrr#...wg....wg....w..",
    ".#rrrrrr##rrrr#..wg.....ww....w.",
    ".#rrrrrr##rrrr#..wg.....wwg...wg",
    ".#rrrrr#rrrrr#...wg....w.gg..w.g",
    ".#rrrr##rrrr#....wg...wwg...w.g.",
    ".#rrr#.#rrr#.....wg..w.wg..w.g..",
    ".#rr#..#rr#......wg.w.gwg.w.g...",
    ".#r#...#r#.......wgw.g.wgw.g....",
    ".##....##........ww.g..ww.g.....",
    ".#.....#.........wgg...wgg......",
};

// Two left arrows: tips at columns 1 and 8, the base of the second at column 14.
constexpr Rows twoLeftArrowsRows = {
    ".........#....#..........w....w.",
    "........##....#.........wwg...wg",
    ".......#r#...##........w.wg..wwg",
    "......#rr#..#r#.......w.gwg.w.wg",
    ".....#rrr#.#rr#......w.g.wgw.gwg",
    "....#rrrr##rrr#.....w.g..ww.g.wg",
    "...#rrrrr#rrrr#....w.g...wgg..wg",
    ".##rrrrr#rrrrr#..ww.g...w.g...wg",
    ".##rrrrr#rrrrr#..wwg....wg....wg",
    "...#rrrrr#rrrr#...gw.....w....wg",
    "....#rrrr##rrr#.....w....ww...wg",
    ".....#rrr#.#rr#......w...wgw..wg",
    "......#rr#..#r#.......w..wg.w.wg",
    ".......#r#...##........w.wg..wwg",
    "........##....#.........wwg...wg",
    ".........#....#..........wg...wg",
};

// Double bar and left arrow: bars at columns 2 and 4, a left arrow with its tip
// against the second bar (column 5) and its base at column 13.
constexpr Rows barsAndLeftArrowRows = {
    "..#.#........#....w.w........w..",
    "..#.#.......##....wgwg......wwg.",
    "..#.#......#r#....wgwg.....w.wg.",
    "..#.#.....#rr#....wgwg....w.gwg.",
    "..#.#....#rrr#....wgwg...w.g.wg.",
    "..#.#...#rrrr#....wgwg..w.g..wg.",
    "..#.#..#rrrrr#....wgwg.w.g...wg.",
    "..#.###rrrrrr#....wgwww.g....wg.",
    "..#.###rrrrrr#....wgwwwg.....wg.",
    "..#.#..#rrrrr#....wgwggw.....wg.",
    "..#.#...#rrrr#....wgwg..w....wg.",
    "..#.#....#rrr#....wgwg...w...wg.",
    "..#.#.....#rr#....wgwg....w..wg.",
    "..#.#......#r#....wgwg.....w.wg.",
    "..#.#.......##....wgwg......wwg.",
    "..#.#........#....wgwg.......wg.",
};

// Right arrow and double bar: a right arrow with its base at column 2 and its
// tip against the first bar (column 10), bars at columns 11 and 13.
constexpr Rows rightArrowAndBarsRows = {
    "..#........#.#....w........w.w..",
    "..##.......#.#....ww.......wgwg.",
    "..#r#......#.#....wgw......wgwg.",
    "..#rr#.....#.#....wg.w.....wgwg.",
    "..#rrr#....#.#....wg..w....wgwg.",
    "..#rrrr#...#.#....wg...w...wgwg.",
    "..#rrrrr#..#.#....wg....w..wgwg.",
    "..#rrrrrr###.#....wg.....wwwgwg.",
    "..#rrrrrr###.#....wg.....wwwgwg.",
    "..#rrrrr#..#.#....wg....w.gwgwg.",
    "..#rrrr#...#.#....wg...w.g.wgwg.",
    "..#rrr#....#.#....wg..w.g..wgwg.",
    "..#rr#.....#.#....wg.w.g...wgwg.",
    "..#r#......#.#....wgw.g....wgwg.",
    "..##.......#.#....ww.g.....wgwg.",
    "..#........#.#....wgg......wgwg.",
};

// clang-format on

} // namespace

Glyph rightArrow() {
    return fromRows(rightArrowRows);
}
Glyph leftArrow() {
    return fromRows(leftArrowRows);
}
Glyph twoRightArrows() {
    return fromRows(twoRightArrowsRows);
}
Glyph twoLeftArrows() {
    return fromRows(twoLeftArrowsRows);
}
Glyph barsAndLeftArrow() {
    return fromRows(barsAndLeftArrowRows);
}
Glyph rightArrowAndBars() {
    return fromRows(rightArrowAndBarsRows);
}

} // namespace vel::pictures
