// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/PoolCatalog.h"

namespace vel {

PoolArgument splitPoolArgument(const QString& argument) {
    // p is the position, counted from 1, of the last character of the first
    // "TST"; the file name is the first p characters.
    // The arguments all hold a "TST"; without one the position is 0, as a
    // search that finds nothing gives, and p is 2.
    const qsizetype p = argument.indexOf(QLatin1String("TST")) + 1 + 2;
    return {argument.left(p), argument.mid(p)};
}

QChar poolTitleLetter(const QString& title) {
    return title.isEmpty() ? QChar() : title.front();
}

QString reviewLetters(const QString& titleOrFileName) {
    return titleOrFileName.left(3);
}

const PoolEntry* poolOfLetter(QChar letter) {
    for (const PoolEntry& entry : poolEntries) {
        if (poolTitleLetter(splitPoolArgument(QLatin1String(entry.argument)).title) == letter)
            return &entry;
    }
    return nullptr;
}

QString poolFileName(QChar letter) {
    const PoolEntry* entry = poolOfLetter(letter);
    return entry ? splitPoolArgument(QLatin1String(entry->argument)).fileName : QString();
}

QString besidePoolFileName(const QString& poolFileName, const QString& extension) {
    const qsizetype dot = poolFileName.lastIndexOf(u'.');
    return (dot < 0 ? poolFileName : poolFileName.left(dot)) + u'.' + extension;
}

QString poolName(QChar letter) {
    const PoolEntry* entry = poolOfLetter(letter);
    if (!entry)
        return QString();
    const QString title = splitPoolArgument(QLatin1String(entry->argument)).title;
    return title.left(title.indexOf(QLatin1String(" - ")));
}

QString poolNameToday(QChar letter) {
    const PoolEntry* entry = poolOfLetter(letter);
    if (!entry || !entry->elementToday)
        return poolName(letter);
    return QStringLiteral("%1 (%2)").arg(poolName(letter), QLatin1String(entry->elementToday));
}

} // namespace vel
