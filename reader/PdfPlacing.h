// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The importer's own parts of reading a PDF file's pictures, shared by the
// reading in page order (PdfPictures.cpp) and the read ahead
// (PdfReadAhead.cpp): where the text ends, each image decoded once however
// often it is drawn, the pixels of a document counted, and the pictures
// placed among the lines.

#include "importer/DocumentPicture.h"
#include "reader/Pdf.h"
#include "reader/PdfContent.h"

#include <map>
#include <QImage>
#include <QList>
#include <qpdf/QPDFObjGen.hh>
#include <QString>
#include <set>

namespace vel::importer {

// Where the pictures the text is followed by begin: the page where the text
// ends and the top of its last line, or the first page.
struct TextEnd {
    bool known = false;
    int page = 0;
    double top = 0;
};

TextEnd textEnd(const PdfText& text, int endOfText);

QString lateMessage(const QString& path);
QString tooManyPagesMessage(const QString& path);
QString damagedMessage(const QString& path, const std::exception& e);
QString tooManyPixelsMessage(const QString& path);

// An image decoded, laid on white and fitted to the figure area, or why it
// cannot be; with the pixels it decoded to.
struct DecodedPicture {
    FittedPicture picture;
    QByteArray sourcePng; // the picture at its source's resolution
    QString problem;
    qint64 pixels = 0;
};

// The images of one file, each decoded once, by object.
class PictureCache {
public:
    const DecodedPicture& decoded(QPDFObjectHandle image);
    bool holds(QPDFObjectHandle image) const;

private:
    std::map<QPDFObjGen, DecodedPicture> m_pictures;
};

// The pixels the pictures of a document decode to, each image counted once.
class PixelCount {
public:
    // Counts the image; false once the document's pictures pass
    // maxDocumentPixels.
    bool add(QPDFObjectHandle image, qint64 pixels);

private:
    std::set<QPDFObjGen> m_counted;
    qint64 m_total = 0;
};

// Appends the pictures page p of a file contributes after the end of its
// text, from the images it draws. False once the document's pictures pass
// maxDocumentPixels.
bool placePictures(int p, const QList<DrawnImage>& drawn, double pageTop, const PdfText& text,
                   const TextEnd& end, PictureCache& cache, PixelCount& count,
                   QList<DocumentPicture>& out);

} // namespace vel::importer
