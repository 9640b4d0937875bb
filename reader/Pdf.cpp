// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/Pdf.h"

#include "importer/PublishedText.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <poppler-qt6.h>
#include <QHash>
#include <QRegularExpression>
#include <system_error>
#include <thread>
#include <vector>

namespace vel::importer {
namespace {

// The share of the page's height at its top and at its bottom where running
// headers, footers and page numbers stand.
constexpr double edgeShare = 0.12;
// A line that comes again at an edge on at least this share of the pages
// (and on two pages at least) is no text of the document.
constexpr double repeatShare = 0.4;
// A line repeated at one height is furniture when it is at least this share
// of all the lines at that height.
constexpr double exclusiveShare = 0.8;
// Lines at the same height within this many points.
constexpr double sameHeight = 3.0;
// A document of at least this many pages is laid out on two threads.
constexpr int minPagesToShare = 4;

const QRegularExpression digits(QStringLiteral("[0-9]+"));
const QRegularExpression pageNumber(
    QStringLiteral(R"(^[\s\-\x{2013}\x{2014}(\[]*(page\s*)?[0-9]{1,5}(\s*(of|/)\s*[0-9]{1,5})?)"
                   R"([\s\-\x{2013}\x{2014})\]]*$)"),
    QRegularExpression::CaseInsensitiveOption);

bool atEdge(const PdfLine& line, const QSizeF& page) {
    return line.box.top() < page.height() * edgeShare ||
           line.box.bottom() > page.height() * (1 - edgeShare);
}

// The lines a page holds at its top edge and at its bottom edge, by index:
// the first two and the last two of the page in height order that stand in
// the edge bands.
QList<qsizetype> edgeLines(const PdfPage& page) {
    QList<qsizetype> order;
    for (qsizetype i = 0; i < page.lines.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return page.lines[a].box.top() < page.lines[b].box.top();
    });
    QList<qsizetype> out;
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (k >= 2 && k < order.size() - 2)
            continue;
        if (atEdge(page.lines[order[k]], page.size))
            out.append(order[k]);
    }
    return out;
}

QString repeatKey(const QString& text) {
    QString key = text.simplified().toCaseFolded();
    key.replace(digits, QStringLiteral("#"));
    return key;
}

bool endsInBreakHyphen(const QString& text) {
    return text.size() >= 2 && text.back() == u'-' && text[text.size() - 2].isLetterOrNumber();
}

} // namespace

bool looksLikePdf(QByteArrayView head) {
    return head.first(std::min<qsizetype>(head.size(), 1024)).indexOf(QByteArrayView("%PDF-")) >= 0;
}

