// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PoolChoice.h"

#include "format/FolderTransaction.h"
#include "format/PoolCatalog.h"

namespace vel::practice {
namespace {

// Technician, General, Extra, Advanced, Novice.
constexpr int poolOrder[] = {1, 2, 4, 3, 0};

} // namespace

// A letter asked for is matched in either case, and no other pool stands in for it when it is
// absent: the fallback order serves only a null letter.
std::optional<int> choosePool(const QString& dir, QChar named) {
    if (!named.isNull()) {
        const PoolEntry* entry = poolOfLetter(named.toUpper());
        // The entry's number is its distance from the start of poolEntries. A letter without an
        // entry gives -1, which the check below stops before poolPresent sees it.
        const int k = entry ? static_cast<int>(entry - poolEntries.data()) : -1;
        if (k >= 0 && poolPresent(dir, k))
            return k;
        return std::nullopt;
    }
    const QList<int> present = presentPools(dir);
    if (present.isEmpty())
        return std::nullopt;
    // presentPools lists in order of preference, so the first is the choice: with entries 3 and 2
    // present the list is {2, 3} and 2 is taken.
    return present.constFirst();
}

QList<int> presentPools(const QString& dir) {
    QList<int> out;
    for (int k : poolOrder) {
        if (poolPresent(dir, k))
            out.append(k);
    }
    return out;
}

QString missingPoolText(const QString& dir, QChar named) {
    // dir ends with its separator, so POOLS follows it directly.
    if (named.isNull())
        return QStringLiteral("Sorry--can't find a question pool in %1POOLS").arg(dir);
    const QChar letter = named.toUpper();
    return QStringLiteral("Sorry--can't find the %1 pool's file %2 in %3POOLS")
        .arg(poolName(letter), poolFileName(letter), dir);
}

QString refusalText(const StudyPoolLoad& load) {
    if (load.ok() || load.problem == StudyPoolLoad::Problem::Refused)
        return load.text;
    return QStringLiteral("Sorry--") + load.text;
}

namespace {

// The pool, its study and its notes, while the caller holds the folder.
OpenedPool readPool(const QString& dir, int entry) {
    OpenedPool out;
    out.entry = entry;
    const StudyPoolLoad load = loadStudyPool(dir, entry);
    // Set before the check, so a refused load may leave something here; ok() goes by study, which
    // stays null then.
    out.pool = load.pool;
    if (!load.ok()) {
        out.refusal = refusalText(load);
        return out;
    }
    // Built only once the pool is accepted. JournalStudy keeps its own copy of the pool, so
    // returning the OpenedPool does not disturb it.
    out.study = std::make_unique<JournalStudy>(dir, out.pool);
    out.notes = PoolNotes::read(dir, out.pool);
    return out;
}

} // namespace

OpenedPool openPool(const QString& dir, int entry) {
    // Lives until the return, so that the folder is still held while readPool reads the pool, the
    // journal and the notes.
    FolderReading folder;
    const bool readable = FolderReading::readable(folder.take(dir));
    if (!readable) {
        OpenedPool out;
        out.entry = entry;
        out.told = folder.told();
        out.refusal = QStringLiteral("Sorry--") + toldSentences(out.told, u'\r');
        return out;
    }
    OpenedPool out = readPool(dir, entry);
    out.told = folder.told();
    return out;
}

PracticeFolder readPracticeFolder(const QString& dir, QChar named) {
    PracticeFolder out;
    FolderReading folder;
    out.readable = FolderReading::readable(folder.take(dir));
    out.told = folder.told();
    if (!out.readable)
        return out;
    // The list, the choice and the reading come under one hold, so an import cannot change the
    // folder between them.
    out.present = presentPools(dir);
    out.entry = choosePool(dir, named);
    // readPool and not openPool, as the folder is already taken here; what was told stays in
    // out.told, and opened.told is left empty.
    if (out.entry)
        out.opened = readPool(dir, *out.entry);
    return out;
}

QString unknownScopeText(const StudyPool& pool, const QString& id) {
    // An id of three characters, as T5C, is a group's; one of any other length, as T5, is taken
    // for a sub-element's.
    const bool group = id.size() == 3;
    QString range;
    if (group && !pool.groups.isEmpty())
        range = QStringLiteral("; its groups run from %1 to %2")
                    .arg(pool.groups.constFirst().id, pool.groups.constLast().id);
    else if (!group && !pool.subelements.isEmpty())
        range = QStringLiteral("; its sub-elements run from %1 to %2")
                    .arg(pool.subelements.constFirst().id, pool.subelements.constLast().id);
    return QStringLiteral("the %1 pool has no %2 %3%4")
        .arg(pool.name, group ? QStringLiteral("group") : QStringLiteral("sub-element"), id, range);
}

} // namespace vel::practice
