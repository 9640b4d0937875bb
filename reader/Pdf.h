// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a published pool from a PDF file. The text comes from Poppler,
// laid out in lines: the lines are joined back into the paragraphs of the
// document, without what a page adds around its text (running headers and
// footers, page numbers). The pictures come from QPDF, read as the image
// objects the pages draw, in the order the pages draw them (see
// PdfImages.h). The result is the form a Word document is read into.

#include "importer/Deadline.h"
#include "importer/DocumentPicture.h"
#include "importer/Limits.h"

#include <memory>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace vel::importer {

// Whether bytes begin like a PDF file: "%PDF-" within the first 1024 bytes.
bool looksLikePdf(QByteArrayView head);

// One line as a page lays it out, in points from the page's top left corner.
struct PdfLine {
    QString text;
    QRectF box;
    double firstWordWidth = 0; // the width of its first word
};

struct PdfPage {
    QSizeF size;
    QList<PdfLine> lines; // in reading order
};

// Where a paragraph begins: its page (from 0) and the top of its first line.
struct PdfPlace {
    int page = 0;
    double top = 0;
};

struct PdfText {
    QStringList lines;      // the paragraphs
    QList<PdfPlace> places; // one per paragraph
    int pageCount = 0;
};

// Drops what pages add around the text: a line at the top or bottom edge of
// its page that comes again at the same height on many pages (its digits
// aside, so "Page 3 of 9" comes again as "Page 4 of 9") where the text of
// the pages does not reach, and a lone page number at either edge. A line
// that begins a paragraph of the published text ("D. All these choices are
// correct", "~~") is never taken for furniture, however often it comes.
void dropPageFurniture(QList<PdfPage>& pages);

// Joins the lines into paragraphs. A line continues the paragraph of the
// line before it unless it begins a paragraph of the published text (a
// question's id line, an answer, "~~", a header...), it stands apart from
// the line before by more than the spacing of lines, or the line before
// ended short of the right edge of the text by more than the new line's
// first word (which would have fitted there). Lines are joined with one
// blank; a line that ends in a hyphen after a letter or digit is joined without
// one, as the hyphen was where the words were broken.
PdfText joinParagraphs(const QList<PdfPage>& pages);

// Whether a PDF file's pages can be laid out within bounds, page by page:
// check(p) is false with error naming path where page p's content, with
// the form objects it draws, decodes to more than maxPdfContentSize; true
// also where QPDF cannot read the file, and for every page after one QPDF
// could not follow (the text's reader then says what is wrong with it).
// Each check stops once the deadline has passed. The file is parsed once,
// by a QPDF instance of the check's own: one check a thread.
class PdfContentCheck {
public:
    PdfContentCheck(const QByteArray& bytes, const QString& path, const Deadline& deadline);
    ~PdfContentCheck();
    PdfContentCheck(const PdfContentCheck&) = delete;
    PdfContentCheck& operator=(const PdfContentCheck&) = delete;
    bool check(int p, QString& error);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The check of the pages from..to-1 (from 0), in order.
bool checkPdfContent(const QByteArray& bytes, const QString& path, const Deadline& deadline,
                     QString& error, int from = 0, int to = maxPdfPages);

// Reads the text of a PDF file's bytes. Returns false with a message naming
// path on a file that is damaged, cut short, locked with a password, holds
// no page or no text, has more than maxPdfPages pages, a page whose content
// decodes to more than maxPdfContentSize, or takes longer than maxPdfSeconds.
bool readPdfText(const QByteArray& bytes, const QString& path, PdfText& out, QString& error);

// Reads a PDF file: its text as lines and the pictures drawn after the line
// at index fromLine (its page and below it, and the later pages) as
// DocumentPicture entries in the order the pages draw them. bytes are the whole
// file. The end of the text is known only once the lines are parsed, so
// endOfText gives it: the index of the line that ends the text, or -1 for
// pictures from the first page on. The time limit runs from the start of
// this read, or from since where the pictures' time began earlier (with a
// read ahead that cannot stand).
bool readPdfPictures(const QByteArray& bytes, const QString& path, const PdfText& text,
                     int endOfText, QList<DocumentPicture>& out, QString& error,
                     const Deadline* since = nullptr);

// Reads the pictures of a PDF file as readPdfPictures does, giving the same
// pictures and the same messages, but begins on a thread of its own as soon
// as it is made, so that QPDF's reading of the file and the decoding of the
// pictures on its last pages go on while Poppler reads the text. It keeps
// at most 64 MB of pictures read ahead; the rest is read once the end of
// the text is known. Made before readPdfText; read() once the lines are
// parsed. Its time limit runs from when it is made, the read ahead and what
// read() does after it together. Destroying it without read() stops the
// thread at the next image.
class PdfPictureReader {
public:
    PdfPictureReader(const QByteArray& bytes, const QString& path);
    ~PdfPictureReader();
    PdfPictureReader(const PdfPictureReader&) = delete;
    PdfPictureReader& operator=(const PdfPictureReader&) = delete;

    bool read(const PdfText& text, int endOfText, QList<DocumentPicture>& out, QString& error);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace vel::importer