void dropPageFurniture(QList<PdfPage>& pages) {
    struct Seen {
        int page;
        qsizetype line;
        double top;
    };
    QHash<QString, QList<Seen>> byText;
    QList<QList<qsizetype>> drop(pages.size());
    int pagesWithText = 0;
    for (int p = 0; p < pages.size(); ++p) {
        if (!pages[p].lines.isEmpty())
            ++pagesWithText;
        for (qsizetype i : edgeLines(pages[p])) {
            const PdfLine& line = pages[p].lines[i];
            if (pageNumber.match(line.text).hasMatch())
                drop[p].append(i);
            else if (!beginsPublishedParagraph(line.text))
                byText[repeatKey(line.text)].append({p, i, line.box.top()});
        }
    }
    const int needed = std::max(2, int(std::ceil(pagesWithText * repeatShare)));
    auto near = [](double a, double b) { return std::abs(a - b) <= sameHeight; };
    // The height of every line of the pages, in order, so that the lines at
    // about one height are counted by two searches, not by a walk over all.
    std::vector<double> allTops;
    for (const PdfPage& page : pages) {
        for (const PdfLine& l : page.lines)
            allTops.push_back(l.box.top());
    }
    std::sort(allTops.begin(), allTops.end());
    auto linesNear = [&](double top) {
        const auto from = std::partition_point(allTops.begin(), allTops.end(),
                                               [&](double t) { return t < top && !near(t, top); });
        const auto to = std::partition_point(from, allTops.end(),
                                             [&](double t) { return t <= top || near(t, top); });
        return int(to - from);
    };
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) {
        if (it.value().size() < needed)
            continue;
        // The lines of this text in height order; for each, the window of
        // those at about its height, and the pages they stand on, move up
        // with it.
        QList<Seen> seen = it.value();
        std::stable_sort(seen.begin(), seen.end(),
                         [](const Seen& a, const Seen& b) { return a.top < b.top; });
        QHash<int, int> onPage; // lines in the window by page
        qsizetype low = 0, high = 0;
        for (const Seen& s : seen) {
            while (high < seen.size() && (seen[high].top <= s.top || near(seen[high].top, s.top))) {
                ++onPage[seen[high].page];
                ++high;
            }
            while (seen[low].top < s.top && !near(seen[low].top, s.top)) {
                if (--onPage[seen[low].page] == 0)
                    onPage.remove(seen[low].page);
                ++low;
            }
            // The pages on which it stands at about the same height.
            const qsizetype onPages = onPage.size();
            if (onPages < needed)
                continue;
            // Nearly every line at that height, on any page, is this one:
            // the text of the pages does not reach there.
            if (onPages >= linesNear(s.top) * exclusiveShare)
                drop[s.page].append(s.line);
        }
    }
    for (int p = 0; p < pages.size(); ++p) {
        QList<qsizetype>& gone = drop[p];
        std::sort(gone.begin(), gone.end());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        for (auto it = gone.crbegin(); it != gone.crend(); ++it)
            pages[p].lines.removeAt(*it);
    }
}

PdfText joinParagraphs(const QList<PdfPage>& pages) {
    PdfText out;
    out.pageCount = int(pages.size());
    // The right edge of the text: the edge most lines that were wrapped
    // reach; taken as the largest right end but for an outlier or two.
    QList<double> rights;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page.lines)
            rights.append(line.box.right());
    }
    std::sort(rights.begin(), rights.end());
    const double rightEdge =
        rights.isEmpty() ? 0
                         : rights[std::max<qsizetype>(0, rights.size() - 1 - rights.size() / 100)];

    const PdfLine* previous = nullptr;
    int previousPage = -1;
    for (int p = 0; p < pages.size(); ++p) {
        for (const PdfLine& line : pages[p].lines) {
            const QString text = line.text.trimmed();
            if (text.isEmpty())
                continue;
            bool starts = previous == nullptr || beginsPublishedParagraph(text);
            if (!starts) {
                const double height = std::max(previous->box.height(), line.box.height());
                // A blank the size of a quarter of the line's height.
                const double blank = height / 4;
                const bool endedShort =
                    previous->box.right() + blank + line.firstWordWidth < rightEdge - blank;
                bool apart = false;
                if (previousPage == p) {
                    const double gap = line.box.top() - previous->box.bottom();
                    // Apart by more than the spacing of lines, or above the
                    // line before (another block of text).
                    apart = gap > height * 0.6 || line.box.bottom() < previous->box.top();
                }
                starts = endedShort || apart;
            }
            if (starts) {
                out.lines.append(text);
                out.places.append({p, line.box.top()});
            } else {
                QString& last = out.lines.last();
                if (endsInBreakHyphen(last))
                    last += text;
                else
                    last += u' ' + text;
            }
            previous = &line;
            previousPage = p;
        }
    }
    return out;
}

namespace {

bool abortWhenLate(const QVariant& closure) {
    return static_cast<const Deadline*>(closure.value<void*>())->passed();
}

void ignorePopplerMessage(const QString&, const QVariant&) {}

// A word's text with its ligatures ("ﬁ", U+FB01) spelled out in letters.
QString spelledOut(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0xFB00 && c <= 0xFB06) {
            const QString letters = text.mid(i, 1).normalized(QString::NormalizationForm_KC);
            text.replace(i, 1, letters);
            i += letters.size() - 1;
        }
    }
    return text;
}

