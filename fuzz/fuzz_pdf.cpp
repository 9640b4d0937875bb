// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's PDF front, after the PDF library: the lines of the pages
// as the library hands them over, with the furniture of the pages dropped
// and the lines joined into paragraphs; and whole PDF files imported. The
// libraries themselves (Poppler, QPDF) are fuzzed by their own projects.
//
// Input: bytes that begin with "%PDF-" are a PDF file, imported into an
// empty program folder (the checks of ImportHarness.h: that covers the
// walk of the pages' content for the pictures, their order and their
// decoding). Any other bytes are pages of lines: a form feed starts a new
// page; each line is four bytes of geometry (left edge, gap to the line
// before, width, height) and its text up to a line feed.
//
// What must hold of the lines: dropping the furniture only removes lines,
// in order, and never one that begins a paragraph of the published text
// unless it is a page number; joining keeps every character of the lines it
// is given, in order (only blanks between lines come and go); each
// paragraph has its place on a page, in page order.

#include "fuzz/FuzzCheck.h"
#include "fuzz/ImportHarness.h"
#include "importer/PublishedText.h"
#include "reader/Pdf.h"

#include <cstddef>
#include <cstdint>

using namespace vel;
using namespace vel::importer;
using fuzz::require;

namespace {

constexpr double pageWidth = 612;
constexpr double pageHeight = 792;

QList<PdfPage> pagesOf(QByteArrayView input) {
    QList<PdfPage> pages{PdfPage{QSizeF(pageWidth, pageHeight), {}}};
    double y = 0;
    qsizetype i = 0;
    while (i < input.size()) {
        if (input[i] == '\f') {
            pages.append(PdfPage{QSizeF(pageWidth, pageHeight), {}});
            y = 0;
            ++i;
            continue;
        }
        if (input.size() - i < 4)
            break;
        const auto b = [&](qsizetype k) {
            return double(static_cast<unsigned char>(input[i + k]));
        };
        const double left = b(0);
        const double gap = b(1) / 8;
        const double width = 1 + b(2) * 2;
        const double height = 1 + b(3) / 16;
        i += 4;
        const qsizetype end = input.sliced(i).indexOf('\n');
        const QByteArrayView text = end < 0 ? input.sliced(i) : input.sliced(i, end);
        i += text.size() + 1;
        if (y + gap + height > pageHeight) {
            pages.append(PdfPage{QSizeF(pageWidth, pageHeight), {}});
            y = 0;
        }
        y += gap;
        PdfLine line;
        line.text = QString::fromUtf8(text);
        line.box = QRectF(left, y, width, height);
        const qsizetype blank = line.text.indexOf(u' ');
        line.firstWordWidth =
            line.text.isEmpty()
                ? 0
                : width * double(blank < 0 ? line.text.size() : blank) / double(line.text.size());
        pages.last().lines.append(line);
        y += height;
    }
    return pages;
}

QString withoutBlanks(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

bool looksLikePageNumber(const QString& text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c.isLetter() && !QStringLiteral("pageofPAGEOF").contains(c))
            return false;
    }
    return digit;
}

void checkFurniture(const QList<PdfPage>& before, const QList<PdfPage>& after) {
    require(after.size() == before.size(), QStringLiteral("pages came or went"));
    for (qsizetype p = 0; p < before.size(); ++p) {
        qsizetype k = 0;
        for (const PdfLine& line : before[p].lines) {
            if (k < after[p].lines.size() && after[p].lines[k].text == line.text &&
                after[p].lines[k].box == line.box) {
                ++k;
                continue;
            }
            require(!beginsPublishedParagraph(line.text.trimmed()) ||
                        looksLikePageNumber(line.text),
                    [&] {
                        return QStringLiteral("page %1: \"%2\" begins a paragraph but was dropped")
                            .arg(p + 1)
                            .arg(line.text);
                    });
        }
        require(k == after[p].lines.size(),
                [&] { return QStringLiteral("page %1 gained or reordered lines").arg(p + 1); });
    }
}

void checkJoined(const QList<PdfPage>& pages, const PdfText& text) {
    require(
        text.lines.size() == text.places.size(),
        QStringLiteral("%1 paragraphs, %2 places").arg(text.lines.size()).arg(text.places.size()));
    require(text.pageCount == pages.size(), QStringLiteral("the page count is wrong"));
    QString given;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page.lines)
            given += withoutBlanks(line.text);
    }
    QString joined;
    int page = 0;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QString& line = text.lines[i];
        require(!line.isEmpty() && !line.front().isSpace() && !line.back().isSpace(),
                [&] { return QStringLiteral("paragraph %1 is \"%2\"").arg(i + 1).arg(line); });
        require(text.places[i].page >= page && text.places[i].page < pages.size(), [&] {
            return QStringLiteral("paragraph %1 stands on page %2")
                .arg(i + 1)
                .arg(text.places[i].page);
        });
        page = text.places[i].page;
        joined += withoutBlanks(line);
    }
    require(joined == given, [&] {
        return QStringLiteral("the paragraphs hold \"%1\", the lines \"%2\"").arg(joined, given);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (input.startsWith("%PDF-")) {
        fuzz::importAndCheck(input, QStringLiteral("pool.pdf"));
        return 0;
    }
    const QList<PdfPage> pages = pagesOf(input);
    checkJoined(pages, joinParagraphs(pages));
    QList<PdfPage> kept = pages;
    dropPageFurniture(kept);
    checkFurniture(pages, kept);
    checkJoined(kept, joinParagraphs(kept));
    return 0;
}
