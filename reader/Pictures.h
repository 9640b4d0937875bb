// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of outside documents, decoded in the reader process: each by
// the decoder of its own format only, bounded, laid on white and fitted to
// the figure area, in the form the reader gives back (FittedPicture), and
// at their source's resolution as PNG files.

#include "importer/DocumentPicture.h"
#include "importer/Inputs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace vel::importer {

// The format a picture's bytes say they are, by their first bytes: "png",
// "jpeg", "gif" or "bmp", the only ones read; empty for any other (SVG among
// them, which can name other files to be read).
QByteArray pictureFormat(QByteArrayView head);

// Decodes a picture with the decoder of the format its bytes say they are
// and no other, refusing one past maxPictureSide or maxPicturePixels from
// its header. Returns a null picture with a message otherwise.
QImage decodePicture(const QByteArray& picture, QString& error);

// A picture as the figure window shows it: laid on white where it is
// transparent, in 32-bit RGB, scaled down to fit 512 x 320 with its aspect
// ratio kept (never up).
FittedPicture fittedPicture(QImage image);

// The picture at the resolution of the document it comes from, laid on
// white where it is transparent, as the PNG file the importer keeps beside
// the figure's BMP (format/FigureName.h, figureSourceName), so that a
// window with more room than the figure window draws it sharp. Empty for a
// picture past maxSourcePictureSide pixels a side or whose PNG would be
// larger than maxSourcePngBytes: the BMP alone is kept.
QByteArray sourcePicturePng(const QImage& picture);

// A document's picture as the importer keeps it: fitted to the figure
// area (fittedPicture) and as the PNG of its source (sourcePicturePng), the
// two made side by side, on a thread of their own for the PNG where one
// can be had.
struct KeptPicture {
    FittedPicture picture;
    QByteArray sourcePng;
};
KeptPicture keptPicture(const QImage& picture);

// Whether keptPicture makes the PNG of its source (so it does unless told
// otherwise): the reader process of a check, whose pictures' PNGs are never
// written, is told once at its start.
void keepSourcePngs(bool keep);

// The pictures after each pool's text, decoded by their own format once
// each, fitted to the figure area and kept at their resolution as PNG
// (sourcePicturePng), without their bytes; the pictures
// within the text, which no figure takes, are left out. False with the
// input's error (and no pools) once the document's pictures decode to more
// than maxDocumentPixels. path names the input in the message.
bool decodeDocumentPictures(InputRead& read, const QString& path);

// A picture file given by name, read up to its bound (bytes), decoded and
// fitted; or a null picture with the message of the run's error. The
// reading of its bytes and their decoding are two steps, as the reader
// shuts itself off from the file system between them.
struct PictureFile {
    QByteArray bytes;
    QString error;
};
PictureFile gatherPicture(const QString& path);
FittedPicture decodePictureFile(const PictureFile& file, const QString& path, QString& error);

} // namespace vel::importer