// The lines of one page: Poppler's words in reading order, each chained to
// the next word of its line; lines at the same height next to each other
// (text set apart by a tab) are one line.
PdfPage pageLines(const Poppler::Page& page, const Deadline& deadline) {
    PdfPage out;
    out.size = page.pageSizeF();
    const auto words = page.textList(Poppler::Page::Rotate0, abortWhenLate,
                                     QVariant::fromValue<void*>(const_cast<Deadline*>(&deadline)));
    const Poppler::TextBox* before = nullptr;
    for (const auto& word : words) {
        const QRectF box = word->boundingBox();
        bool sameLine = before && before->nextWord() == word.get();
        if (!sameLine && before && !out.lines.isEmpty()) {
            const QRectF& last = out.lines.last().box;
            const double overlap =
                std::min(last.bottom(), box.bottom()) - std::max(last.top(), box.top());
            sameLine =
                box.left() >= last.right() && overlap > 0.7 * std::min(last.height(), box.height());
        }
        if (sameLine) {
            PdfLine& line = out.lines.last();
            line.text += (before->hasSpaceAfter() || before->nextWord() != word.get())
                             ? u' ' + spelledOut(word->text())
                             : spelledOut(word->text());
            line.box = line.box.united(box);
        } else {
            out.lines.append({spelledOut(word->text()), box, box.width()});
        }
        before = word.get();
    }
    return out;
}

// The pages from..to-1 of a document, laid out in order until one cannot be
// read (its index in failedPage), the deadline passes or stop is set.
struct PageRun {
    QList<PdfPage> pages;
    int failedPage = -1;
    QString problem; // why the pages cannot be laid out within bounds
    std::exception_ptr exception;
};
void readPages(const Poppler::Document& document, int from, int to, const Deadline& deadline,
               const std::atomic<bool>& stop, PageRun& run) {
    for (int i = from; i < to && !deadline.passed() && !stop.load(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document.page(i);
        if (!page) {
            run.failedPage = i;
            return;
        }
        run.pages.append(pageLines(*page, deadline));
    }
}

// The pages of a document laid out on two threads, each with a Poppler
// document and a content check of its own (each is read by one thread at a
// time): each thread takes the next page no thread has taken, checks its
// content and then lays it out, so that neither waits for the other
// whatever the pages hold. The message is the one page order gives: a
// content past its bound (of the lowest such page) before a page that
// cannot be read (the lowest); the pages after the first of each are not
// looked at for it.
void readSharedPages(const QByteArray& bytes, const QString& path,
                     const Poppler::Document& document, int count, const Deadline& deadline,
                     PageRun& run) {
    QList<PdfPage> pages(count);
    PdfPage* const laidOut = pages.data(); // each page written by the thread that took it
    std::atomic<int> next{0};
    std::atomic<int> problemPage{count}; // the lowest page past its bound so far
    std::atomic<int> failedPage{count};  // the lowest page that cannot be read so far
    std::mutex mutex;
    QString problem;
    std::exception_ptr exception;
    auto lower = [](std::atomic<int>& to, int p) {
        int was = to.load();
        while (p < was && !to.compare_exchange_weak(was, p)) {
        }
    };
    auto work = [&](const Poppler::Document& pdf) {
        try {
            PdfContentCheck check(bytes, path, deadline);
            for (int p = next++; p < problemPage.load() && !deadline.passed(); p = next++) {
                if (QString error; !check.check(p, error)) {
                    const std::lock_guard lock(mutex);
                    if (p < problemPage.load()) {
                        problem = error;
                        lower(problemPage, p);
                    }
                    continue;
                }
                if (p >= failedPage.load())
                    continue;
                const std::unique_ptr<Poppler::Page> page = pdf.page(p);
                if (!page)
                    lower(failedPage, p);
                else
                    laidOut[p] = pageLines(*page, deadline);
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!exception)
                exception = std::current_exception();
            lower(problemPage, -1);
        }
    };
    std::thread second;
    try {
        second = std::thread([&] {
            std::unique_ptr<Poppler::Document> own;
            try {
                own = Poppler::Document::loadFromData(bytes);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!exception)
                    exception = std::current_exception();
                lower(problemPage, -1);
            }
            // Without a document of its own, this thread leaves every page
            // to the other.
            if (own)
                work(*own);
        });
    } catch (const std::system_error&) {
        // Without a thread to be had, this one reads every page.
    }
    work(document);
    if (second.joinable())
        second.join();
    if (exception)
        std::rethrow_exception(exception);
    if (problemPage.load() < count) {
        run.problem = problem;
        return;
    }
    const int readTo = failedPage.load();
    if (readTo < count)
        run.failedPage = readTo;
    run.pages = pages.mid(0, readTo);
}

} // namespace

