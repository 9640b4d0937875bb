// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/SampleAside.h"

#include "files/FileIO.h"
#include "format/SamplePool.h"

namespace vel::importer {
namespace {

// The sample is a few kilobytes: a larger file is not read at all.
constexpr qint64 maxSampleSize = 1 << 20;

// Anything at the path counts, not only a regular file, since it takes the name all the same.
bool entryExists(const QString& path) {
    fileio::EntryKind kind = fileio::EntryKind::Nothing;
    return fileio::entryKind(path, kind) == 0 && kind != fileio::EntryKind::Nothing;
}

} // namespace

// The kind is checked before the file is opened. A file that cannot be read, or is over the size
// limit, is simply not the sample.
bool isSamplePool(const QString& path) {
    fileio::EntryKind kind = fileio::EntryKind::Nothing;
    if (fileio::entryKind(path, kind) != 0 || kind != fileio::EntryKind::Regular)
        return false;
    QByteArray bytes;
    return fileio::readRegularFile(path, maxSampleSize, bytes).ok() && isShippedSamplePool(bytes);
}

// Only picks a free name and creates nothing.
QString sampleKeptPath(const QString& samplePath) {
    const QString first = samplePath + QStringLiteral(".sample");
    if (!entryExists(first))
        return first;
    // After "x.sample" come "x.sample-2" to "x.sample-100".
    for (int n = 2; n <= 100; ++n) {
        const QString next = first + QStringLiteral("-%1").arg(n);
        if (!entryExists(next))
            return next;
    }
    // All hundred names are taken: callers must check for this null string.
    return QString();
}

} // namespace vel::importer
