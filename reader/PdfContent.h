// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content walk of a PDF page, read with QPDF: the image objects a page
// draws, in the order its content draws them (into form objects too), each
// with the top of the place where it stands; and the check that a page's
// content decodes within its bound before anything lays it out.

#include "importer/Deadline.h"

#include <atomic>
#include <QByteArray>
#include <QList>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <QString>

namespace vel::importer {

// An image a page draws: the object, its name in the page's resources, and
// the top of the place where it stands, in points from the page's bottom.
struct DrawnImage {
    QPDFObjectHandle image;
    QString name;
    double top = 0;
};

// The images a page draws, in the order it draws them. Follows q, Q and cm,
// and Do of an image or of a form object (to maxFormDepth), at most
// maxDrawn images; content that decodes to more than maxPdfContentSize is
// not followed. Stops once the deadline has passed or abandon is set.
QList<DrawnImage> drawnImages(QPDF& pdf, QPDFPageObjectHelper& page, const Deadline& deadline,
                              const std::atomic<bool>* abandon = nullptr);

} // namespace vel::importer
