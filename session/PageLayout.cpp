// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PageLayout.h"

#include <algorithm>
#include <cmath>

namespace vel::practice {

int nextZoom(int zoom, bool up) {
    if (up) {
        for (int step : zoomSteps)
            if (step > zoom)
                return step;
        return zoomSteps.back();
    }
    for (auto it = zoomSteps.rbegin(); it != zoomSteps.rend(); ++it)
        if (*it < zoom)
            return *it;
    return zoomSteps.front();
}

int zoomed(int length, int zoom) {
    return static_cast<int>(std::lround(double(length) * zoom / 100.0));
}

namespace {

// The picture fitted into a box with its aspect ratio kept, at most
// maximumFigureScale times its size.
QSize fitted(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const double scale =
        std::min({double(box.width()) / picture.width(), double(box.height()) / picture.height(),
                  double(maximumFigureScale)});
    return QSize(std::max(1, int(std::lround(picture.width() * scale))),
                 std::max(1, int(std::lround(picture.height() * scale))));
}

} // namespace

FigurePlace placeFigure(QSize room, QSize picture, int zoom) {
    FigurePlace out;
    if (picture.isEmpty() || room.isEmpty())
        return out;
    // Laid out as at 100 %, then zoomed: a zoom makes the figure larger
    // where it stands, and the text wraps beside it or the page scrolls.
    const int text = std::max(sideTextWidth, room.width() * sideTextPercent / 100);
    const QSize side(room.width() - text, room.height());
    QSize size;
    if (side.width() >= minimumSideFigureWidth) {
        out.beside = true;
        size = fitted(picture, side);
    } else {
        size = fitted(picture, room);
    }
    out.size = QSize(zoomed(size.width(), zoom), zoomed(size.height(), zoom));
    return out;
}

} // namespace vel::practice
