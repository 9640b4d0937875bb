// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture as the importer takes it from a published document, a Word
// document or a PDF file, before it becomes a figure (Figures.h).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vel::importer {

struct DocumentPicture {
    QString relId; // a Word document's relationship id that embeds it
    // The number of lines before it: the picture stands after line
    // position - 1 and before line position.
    int position = 0;
    QString member; // its name in a Word document's archive ("word/media/image1.png")
    QByteArray bytes;
    QImage picture;            // or the picture decoded already (from a PDF file)
    QString problem;           // why there is neither, when the reader knows
    QByteArray sourcePng = {}; // with the picture: it at its source's resolution (Figures.h)
};

} // namespace vel::importer
