// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress as a picture: one section per pool, with its title, a legend,
// one horizontal bar per sub-element (right, wrong and unanswered stacked)
// and a bar for the whole pool, the two exam figures, and a line of the
// chance of passing at the end of every day with practice. Drawn with QPainter
// on a QImage or a QSvgGenerator, so no display is needed.

#include "progress/Progress.h"
#include "study/MarkColours.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace vel::progress {

// Known and shaky in the colours of right and wrong of every tool beside
// the main window (study/MarkColours.h: blue right, dark orange wrong, the
// set for a light background, as the practice window shows them), a light
// grey with a darker edge never answered (named in the legend), and the
// chance of passing over the days a dark line.
inline const QColor rightColour{marksOnLight.right.red, marksOnLight.right.green,
                                marksOnLight.right.blue};
inline const QColor wrongColour{marksOnLight.wrong.red, marksOnLight.wrong.green,
                                marksOnLight.wrong.blue};
inline const QColor unansweredColour{0xe8, 0xea, 0xed};
inline const QColor backgroundColour{0xff, 0xff, 0xff};
inline const QColor chanceLineColour{0x20, 0x21, 0x24};

// Where everything goes; worked out once and used by the painting and by
// whoever wants to know where a bar lies.
struct PictureBar {
    QRect rect;
    int pool = 0;        // index into the pools drawn
    int subelement = -1; // -1: the pool's total
    HoldCounts holds;    // known, shaky, unseen
};
// The chart of the chance of passing at the end of every day with journal
// lines, for a pool that has them.
struct PictureChart {
    QRect rect; // the plot area: 0 % at its bottom, 100 % at its top
    int pool = 0;
};
// How good the figures have been (study/LearnerState.h): the drill answers'
// chance given against the share right, a dot per bin over the diagonal of
// perfect figures, with the check in words beside it.
struct PictureCheck {
    QRect rect; // the plot: 0 % given at its left, 0 % right at its bottom
    int pool = 0;
};
struct PictureLayout {
    QSize size;
    QList<PictureBar> bars;
    QList<PictureChart> charts;
    QList<PictureCheck> checks;
};
// Where the chance of a day lies in a chart whose days run from first to
// last.
QPoint chartPoint(const QRect& rect, QDate first, QDate last, QDate day, double chance);
PictureLayout layoutPicture(const QList<PoolProgress>& pools);

void paintProgress(QPainter& painter, const QList<PoolProgress>& pools,
                   const PictureLayout& layout);

QImage progressImage(const QList<PoolProgress>& pools);

// A picture of 32-bit RGB words (QImage::Format_RGB32) as an 8-bit RGB PNG
// with its dots per metre, the pixels as they are. Written unfiltered, the
// rows compressed by zlib's run-length strategy: the picture is mostly
// runs of one colour, which that finds in a tenth of the time the default
// takes, for a file of about the same size. Empty for a picture of
// another format or without pixels.
QByteArray pngOfPicture(const QImage& image);

// Write the picture, replacing the file only once the new one is whole.
// Return an empty text, or what went wrong.
QString writePng(const QString& path, const QList<PoolProgress>& pools);
QString writeSvg(const QString& path, const QList<PoolProgress>& pools);

} // namespace vel::progress
