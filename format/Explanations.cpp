// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Explanations.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "format/PoolCatalog.h"

#include <algorithm>
#include <cerrno>
#include <functional>

namespace vel {

// Turns the text file beside a pool into records keyed by question identity, and a record into
// plain or rich text. readExplanations reads the file and hands its bytes to parseExplanations,
// which cuts them into blocks at blank lines; the parser makes a record or a problem of each
// block. Repeated identities are weeded out after the last block, and that step also fills the
// index find uses. The text functions rely on the parser having refused unpaired emphasis marks.
QString explanationFileName(const QString& poolFileName) {
    return besidePoolFileName(poolFileName, QStringLiteral("WHY"));
}

const Explanation* Explanations::find(QuestionIdentity identity) const {
    const auto it = byIdentity.constFind(identity);
    // The pointer leads into records, so it holds only while this set lives and its list is
    // unchanged.
    return it == byIdentity.constEnd() ? nullptr : &records[*it];
}

namespace {

struct Line {
    QByteArrayView bytes; // without its LF and a CR before it
    int number = 0;       // from 1
};

bool blank(QByteArrayView line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A character no text line may hold: a control character (TAB among
// them), or a line or paragraph separator, which would break the line.
bool forbidden(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029);
}

// Collects the result in out. record is called for the blocks in file order, then dropRepeated
// once: until it has run, byIdentity is empty and repeated records are still in the list.
class Parser {
public:
    void problem(int line, const QString& reason) {
        ++out.problemCount;
        out.problems.append({line, reason});
    }

    // One record: lines without an empty one between them.
    void record(const QList<Line>& lines) {
        Line head = lines.first();
        // Blanks after the identity would otherwise be handed to parseIdentity as part of it.
        while (head.bytes.endsWith(' ') || head.bytes.endsWith('\t'))
            head.bytes.chop(1);
        Explanation e;
        e.line = head.number;
        const qsizetype tab = head.bytes.indexOf('\t');
        // Without a TAB there is no identity and the id stays empty, so the one test below catches
        // that case too.
        const std::optional<QuestionIdentity> identity =
            tab < 0 ? std::nullopt : parseIdentity(head.bytes.sliced(tab + 1));
        e.publishedId = QString::fromLatin1(head.bytes.first(tab < 0 ? 0 : tab));
        if (!identity || !isPublishedId(e.publishedId) || !head.bytes.isValidUtf8()) {
            problem(head.number,
                    head.bytes.startsWith('#')
                        ? QStringLiteral("a comment stands only before the first record")
                        : QStringLiteral("a record begins with the question's published id, a "
                                         "TAB and its identity (16 hexadecimal digits, lower "
                                         "case)"));
            return;
        }
        e.identity = *identity;
        if (lines.size() == 1) {
            problem(head.number, QStringLiteral("the record has no text"));
            return;
        }
        qsizetype length = 0;
        // The record joins the list only after the loop, so a single bad line drops all of it, and
        // the first bad line is the one reported.
        for (qsizetype k = 1; k < lines.size(); ++k) {
            const Line& line = lines[k];
            if (!line.bytes.isValidUtf8()) {
                problem(line.number, QStringLiteral("the line is not UTF-8 text"));
                return;
            }
            // Blanks and TABs at the ends go before the check, so a TAB is refused only within the
            // text.
            const QString text = QString::fromUtf8(line.bytes).trimmed();
            if (std::any_of(text.begin(), text.end(), forbidden)) {
                problem(line.number, QStringLiteral("the text holds a control character"));
                return;
            }
            // Counted line by line: an emphasis opened in one paragraph cannot close in the next.
            if (text.count(u'*') % 2 != 0) {
                problem(line.number, QStringLiteral("an emphasis mark \"*\" has no partner"));
                return;
            }
            // The limit is on the sum of the paragraphs, in UTF-16 units; exactly
            // maxExplanationLength still passes.
            length += text.size();
            if (length > maxExplanationLength) {
                problem(line.number, QStringLiteral("the text is longer than %1 characters")
                                         .arg(maxExplanationLength));
                return;
            }
            e.paragraphs.append(text);
        }
        out.records.append(e);
    }

    // Every record of an identity given more than once goes: which of them
    // explains the question cannot be told.
    void dropRepeated() {
        QHash<QuestionIdentity, int> first;
        QList<bool> repeated(out.records.size(), false);
        for (int k = 0; k < out.records.size(); ++k) {
            const auto it = first.constFind(out.records[k].identity);
            if (it == first.constEnd()) {
                first.insert(out.records[k].identity, k);
                continue;
            }
            // The first record stays the point of reference: with one identity at records 0, 2 and
            // 5, both later ones are reported against 0 and all three are marked.
            repeated[*it] = repeated[k] = true;
            problem(out.records[k].line,
                    QStringLiteral("the identity %1 was given on line %2 already; no record of "
                                   "it is used")
                        .arg(identityText(out.records[k].identity))
                        .arg(out.records[*it].line));
        }
        QList<Explanation> kept;
        for (int k = 0; k < out.records.size(); ++k) {
            if (!repeated[k]) {
                // The index is the place the record is about to take in kept, not its old one: if
                // records 1 and 2 of four are dropped, record 3 is entered as 1.
                out.byIdentity.insert(out.records[k].identity, int(kept.size()));
                kept.append(out.records[k]);
            }
        }
        out.records = kept;
    }

    Explanations out;
};

} // namespace

Explanations parseExplanations(QByteArrayView bytes) {
    // Left in place, the mark would hide a "#" or become part of the first id.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    Parser parser;
    QList<Line> block;
    bool comments = true; // still before the first record
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        ++number;
        // Once a record line has been seen, "#" is ordinary: inside a block it is text, at the
        // head of one it is reported.
        if (comments && line.startsWith('#'))
            continue;
        if (blank(line)) {
            // In a run of blank lines the block is already empty after the first, so the others
            // add nothing.
            if (!block.isEmpty())
                parser.record(block);
            block.clear();
            continue;
        }
        comments = false;
        block.append({line, number});
    }
    // The last record may end with the file instead of a blank line.
    if (!block.isEmpty())
        parser.record(block);
    parser.dropRepeated();
    Explanations& out = parser.out;
    // Repeats are reported after all other problems, so the list is out of line order until here.
    // It must be sorted before the cut, which keeps the lowest lines; problemCount still tells the
    // full number.
    std::stable_sort(
        out.problems.begin(), out.problems.end(),
        [](const ExplanationProblem& a, const ExplanationProblem& b) { return a.line < b.line; });
    if (out.problems.size() > maxReportedExplanationProblems)
        out.problems.resize(maxReportedExplanationProblems);
    return out;
}

ExplanationsRead readExplanations(const QString& dir, const QString& poolFileName) {
    ExplanationsRead read;
    const QString relative = QStringLiteral("POOLS/") + explanationFileName(poolFileName);
    read.name = matchCase(dir, relative);
    QByteArray bytes;
    const fileio::ReadResult result =
        fileio::readRegularFile(read.name, maxExplanationBytes, bytes);
    // Nothing at the name is the ordinary case of a pool without explanations, so it returns with
    // no problem set. Any other failure counts as present and gets a reason.
    if (result.failure == fileio::ReadFailure::CannotOpen && result.error == ENOENT)
        return read;
    read.present = true;
    switch (result.failure) {
    case fileio::ReadFailure::None:
        read.set = parseExplanations(bytes);
        break;
    case fileio::ReadFailure::NotRegular:
        read.problem = QStringLiteral("it is not a regular file");
        break;
    case fileio::ReadFailure::TooLarge:
        read.problem = QStringLiteral("it holds more than %1 bytes, more than any pool's "
                                      "explanations")
                           .arg(maxExplanationBytes);
        break;
    case fileio::ReadFailure::CannotOpen:
    case fileio::ReadFailure::ReadFailed:
        read.problem = ioErrorText(result.error);
        break;
    }
    return read;
}

QString explanationProblemText(const QString& name, const ExplanationProblem& problem) {
    return QStringLiteral("%1, line %2: %3; the record is not used.")
        .arg(name)
        .arg(problem.line)
        .arg(problem.reason);
}

namespace {

// The paragraph with each "*...*" given to emphasis, the rest to plain.
QString marked(const QString& paragraph, const std::function<QString(const QString&)>& plain,
               const std::function<QString(const QString&)>& emphasis) {
    QString out;
    const QStringList parts = paragraph.split(u'*');
    // Parts at odd places lie between two marks: "a*b*c" gives a, b, c with b emphasised. A
    // leading mark yields an empty first part, so the count still fits.
    for (qsizetype k = 0; k < parts.size(); ++k)
        out += k % 2 == 0 ? plain(parts[k]) : emphasis(parts[k]);
    return out;
}

} // namespace

QString explanationPlainText(const Explanation& explanation) {
    QStringList paragraphs;
    auto same = [](const QString& s) { return s; };
    for (const QString& p : explanation.paragraphs)
        paragraphs.append(marked(p, same, same));
    return paragraphs.join(u'\n');
}

QString explanationRichText(const Explanation& explanation) {
    QString out;
    auto escaped = [](const QString& s) { return s.toHtmlEscaped(); };
    // Each part is escaped before its tags are put round it, so "<" in the text shows as written
    // while the tags still work.
    auto em = [](const QString& s) {
        return QStringLiteral("<em>") + s.toHtmlEscaped() + QStringLiteral("</em>");
    };
    for (const QString& p : explanation.paragraphs)
        out += QStringLiteral("<p>") + marked(p, escaped, em) + QStringLiteral("</p>");
    return out;
}

} // namespace vel
