// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/RuleCitations.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "format/PoolCatalog.h"

#include <algorithm>
#include <QRegularExpression>

namespace vel {

QString citationFileName(const QString& poolFileName) {
    return besidePoolFileName(poolFileName, QStringLiteral("FCC"));
}

bool isCitation(QStringView text) {
    // The empty test must stay ahead of front() and back(), which need at least one character.
    if (text.isEmpty() || text.size() > maxCitationLength || text.front().isSpace() ||
        text.back().isSpace())
        return false;
    // An LF inside a citation would split it into two lines of the file. U+2028 and U+2029 also
    // break lines but are not in the control category, so they are named separately.
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029);
    });
}

QByteArray citationBytes(const QStringList& citations) {
    QByteArray out;
    for (const QString& c : citations)
        out += c.toUtf8() + '\n';
    return out;
}

std::optional<QStringList> parseCitations(const QByteArray& bytes, int questionCount) {
    // Validity is checked on the raw bytes because fromUtf8 would quietly put replacement
    // characters for malformed ones, and isCitation would let those pass.
    if ((!bytes.isEmpty() && !bytes.endsWith('\n')) || bytes.count('\n') != questionCount ||
        !QByteArrayView(bytes).isValidUtf8())
        return std::nullopt;
    QStringList citations;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const QString line = QString::fromUtf8(bytes.constData() + start, end - start);
        if (!line.isEmpty() && !isCitation(line))
            return std::nullopt;
        // Empty lines are kept, so that entry k belongs to question k + 1.
        citations.append(line);
        start = end + 1;
    }
    return citations;
}

std::optional<QStringList> readCitations(const QString& dir, const QString& poolFileName,
                                         int questionCount) {
    QByteArray bytes;
    const QString name = matchCase(dir, QStringLiteral("POOLS/") + citationFileName(poolFileName));
    // A file that is absent, too large or unreadable ends like a malformed one: the pool simply
    // has no citations.
    if (!fileio::readRegularFile(name, maxCitationBytes, bytes).ok())
        return std::nullopt;
    return parseCitations(bytes, questionCount);
}

QString citationText(const QString& citation) {
    if (citation.isEmpty())
        return QString();
    // "FCC Part 97.113(a)(4)": the section is what the sign goes before.
    static const QRegularExpression part(QStringLiteral("^(?:FCC\\s+)?Part\\s+(?=\\d)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // "FCC Part 97.113(a)(4)" becomes "97.113(a)(4)"; the pattern needs a digit after "Part", so
    // other wording stays whole and is shown below without the sign.
    QString text = citation;
    text.remove(part);
    if (text.isEmpty() || !text[0].isDigit())
        return QStringLiteral("FCC rule: ") + citation;
    // The lookbehind keeps a match from starting inside a number: "97.101(a), 97.301(a-e)" counts
    // two sections, "1.2.3" one.
    static const QRegularExpression section(QStringLiteral("(?<![\\d.])\\d+\\.\\d+"));
    int sections = 0;
    for (QRegularExpressionMatchIterator it = section.globalMatch(text); it.hasNext(); it.next())
        ++sections;
    return (sections > 1 ? QStringLiteral("FCC rules: §§ ") : QStringLiteral("FCC rule: § ")) +
           text;
}

} // namespace vel
