// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FigureFile.h"

#include "files/FileNames.h"
#include "format/FigureName.h"
#include "platform/Bitmap.h"

#include <QImageReader>

namespace vel {

// Turns a figure reference found in a question's text into a picture from the Bitmaps folder, or
// into the text of a report. Both loaders derive a file name from the text, check that name before
// they touch the disk, and open the spelling the disk uses. loadFigureFile puts a failure into
// message, which loaded() tests, while loadFigureSource answers a failure with a null image and no
// report.
QString figurePath(const QString& programDir, const QString& fileName) {
    return programDir + QLatin1String(bitmapsFolder) + pathDelim + fileName;
}

QString figureMissingText(const QString& path) {
    return QStringLiteral("Sorry, can' find the picture file\r") + path + QStringLiteral(".") +
           QStringLiteral("\r") + QStringLiteral("Pictures for figures must be in the Bitmaps") +
           QStringLiteral("\r") + QStringLiteral("subdirectory of the Velmora program directory.");
}

QString figureOpenFailedText(const QString& error) {
    return QStringLiteral("Sorry--") + error +
           QStringLiteral("\rIf another program is using this picture file,") +
           QStringLiteral("\rclose that program and try again.");
}

QString figureMangledText(const QString& error) {
    return QStringLiteral("Sorry--") + error +
           QStringLiteral("\rThis picture file must have gotten") +
           QStringLiteral("\rmangled.  Try re-installing the program.");
}

FigureLoad loadFigureFile(const QString& programDir, const QString& text, int start) {
    const QString fileName = figureFileName(text, start);
    const QString relative = QLatin1String(bitmapsFolder) + pathDelim + fileName;
    FigureLoad result;
    // The name check stands first so that || keeps a refused name from ever reaching fileExists.
    if (!figureNameStaysInFolder(fileName) || !fileExists(programDir, relative)) {
        result.message = figureMissingText(figurePath(programDir, fileName));
        return result;
    }
    const BitmapLoad load = loadBitmap(matchCase(programDir, relative));
    // Each outcome fills either image or message. An outcome that filled neither would count as
    // loaded, because loaded() looks only at message.
    switch (load.outcome) {
    case BitmapLoad::Outcome::Loaded:
        result.image = load.image;
        break;
    case BitmapLoad::Outcome::CannotOpen:
        result.message = figureOpenFailedText(load.error);
        break;
    case BitmapLoad::Outcome::NotValid:
        result.message = figureMangledText(load.error);
        break;
    }
    return result;
}

QImage loadFigureSource(const QString& programDir, const QString& text, int start) {
    const QString fileName = figureSourceFileName(text, start);
    const QString relative = QLatin1String(bitmapsFolder) + pathDelim + fileName;
    if (!figureNameStaysInFolder(fileName) || !fileExists(programDir, relative))
        return {};
    // A PNG only, read by its own decoder, its size checked from its header
    // before any pixel is.
    QImageReader reader(matchCase(programDir, relative), "png");
    reader.setDecideFormatFromContent(false);
    // The limit is in megabytes: 8192 x 8192 pixels at 4 bytes each take exactly 256 MB, so the
    // largest size admitted below still fits.
    reader.setAllocationLimit(256);
    const QSize size = reader.size();
    // The size is also invalid when the file cannot be opened or its header read.
    if (!size.isValid() || size.width() > maxFigureSourceSide ||
        size.height() > maxFigureSourceSide)
        return {};
    return reader.read();
}

} // namespace vel
