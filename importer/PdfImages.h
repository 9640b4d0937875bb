// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of a PDF file, read with QPDF: the image objects each page
// draws, found in the order its content draws them (into form objects too),
// with the place where each stands, and decoded to pictures laid on white.

#include <QImage>
#include <qpdf/QPDFObjectHandle.hh>
#include <QString>

namespace vel::importer {

// The most bytes a picture's data or a page's content may decode to.
constexpr qint64 maxPdfStreamSize = 64 * 1024 * 1024;

// Decodes an image object (a stream of /Subtype /Image) to a picture laid
// on white where its soft mask (/SMask), its stencil mask or its colour key
// (/Mask) leaves it transparent. Reads 1 to 16 bits a sample in DeviceGray,
// DeviceRGB, DeviceCMYK, CalGray, CalRGB, ICCBased (by its /N or its
// /Alternate), Indexed on any of those, and Separation; stencil masks
// (/ImageMask); Flate, LZW, RunLength, ASCII85 and ASCIIHex data, and JPEG
// (DCTDecode). Returns a null picture with a message for anything else, or
// for a picture larger than the importer takes.
QImage pdfImageOnWhite(QPDFObjectHandle image, QString& error);

} // namespace vel::importer
