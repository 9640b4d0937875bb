// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PoolDeck.h"

#include "files/Exceptions.h"
#include "files/FileIO.h"
#include "files/FileNames.h"
#include "format/HeaderTitle.h"
#include "format/Pool.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"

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
    d.letter = poolTitleLetter(pool.title);
    // Named by today's element, as the tools beside the window name pools.
    d.title = poolNameToday(d.letter);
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

    // Each question's identity and published id as velmora-progress takes
    // them, so that the journal lines written here are the history it reads.
    const QList<PoolQuestion> blocks = poolQuestions(parse.pool, lines);
    if (blocks.size() != parse.pool.questionCount()) {
        out.problem = QStringLiteral("Sorry--%1: the question blocks do not match the pool's index")
                          .arg(out.path);
        out.deck = Deck();
        return out;
    }
    for (const Subelement& sub : parse.pool.subelements) {
        // The titles as the window shows them.
        d.subelements.append({sub.id, subElementTitle(lines.view(sub.line))});
        for (const Group& group : sub.groups) {
            const int first = static_cast<int>(d.questions.size());
            d.groups.append({group.id, groupTitle(lines.view(group.line)),
                             static_cast<int>(d.subelements.size()) - 1, first,
                             first + static_cast<int>(group.questions.size())});
            for (const Question& pq : group.questions) {
                const PoolQuestion& b = blocks[pq.number - 1];
                Deck::Question q;
                q.subelement = d.groups.constLast().subelement;
                q.group = static_cast<int>(d.groups.size()) - 1;
                q.key = pq.key;
                q.text = pq.text;
                q.answers = pq.answers;
                q.identity = b.identity;
                q.id = publishedId(b.fileId, recorded, pq.number, d.letter, b.groupDesignator,
                                   b.placeInGroup);
                d.questions.append(q);
            }
        }
    }
    return out;
}

} // namespace vel::practice
