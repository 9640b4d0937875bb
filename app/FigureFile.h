// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// From a figure reference to the picture: the file's path below the program
// directory, the picture loaded from it, and the reports of what went wrong.
// Nothing here needs a window; the main window shows the picture or the
// report.

#include <QImage>
#include <QString>

namespace vel {

// The folder of the figure files, below the program directory.
inline constexpr char bitmapsFolder[] = "Bitmaps";

// The path of a figure file as the program builds it and reports it:
// programDir (ending with a separator), "Bitmaps/" and the file name.
QString figurePath(const QString& programDir, const QString& fileName);

// The report of a missing figure file, naming its path.
QString figureMissingText(const QString& path);
// The report of a figure file that cannot be opened or read, after the
// error's own text.
QString figureOpenFailedText(const QString& error);
// The report of a figure file that holds no valid bitmap, after the error's
// own text.
QString figureMangledText(const QString& error);

struct FigureLoad {
    QImage image;    // the picture, when it was loaded
    QString message; // otherwise the report to show
    bool loaded() const { return message.isEmpty(); }
};

// Loads the figure that text names from position start (1-based) on, from
// the Bitmaps folder below programDir; names are matched without regard to
// case. A name that could reach a file outside that folder is looked up
// nowhere and reported as missing.
FigureLoad loadFigureFile(const QString& programDir, const QString& text, int start);

// The same figure at the resolution of its source (format/FigureName.h),
// for a window that draws it larger than its bitmap; a null picture where
// the folder has none, or none that is a PNG picture of at most
// maxFigureSourceSide pixels a side: the bitmap is drawn then.
inline constexpr int maxFigureSourceSide = 8192;
QImage loadFigureSource(const QString& programDir, const QString& text, int start);

} // namespace vel
