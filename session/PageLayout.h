// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the practice window lays out a question page: the zoom of its text
// and figure, and where the figure goes and how large it is drawn, from the
// room the page has. Plain sizes, so that the rules are tested without a
// window; the window measures its page and draws what this says.

#include <array>
#include <QSize>

namespace vel::practice {

// The zoom of the page's text and figure, in percent; Ctrl + and Ctrl -
// step through these, Ctrl 0 goes back to 100.
inline constexpr std::array<int, 9> zoomSteps{67, 80, 90, 100, 125, 150, 175, 200, 250};
inline constexpr int defaultZoom = 100;
// The step above (up) or below a zoom, staying at the ends; a zoom between
// steps goes to the nearest step that way.
int nextZoom(int zoom, bool up);
// A length of the page at 100 % at the zoom, rounded.
int zoomed(int length, int zoom);

// The text of a question and its answers keeps at least this width beside
// a figure, and at least this share of the page (at 100 %).
inline constexpr int sideTextWidth = 420;
inline constexpr int sideTextPercent = 40;
// A figure goes beside the text only when it keeps at least this width
// there; else it goes below the answers, across the page.
inline constexpr int minimumSideFigureWidth = 200;
// A figure is drawn at most this many times its own size: a picture of the
// source's resolution is not blown up past what it holds.
inline constexpr int maximumFigureScale = 2;

struct FigurePlace {
    bool beside = false;
    QSize size; // drawn; empty for no figure
};
// Where the picture goes on a page whose room for the text and figure is
// room (the width beside the answer buttons, the height of the page's
// view): beside the text, as high as the page, or below the answers, as
// wide as the page and at most as high; in both fitted with its aspect kept
// and then zoomed, so that a zoom past 100 % may make the page scroll.
FigurePlace placeFigure(QSize room, QSize picture, int zoom);

} // namespace vel::practice
