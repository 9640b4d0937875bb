// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress as a picture: one section per pool, with its title, a legend,
// one horizontal bar per sub-element (right, wrong and unanswered stacked)
// and a bar for the whole pool, and the two exam figures. Drawn with QPainter
// on a QImage or a QSvgGenerator, so no display is needed.

#include "progress/Progress.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace vel::progress {

inline const QColor rightColour{0x2e, 0x7d, 0x32};
inline const QColor wrongColour{0xd8, 0x43, 0x15};
inline const QColor unansweredColour{0xd5, 0xd9, 0xde};
inline const QColor backgroundColour{0xff, 0xff, 0xff};

// Where everything goes; worked out once and used by the painting and by
// whoever wants to know where a bar lies.
struct PictureBar {
    QRect rect;
    int pool = 0;        // index into the pools drawn
    int subElement = -1; // -1: the pool's total
    Tally tally;
};
struct PictureLayout {
    QSize size;
    QList<PictureBar> bars;
};
PictureLayout layoutPicture(const QList<PoolProgress>& pools);

void paintProgress(QPainter& painter, const QList<PoolProgress>& pools,
                   const PictureLayout& layout);

QImage progressImage(const QList<PoolProgress>& pools);

// Write the picture, replacing the file only once the new one is whole.
// Return an empty text, or what went wrong.
QString writePng(const QString& path, const QList<PoolProgress>& pools);
QString writeSvg(const QString& path, const QList<PoolProgress>& pools);

} // namespace vel::progress
