// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of a PDF file in page order, placed among its lines.
#include "importer/Limits.h"
#include "reader/PdfImages.h"
#include "reader/PdfPlacing.h"
#include "reader/Pictures.h"

#include <QFile>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <vector>

namespace vel::importer {

// An endOfText outside the places, as any index is when the list is empty, gives the default
// TextEnd: known is false and page is 0, so reading begins at the first page and no picture is
// dropped for its height.
TextEnd textEnd(const PdfText& text, int endOfText) {
    if (endOfText < 0 || endOfText >= text.places.size())
        return {};
    return {true, text.places[endOfText].page, text.places[endOfText].top};
}

QString lateMessage(const QString& path) {
    return QStringLiteral("%1 takes longer than %2 seconds to read; it is not read")
        .arg(path)
        .arg(maxPdfSeconds);
}

QString tooManyPagesMessage(const QString& path) {
    return QStringLiteral("%1 has more than %2 pages").arg(path).arg(maxPdfPages);
}

QString damagedMessage(const QString& path, const std::exception& e) {
    return QStringLiteral("the pictures of %1 cannot be read: it is damaged (%2)")
        .arg(path, QString::fromStdString(e.what()));
}

QString tooManyPixelsMessage(const QString& path) {
    return QStringLiteral("the pictures of %1 decode to more than %2 million pixels in all; it "
                          "is not read")
        .arg(path)
        .arg(maxDocumentPixels / 1000000);
}

// Failures are kept as well, with their problem and 0 pixels, so a picture that cannot be decoded
// is tried only once. The reference returned stays valid while the cache lives, since later
// insertions into a std::map do not move its entries.
const DecodedPicture& PictureCache::decoded(QPDFObjectHandle image) {
    const QPDFObjGen id = image.getObjGen();
    auto found = m_pictures.find(id);
    if (found != m_pictures.end())
        return found->second;
    DecodedPicture d;
    QImage full = pdfImageOnWhite(image, d.problem);
    if (!full.isNull()) {
        // The cast comes before the product: 50000 by 50000 is 2.5 thousand million, more than a
        // 32-bit int holds.
        d.pixels = qint64(full.width()) * full.height();
        KeptPicture kept = keptPicture(full);
        d.picture = std::move(kept.picture);
        d.sourcePng = std::move(kept.sourcePng);
    }
    return m_pictures.emplace(id, std::move(d)).first->second;
}

bool PictureCache::holds(QPDFObjectHandle image) const {
    return m_pictures.count(image.getObjGen()) > 0;
}

bool PixelCount::add(QPDFObjectHandle image, qint64 pixels) {
    // insert().second is true only the first time an object is seen, so a picture of 3 million
    // pixels drawn on ten pages adds 3 million, not 30.
    if (m_counted.insert(image.getObjGen()).second)
        m_total += pixels;
    return m_total <= maxDocumentPixels;
}

bool placePictures(int p, const QList<DrawnImage>& drawn, double pageTop, const PdfText& text,
                   const TextEnd& end, PictureCache& cache, PixelCount& count,
                   QList<DocumentPicture>& out) {
    for (const DrawnImage& d : drawn) {
        // PDF heights grow upwards, while the text's places are measured down from the top of the
        // page. With pageTop 842, a picture at 700 gets top 142.
        const double top = pageTop - d.top;
        // Skipped before decoding, so a picture above the last line costs no time and no pixels.
        // One level with that line is kept.
        if (end.known && p == end.page && top < end.top)
            continue;
        // The paragraphs that begin before the picture.
        int position = 0;
        // Relies on text.places being in page order and, within a page, from the top down, as the
        // scan stops at the first paragraph that does not begin before the picture. With tops 50,
        // 120 and 300 on the page and none earlier, a picture at 142 gets position 2.
        while (position < text.places.size() &&
               (text.places[position].page < p ||
                (text.places[position].page == p && text.places[position].top < top)))
            ++position;
        DocumentPicture image;
        image.position = position;
        image.relId = d.name;
        image.member = QStringLiteral("page %1, image %2").arg(p + 1).arg(d.name);
        const DecodedPicture& decoded = cache.decoded(d.image);
        // The picture that passes the limit is not appended, but those before it stay in out.
        if (!count.add(d.image, decoded.pixels))
            return false;
        image.picture = decoded.picture;
        image.sourcePng = decoded.sourcePng;
        image.problem = decoded.problem;
        out.append(image);
    }
    return true;
}

bool readPdfPictures(const QByteArray& bytes, const QString& path, const PdfText& text,
                     int endOfText, QList<DocumentPicture>& out, QString& error,
                     const Deadline* since) {
    const Deadline own = Deadline::seconds(maxPdfSeconds);
    // A caller that has already spent time passes its own deadline, so this reading gets only what
    // is left of it.
    const Deadline& deadline = since ? *since : own;
    if (deadline.passed()) {
        error = lateMessage(path);
        return false;
    }
    const TextEnd end = textEnd(text, endOfText);
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // QPDF reads from this buffer without copying it, so bytes must outlive pdf; the path
        // serves only to name the input in QPDF's messages.
        pdf.processMemoryFile(QFile::encodeName(path).constData(), bytes.constData(),
                              size_t(bytes.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (int(pages.size()) > maxPdfPages) {
            error = tooManyPagesMessage(path);
            return false;
        }
        PictureCache cache;
        PixelCount count;
        for (int p = end.page; p < int(pages.size()); ++p) {
            QPDFPageObjectHelper& page = pages[size_t(p)];
            const QPDFObjectHandle::Rectangle crop = page.getCropBox().getArrayAsRectangle();
            const QList<DrawnImage> drawn = drawnImages(pdf, page, deadline);
            if (!placePictures(p, drawn, crop.ury, text, end, cache, count, out)) {
                error = tooManyPixelsMessage(path);
                return false;
            }
            // Checked after the page's pictures are placed, so that the time spent decoding them
            // counts too.
            if (deadline.passed()) {
                error = lateMessage(path);
                return false;
            }
        }
    } catch (const std::exception& e) {
        error = damagedMessage(path, e);
        return false;
    }
    return true;
}

} // namespace vel::importer
