// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FigureFile.h"

#include "files/FileNames.h"
#include "format/FigureName.h"
#include "platform/Bitmap.h"

namespace vel {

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
    if (!figureNameStaysInFolder(fileName) || !fileExists(programDir, relative)) {
        result.message = figureMissingText(figurePath(programDir, fileName));
        return result;
    }
    const BitmapLoad load = loadBitmap(matchCase(programDir, relative));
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

} // namespace vel
