// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/PoolDeck.h"

#include "format/Ansi.h"
#include "format/Convert.h"
#include "format/Exceptions.h"
#include "format/FileIO.h"
#include "format/FileNames.h"
#include "format/HeaderTitle.h"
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

QString designator(QByteArrayView header, qsizetype from, qsizetype to) {
    return fromAnsi(header.size() > from ? header.sliced(from, std::min(header.size(), to) - from)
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
    if (const std::optional<PoolProblem> problem = checkPool(lines)) {
        out.problem = poolProblemText(out.path, *problem);
        return out;
    }

    Deck& d = out.deck;
    d.title = pool.title;
    d.letter = poolTitleLetter(pool.title);
    // The Extra pool's question lines are the whole text; elsewhere their
    // first three characters are the number within the group.
    const qsizetype questionPrefix = d.letter == QLatin1Char('E') ? 0 : 3;

    // The walk of the program, by counting lines: a sub-element header and
    // its group count, a group header, otherwise a six-line question block
    // (question, key, answers A to D). The check above has made sure that
    // every block is whole.
    QList<QString> designators; // per group
    QList<int> placeInGroup;    // per question, from 1
    for (int i = 0; i < lines.count();) {
        const QByteArrayView line = lines.view(i);
        if (beginsWith(line, "SUBELEMENT")) {
            d.subelements.append({designator(line, 11, 12), subElementTitle(line)});
            i += 2;
        } else if (beginsWith(line, "GROUP")) {
            const int first = static_cast<int>(d.questions.size());
            d.groups.append({designator(line, 6, 8), groupTitle(line),
                             static_cast<int>(d.subelements.size()) - 1, first, first});
            designators.append(designator(line, 6, 8));
            ++i;
        } else if (d.groups.isEmpty() || i + 5 >= lines.count()) {
            ++i; // the blank lines the check allows after the last block
        } else {
            Deck::Question q;
            q.subelement = d.groups.constLast().subelement;
            q.group = static_cast<int>(d.groups.size()) - 1;
            const QByteArrayView key = lines.view(i + 1);
            int value = 1;
            q.key = tryStrToInt(key, value) ? std::clamp(value, 1, 4) : 1;
            const QByteArrayView text = after(line, questionPrefix);
            std::array<QByteArrayView, 4> answers;
            for (int n = 0; n < 4; ++n) {
                answers[static_cast<size_t>(n)] = after(lines.view(i + 2 + n), 2);
                q.answers[static_cast<size_t>(n)] = fromAnsi(answers[static_cast<size_t>(n)]);
            }
            q.text = fromAnsi(text);
            q.identity = questionIdentity(text, answers, key);
            d.questions.append(q);
            Deck::Group& group = d.groups.last();
            ++group.end;
            placeInGroup.append(group.end - group.first);
            i += 6;
        }
    }

    // The ids the importer recorded beside the pool, where it did and they
    // fit; else the ids counted within the groups.
    std::optional<QStringList> recorded;
    QByteArray bytes;
    const QString idsName =
        matchCase(dir, QStringLiteral("POOLS/") + recordedIdsFileName(pool.fileName));
    if (fileio::readRegularFile(idsName, maxRecordedIdsBytes, bytes).ok())
        recorded = parseRecordedIds(bytes, static_cast<int>(d.questions.size()));
    for (int k = 0; k < d.questions.size(); ++k) {
        Deck::Question& q = d.questions[k];
        q.id = publishedId(QString(), recorded, k + 1, d.letter, designators[q.group],
                           placeInGroup[k]);
    }
    return out;
}

} // namespace vel::practice
