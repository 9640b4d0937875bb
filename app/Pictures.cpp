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
// image each black pixel of the normal image becomes grey, with a white
// shade one pixel below and to the right of it.

namespace vel::pictures {
namespace {

// rightArrow
constexpr const char* const rightArrowXpm[] = {
    "32 16 16 1",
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
    "....#...............g...........",
    "....##..............gg..........",
    "....#r#.............gwg.........",
    "....#rr#............gw.g........",
    "....#rrr#...........gw..g.......",
    "....#rrrr#..........gw...g......",
    "....#rrrrr#.........gw....g.....",
    "....#rrrrrr##.......gw.....gg...",
    "....#rrrrrr##.......gw.....ggw..",
    "....#rrrrr#.........gw....g.ww..",
    "....#rrrr#..........gw...g.w....",
    "....#rrr#...........gw..g.w.....",
    "....#rr#............gw.g.w......",
    "....#r#.............gwg.w.......",
    "....##..............gg.w........",
    "....#...............gww........."
};

// leftArrow
constexpr const char* const leftArrowXpm[] = {
    "32 16 16 1",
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
    "...........#...............g....",
    "..........##..............ggw...",
    ".........#r#.............g.gw...",
    "........#rr#............g.wgw...",
    ".......#rrr#...........g.w.gw...",
    "......#rrrr#..........g.w..gw...",
    ".....#rrrrr#.........g.w...gw...",
    "...##rrrrrr#.......gg.w....gw...",
    "...##rrrrrr#.......ggw.....gw...",
    ".....#rrrrr#........wg.....gw...",
    "......#rrrr#..........g....gw...",
    ".......#rrr#...........g...gw...",
    "........#rr#............g..gw...",
    ".........#r#.............g.gw...",
    "..........##..............ggw...",
    "...........#...............gw..."
};

// twoRightArrows
constexpr const char* const twoRightArrowsXpm[] = {
    "32 16 16 1",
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
    ".#.....#.........g.....g........",
    ".##....##........gg....gg.......",
    ".#r#...#r#.......gwg...gwg......",
    ".#rr#..#rr#......gw.g..gw.g.....",
    ".#rrr#.#rrr#.....gw..g.gw..g....",
    ".#rrrr##rrrr#....gw...ggw...g...",
    ".#rrrrr#rrrrr#...gw....gw....g..",
    ".#rrrrrr##rrrr#..gw.....gg....g.",
    ".#rrrrrr##rrrr#..gw.....ggw...gw",
    ".#rrrrr#rrrrr#...gw....g.ww..g.w",
    ".#rrrr##rrrr#....gw...ggw...g.w.",
    ".#rrr#.#rrr#.....gw..g.gw..g.w..",
    ".#rr#..#rr#......gw.g.wgw.g.w...",
    ".#r#...#r#.......gwg.w.gwg.w....",
    ".##....##........gg.w..gg.w.....",
    ".#.....#.........gww...gww......"
};

// twoLeftArrows
constexpr const char* const twoLeftArrowsXpm[] = {
    "32 16 16 1",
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
    ".........#....#..........g....g.",
    "........##....#.........ggw...gw",
    ".......#r#...##........g.gw..ggw",
    "......#rr#..#r#.......g.wgw.g.gw",
    ".....#rrr#.#rr#......g.w.gwg.wgw",
    "....#rrrr##rrr#.....g.w..gg.w.gw",
    "...#rrrrr#rrrr#....g.w...gww..gw",
    ".##rrrrr#rrrrr#..gg.w...g.w...gw",
    ".##rrrrr#rrrrr#..ggw....gw....gw",
    "...#rrrrr#rrrr#...wg.....g....gw",
    "....#rrrr##rrr#.....g....gg...gw",
    ".....#rrr#.#rr#......g...gwg..gw",
    "......#rr#..#r#.......g..gw.g.gw",
    ".......#r#...##........g.gw..ggw",
    "........##....#.........ggw...gw",
    ".........#....#..........gw...gw"
};

// barsAndLeftArrow
constexpr const char* const barsAndLeftArrowXpm[] = {
    "32 16 16 1",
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
    "..#.#........#....g.g........g..",
    "..#.#.......##....gwgw......ggw.",
    "..#.#......#r#....gwgw.....g.gw.",
    "..#.#.....#rr#....gwgw....g.wgw.",
    "..#.#....#rrr#....gwgw...g.w.gw.",
    "..#.#...#rrrr#....gwgw..g.w..gw.",
    "..#.#..#rrrrr#....gwgw.g.w...gw.",
    "..#.###rrrrrr#....gwggg.w....gw.",
    "..#.###rrrrrr#....gwgggw.....gw.",
    "..#.#..#rrrrr#....gwgwwg.....gw.",
    "..#.#...#rrrr#....gwgw..g....gw.",
    "..#.#....#rrr#....gwgw...g...gw.",
    "..#.#.....#rr#....gwgw....g..gw.",
    "..#.#......#r#....gwgw.....g.gw.",
    "..#.#.......##....gwgw......ggw.",
    "..#.#........#....gwgw.......gw."
};

// rightArrowAndBars
constexpr const char* const rightArrowAndBarsXpm[] = {
    "32 16 16 1",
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
    "..#........#.#....g........g.g..",
    "..##.......#.#....gg.......gwgw.",
    "..#r#......#.#....gwg......gwgw.",
    "..#rr#.....#.#....gw.g.....gwgw.",
    "..#rrr#....#.#....gw..g....gwgw.",
    "..#rrrr#...#.#....gw...g...gwgw.",
    "..#rrrrr#..#.#....gw....g..gwgw.",
    "..#rrrrrr###.#....gw.....gggwgw.",
    "..#rrrrrr###.#....gw.....gggwgw.",
    "..#rrrrr#..#.#....gw....g.wgwgw.",
    "..#rrrr#...#.#....gw...g.w.gwgw.",
    "..#rrr#....#.#....gw..g.w..gwgw.",
    "..#rr#.....#.#....gw.g.w...gwgw.",
    "..#r#......#.#....gwg.w....gwgw.",
    "..##.......#.#....gg.w.....gwgw.",
    "..#........#.#....gww......gwgw."
};

} // namespace

Glyph rightArrow() {
    return Glyph::fromXpm(rightArrowXpm);
}
Glyph leftArrow() {
    return Glyph::fromXpm(leftArrowXpm);
}
Glyph twoRightArrows() {
    return Glyph::fromXpm(twoRightArrowsXpm);
}
Glyph twoLeftArrows() {
    return Glyph::fromXpm(twoLeftArrowsXpm);
}
Glyph barsAndLeftArrow() {
    return Glyph::fromXpm(barsAndLeftArrowXpm);
}
Glyph rightArrowAndBars() {
    return Glyph::fromXpm(rightArrowAndBarsXpm);
}

} // namespace vel::pictures
