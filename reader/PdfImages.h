// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of a PDF file, read with QPDF: an image object decoded to a
// picture laid on white. The walk that finds the images a page draws is in
// PdfContent.h; their placing among the text, and the read ahead, in Pdf.h.

#include "importer/Limits.h"

#include <QImage>
#include <qpdf/QPDFObjectHandle.hh>
#include <QString>
#include <string>

namespace vel::importer {

// Decodes an image object (a stream of /Subtype /Image) to a picture laid
// on white where its soft mask (/SMask), its stencil mask or its colour key
// (/Mask) leaves it transparent. Reads 1 to 16 bits a sample in DeviceGray,
// DeviceRGB, DeviceCMYK, CalGray, CalRGB, ICCBased (by its /N or its
// /Alternate), Indexed on any of those, and Separation; stencil masks
// (/ImageMask); Flate, LZW, RunLength, ASCII85 and ASCIIHex data, and JPEG
// (DCTDecode). Returns a null picture with a message for anything else, or
// for a picture larger than the importer takes.
QImage pdfImageOnWhite(QPDFObjectHandle image, QString& error);

// The data of a stream with every filter undone (JPEG data aside), at most
// limit bytes (expected, when known, is reserved at once). Returns false
// with a message otherwise: "its data decodes to more than N MB" past the
// limit, "its data cannot be decoded..." on data the filters refuse.
bool pdfStreamData(QPDFObjectHandle stream, qint64 limit, std::string& out, QString& error,
                   qint64 expected = 0);

} // namespace vel::importer
