// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/PoolDeck.h"

#include "format/Ansi.h"
#include "format/Exceptions.h"
#include "format/FileIO.h"
#include "format/FileNames.h"
#include "format/HeaderTitle.h"
#include "format/Pool.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"

#include <algorithm>

namespace vel::practice {

std::optional<int> choosePool(const QString& dir, QChar named) {
    auto present = [&](int entry) {
        return fileExists(dir, QLatin1String(poolEntries[static_cast<size_t>(entry)].discovered));
    };
    if (!named.isNull()) {
        for (int k = 0; k < static_cast<int>(poolEntries.size()); ++k) {
            if (poolTitleLetter(
                    splitPoolArgument(QLatin1String(poolEntries[size_t(k)].argument)).title) ==
                    named.toUpper() &&
                present(k))
                return k;
        }
        return std::nullopt;
    }
    // Technician, General, Extra, Advanced, Novice.
    for (int k : {1, 2, 4, 3, 0}) {
        if (present(k))
            return k;
    }
    return std::nullopt;
}

namespace {

// The group's designator as the window's header gives it ("1A": the
// characters after "GROUP "), for the ids counted within a group.
QString designator(QByteArrayView header) {
    return fromAnsi(header.size() > 6 ? header.sliced(6, std::min<qsizetype>(header.size() - 6, 2))
                                      : QByteArrayView())
        .trimmed();
}

QByteArrayView after(QByteArrayView line, qsizetype prefix) {
    return line.size() > prefix ? line.sliced(prefix) : QByteArrayView();
}

} // namespace

DeckLoad loadDeck(const QString& dir, int entry) {
    DeckLoad out;
    const PoolEntry& e = poolEntries[static_cast<size_t>(entry)];
    const PoolArgument pool = splitPoolArgument(QLatin1String(e.argument));
    out.path = matchCase(dir, QStringLiteral("POOLS/") + pool.fileName);
    out.letters = reviewLetters(pool.title);
    StringList lines;
    try {
        lines = loadPoolFile(out.path);
    } catch (const Error& error) {
        out.problem = QStringLiteral("Sorry--") + error.text();
        return out;
    }
    Deck& d = out.deck;
    d.title = pool.title;
    d.letter = poolTitleLetter(pool.title);
    // The one parse of the pool layout; its refusal is the window's.
    const PoolParse parse = parsePool(lines, d.letter);
    if (parse.problem) {
        out.problem = poolProblemText(out.path, *parse.problem);
        out.deck = Deck();
        return out;
    }

    // The ids the importer recorded beside the pool, where it did and they
    // fit; else the ids the file gives; else the ids counted within groups.
    std::optional<QStringList> recorded;
    QByteArray bytes;
    const QString idsName =
        matchCase(dir, QStringLiteral("POOLS/") + recordedIdsFileName(pool.fileName));
    if (fileio::readRegularFile(idsName, maxRecordedIdsBytes, bytes).ok())
        recorded = parseRecordedIds(bytes, parse.pool.questionCount());

    // The Extra pool's question lines are the whole text; elsewhere their
    // first three characters are the number within the group.
    const qsizetype questionPrefix = d.letter == QLatin1Char('E') ? 0 : 3;
    for (const Subelement& sub : parse.pool.subelements) {
        // The titles as the window shows them.
        d.subelements.append({sub.id, subElementTitle(lines.view(sub.line))});
        for (const Group& group : sub.groups) {
            const int first = static_cast<int>(d.questions.size());
            d.groups.append({group.id, groupTitle(lines.view(group.line)),
                             static_cast<int>(d.subelements.size()) - 1, first,
                             first + static_cast<int>(group.questions.size())});
            const QString groupDesignator = designator(lines.view(group.line));
            int place = 0;
            for (const Question& pq : group.questions) {
                Deck::Question q;
                q.subelement = d.groups.constLast().subelement;
                q.group = static_cast<int>(d.groups.size()) - 1;
                q.key = pq.key;
                q.text = pq.text;
                q.answers = pq.answers;
                q.id = publishedId(pq.id, recorded, pq.number, d.letter, groupDesignator, ++place);
                // Who the question is, from the file's bytes after their
                // prefixes, the key line as it stands (as velmora-progress
                // reads the journal).
                q.identity = questionIdentity(
                    after(lines.view(pq.line), questionPrefix),
                    {after(lines.view(pq.line + 2), 2), after(lines.view(pq.line + 3), 2),
                     after(lines.view(pq.line + 4), 2), after(lines.view(pq.line + 5), 2)},
                    lines.view(pq.line + 1));
                d.questions.append(q);
            }
        }
    }
    return out;
}

} // namespace vel::practice
