// SPDX-License-Identifier: GPL-3.0-or-later
// Explanations beside a pool: any bytes as a .WHY file. Every record used
// has a published id, an identity given by no other record used, and text
// the format allows (paragraphs without control characters or an unpaired
// "*", within the length bound), and stands on a line of the file whose
// bytes begin with its id and identity; the lookup finds each record by its
// identity; the problems are told in line order, within their bound; and a
// good record appended after an empty line is read as one more record.

#include "format/Explanations.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace vel;
using namespace vel::fuzz;

namespace {

void checkSet(const Explanations& set, const QList<QByteArray>& lines) {
    require(set.byIdentity.size() == set.records.size(),
            QStringLiteral("%1 identities indexed for %2 records")
                .arg(set.byIdentity.size())
                .arg(set.records.size()));
    for (const Explanation& e : set.records) {
        require(isPublishedId(e.publishedId),
                QStringLiteral("a record of id '%1'").arg(e.publishedId));
        require(set.find(e.identity) == &e,
                QStringLiteral("the record of line %1 is not found by its identity").arg(e.line));
        require(e.line >= 1 && e.line <= lines.size(),
                QStringLiteral("a record on line %1 of %2").arg(e.line).arg(lines.size()));
        const QByteArray head = (e.publishedId + u'\t' + identityText(e.identity)).toLatin1();
        require(lines[e.line - 1].startsWith(head),
                QStringLiteral("line %1 does not begin with '%2'").arg(e.line).arg(head));
        require(!e.paragraphs.isEmpty(),
                QStringLiteral("the record of line %1 has no text").arg(e.line));
        qsizetype length = 0;
        for (const QString& p : e.paragraphs) {
            length += p.size();
            require(p.count(u'*') % 2 == 0, QStringLiteral("an unpaired * on line %1").arg(e.line));
            for (const QChar c : p)
                require(c.category() != QChar::Other_Control,
                        QStringLiteral("a control character in the record of line %1").arg(e.line));
        }
        require(length <= maxExplanationLength,
                QStringLiteral("%1 characters in the record of line %2").arg(length).arg(e.line));
        // The text as shown is made of any record.
        explanationPlainText(e);
        explanationRichText(e);
    }
    require(
        set.problems.size() <= maxReportedExplanationProblems &&
            set.problemCount >= set.problems.size(),
        QStringLiteral("%1 problems told of %2").arg(set.problems.size()).arg(set.problemCount));
    for (qsizetype k = 0; k < set.problems.size(); ++k) {
        const ExplanationProblem& p = set.problems[k];
        require(p.line >= 1 && p.line <= lines.size() && !p.reason.isEmpty(),
                QStringLiteral("a problem on line %1 of %2").arg(p.line).arg(lines.size()));
        require(k == 0 || set.problems[k - 1].line <= p.line,
                QStringLiteral("problems out of line order at line %1").arg(p.line));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Explanations set = parseExplanations(bytes);
    // The lines as numbered from 1, after a byte order mark.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    checkSet(set, text.split('\n'));

    // One more record, of an identity the bytes do not spell anywhere.
    const QByteArray fresh = "0f1e2d3c4b5a6978";
    if (bytes.contains(fresh) || set.problemCount >= maxReportedExplanationProblems)
        return 0;
    const QByteArray more = bytes + "\n\nT1A01\t" + fresh + "\nOne more *record*.\n";
    const Explanations after = parseExplanations(more);
    checkSet(after, (text + more.mid(bytes.size())).split('\n'));
    require(after.records.size() == set.records.size() + 1 &&
                after.problemCount == set.problemCount,
            QStringLiteral("an appended record gives %1 records and %2 problems after %3 and %4")
                .arg(after.records.size())
                .arg(after.problemCount)
                .arg(set.records.size())
                .arg(set.problemCount));
    const Explanation* added = after.find(0x0f1e2d3c4b5a6978ULL);
    require(added && added->paragraphs == QStringList{QStringLiteral("One more *record*.")},
            QStringLiteral("the appended record is not read as written"));
    return 0;
}