bool readPdfText(const QByteArray& bytes, const QString& path, PdfText& out, QString& error) {
    const Deadline deadline = Deadline::seconds(maxPdfSeconds);
    if (bytes.isEmpty()) {
        error = QStringLiteral("%1 is empty").arg(path);
        return false;
    }
    if (!looksLikePdf(bytes)) {
        error = QStringLiteral("%1 is no PDF file (it does not begin with \"%PDF-\")").arg(path);
        return false;
    }
    // A file cut short lacks the end mark a PDF file closes with.
    if (bytes.right(1024).indexOf("%%EOF") < 0) {
        error = QStringLiteral("%1 is cut short: it does not end as a PDF file ends (\"%%EOF\")")
                    .arg(path);
        return false;
    }
    // Poppler lays a page's content out whole, whatever its size: a page
    // that decodes past its bound is refused before it is laid out. Loading
    // the document lays out nothing.
    Poppler::setDebugErrorFunction(ignorePopplerMessage, QVariant());
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    const int count = document && !document->isLocked() ? document->numPages() : 0;
    // A document of four pages or more is checked and laid out on two
    // threads, page by page (readSharedPages). A smaller one, or one refused
    // whole, is checked whole first, here.
    const bool share = count >= minPagesToShare && count <= maxPdfPages;
    PageRun first;
    if (share) {
        readSharedPages(bytes, path, *document, count, deadline, first);
        if (!first.problem.isEmpty()) {
            error = first.problem;
            return false;
        }
    } else {
        if (QString problem; !checkPdfContent(bytes, path, deadline, problem)) {
            error = problem;
            return false;
        }
        if (!document) {
            error = QStringLiteral("%1 cannot be read as a PDF file: it is damaged").arg(path);
            return false;
        }
        if (document->isLocked()) {
            error = QStringLiteral("%1 is locked with a password; the importer reads only PDF "
                                   "files anyone can open")
                        .arg(path);
            return false;
        }
        if (count <= 0) {
            error = QStringLiteral("%1 holds no page").arg(path);
            return false;
        }
        if (count > maxPdfPages) {
            error = QStringLiteral("%1 has %2 pages, more than the %3 the importer reads")
                        .arg(path)
                        .arg(count)
                        .arg(maxPdfPages);
            return false;
        }
        const std::atomic<bool> stop{false};
        readPages(*document, 0, count, deadline, stop, first);
    }
    if (first.failedPage >= 0) {
        error = QStringLiteral("%1: page %2 cannot be read").arg(path).arg(first.failedPage + 1);
        return false;
    }
    QList<PdfPage>& pages = first.pages;
    const bool anyText = std::any_of(pages.cbegin(), pages.cend(),
                                     [](const PdfPage& page) { return !page.lines.isEmpty(); });
    if (deadline.passed()) {
        error = QStringLiteral("%1 takes longer than %2 seconds to read; it is not read")
                    .arg(path)
                    .arg(maxPdfSeconds);
        return false;
    }
    if (!anyText) {
        error = QStringLiteral("%1 holds no text (its pages may be scanned pictures)").arg(path);
        return false;
    }
    dropPageFurniture(pages);
    out = joinParagraphs(pages);
    return true;
}

} // namespace vel::importer
