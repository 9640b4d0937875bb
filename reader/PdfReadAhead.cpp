// SPDX-License-Identifier: GPL-3.0-or-later
// The read ahead of a PDF file's pictures, on a thread of its own while
// Poppler reads the text.
#include "importer/Limits.h"
#include "reader/Pdf.h"
#include "reader/PdfPlacing.h"

#include <algorithm>
#include <atomic>
#include <QFile>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <system_error>
#include <thread>
#include <vector>

namespace vel::importer {

// What the thread of a PdfPictureReader finds, handed over when it ends.
// It follows the pages from the last one back, as the pictures after the
// text stand on the last pages, and decodes their images while the text is
// read, up to readAheadBytes of pictures; it goes on only while the end of
// the text is unknown or not yet reached. Whatever it does not cover is
// read once the end is known. A file QPDF warns about (damaged, repaired on
// the way) may read differently in another order: its read-ahead is
// dropped and the file read in page order as a whole, as without it.
struct PdfPictureReader::State {
    QByteArray bytes;
    QString path;
    std::thread thread;
    // The page where the text ends once known, -1 before.
    std::atomic<int> endPage{-1};
    std::atomic<bool> abandon{false};
    Deadline deadline = Deadline::seconds(maxPdfSeconds);

    // Owned by the thread until it ends.
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
    struct Page {
        double top = 0; // of the crop box
        QList<DrawnImage> drawn;
    };
    std::vector<Page> walked;
    PictureCache cache;
    int firstWalked = -1; // the images of every page from it on are noted
    bool usable = false;

    void run();
};

namespace {

// The bytes an image object would decode to, as its dictionary gives its
// size; 0 when it gives none.
qint64 announcedBytes(QPDFObjectHandle image) {
    QPDFObjectHandle dict = image.getDict();
    QPDFObjectHandle w = dict.getKey("/Width");
    QPDFObjectHandle h = dict.getKey("/Height");
    if (!w.isInteger() || !h.isInteger() || w.getIntValue() <= 0 || h.getIntValue() <= 0 ||
        w.getIntValue() > maxPictureSide || h.getIntValue() > maxPictureSide)
        return 0;
    return w.getIntValue() * h.getIntValue() * qint64(sizeof(QRgb));
}

} // namespace

void PdfPictureReader::State::run() {
    try {
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(QFile::encodeName(path).constData(), bytes.constData(),
                              size_t(bytes.size()));
        pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (int(pages.size()) > maxPdfPages)
            return;
        walked.resize(pages.size());
        qint64 kept = 0;
        qsizetype noted = 0;
        auto needed = [&](int p) {
            const int end = endPage.load();
            return !abandon.load() && (end < 0 || p >= end);
        };
        for (int p = int(pages.size()) - 1; p >= 0 && needed(p); --p) {
            Page& page = walked[size_t(p)];
            page.top = pages[size_t(p)].getCropBox().getArrayAsRectangle().ury;
            page.drawn = drawnImages(pdf, pages[size_t(p)], deadline, &abandon);
            if (abandon.load() || deadline.passed() || pdf.anyWarnings())
                return;
            noted += page.drawn.size();
            if (noted > readAheadImages)
                return;
            for (qsizetype k = 0; k < page.drawn.size() && needed(p); ++k) {
                const QPDFObjectHandle& image = page.drawn[k].image;
                const qint64 size = announcedBytes(image);
                if (size == 0 || kept + size > readAheadBytes || cache.holds(image))
                    continue;
                cache.decoded(image);
                kept += size;
            }
            firstWalked = p;
        }
        usable = !pdf.anyWarnings();
    } catch (...) {
        // Read again in page order, where the message is made.
        usable = false;
    }
}

PdfPictureReader::PdfPictureReader(const QByteArray& bytes, const QString& path)
    : d(std::make_unique<State>()) {
    d->bytes = bytes;
    d->path = path;
    try {
        d->thread = std::thread([state = d.get()] { state->run(); });
    } catch (const std::system_error&) {
        // No thread to be had: read() reads the file in page order.
    }
}

PdfPictureReader::~PdfPictureReader() {
    if (d->thread.joinable()) {
        d->abandon = true;
        d->thread.join();
    }
}

bool PdfPictureReader::read(const PdfText& text, int endOfText, QList<DocumentPicture>& out,
                            QString& error) {
    const TextEnd end = textEnd(text, endOfText);
    d->endPage = end.page;
    if (d->thread.joinable())
        d->thread.join();
    if (d->usable && d->firstWalked >= 0 && d->firstWalked <= end.page) {
        QList<DocumentPicture> pictures;
        PixelCount count;
        try {
            for (int p = end.page; p < int(d->walked.size()); ++p) {
                State::Page& page = d->walked[size_t(p)];
                if (!placePictures(p, page.drawn, page.top, text, end, d->cache, count, pictures)) {
                    error = tooManyPixelsMessage(d->path);
                    return false;
                }
                if (d->deadline.passed()) {
                    error = lateMessage(d->path);
                    return false;
                }
            }
            if (!d->pdf.anyWarnings()) {
                out += pictures;
                return true;
            }
        } catch (const std::exception&) {
        }
    }
    // What the read-ahead found cannot stand for the file: read it as a
    // whole.
    return readPdfPictures(d->bytes, d->path, text, endOfText, out, error, &d->deadline);
}

} // namespace vel::importer
