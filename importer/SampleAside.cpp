// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/SampleAside.h"

#include "files/FileIO.h"
#include "format/SamplePool.h"

#include <QFile>
#include <sys/stat.h>

namespace vel::importer {
namespace {

// The sample is a few kilobytes: a larger file is not read at all.
constexpr qint64 maxSampleSize = 1 << 20;

bool entryExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

bool isSamplePool(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    QByteArray bytes;
    return fileio::readRegularFile(path, maxSampleSize, bytes).ok() && isShippedSamplePool(bytes);
}

QString sampleKeptPath(const QString& samplePath) {
    const QString first = samplePath + QStringLiteral(".sample");
    if (!entryExists(first))
        return first;
    for (int n = 2; n <= 100; ++n) {
        const QString next = first + QStringLiteral("-%1").arg(n);
        if (!entryExists(next))
            return next;
    }
    return QString();
}

} // namespace vel::importer
