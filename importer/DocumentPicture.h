// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture as the importer takes it from a published document, a Word
// document or a PDF file, before it becomes a figure (Figures.h).

#include <QByteArray>
#include <QSize>
#include <QString>

namespace vel::importer {

// A picture fitted to the figure area, as the reader gives it back: laid on
// white, in 32-bit RGB (each pixel the 32-bit word 0xffRRGGBB in the
// machine's byte order, as Qt's RGB32 images hold it), row after row from
// the top, without padding. The importer itself decodes no picture.
struct FittedPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels; // width * height * 4 bytes
    bool isNull() const { return width <= 0 || height <= 0; }
    QSize size() const { return {width, height}; }
    bool operator==(const FittedPicture&) const = default;
};

struct DocumentPicture {
    QString relId; // a Word document's relationship id that embeds it
    // The number of lines before it: the picture stands after line
    // position - 1 and before line position.
    int position = 0;
    QString member; // its name in a Word document's archive ("word/media/image1.png")
    QByteArray bytes;
    FittedPicture picture; // or the picture decoded already (by the reader)
    QString problem;       // why there is neither, when the reader knows
    // With the picture: it at its source's resolution, as the PNG file kept
    // beside the figure's BMP (reader/Pictures.h, sourcePicturePng); empty
    // where there is none.
    QByteArray sourcePng = {};
};

} // namespace vel::importer
