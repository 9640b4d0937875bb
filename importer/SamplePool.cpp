// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/SamplePool.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace vel::importer {
namespace {

// Written by the build from resources/pools/NOVICE.TST.
constexpr unsigned char sampleBytes[] = {
#include "importer/SamplePoolBytes.inc"
};

bool entryExists(const QString& path) {
    struct stat info {};
    // lstat looks at the entry itself and follows no link, so a symbolic link whose target is gone
    // still counts as a taken name.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QByteArray samplePoolBytes() {
    // Wraps the static array without copying it, which holds because the array lives as long as
    // the program.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(sampleBytes),
                                   qsizetype(sizeof sampleBytes));
}

bool isSamplePool(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != qint64(sizeof sampleBytes))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte beyond the sample, so a file that grew after the size check compares
    // unequal.
    return file.read(qint64(sizeof sampleBytes) + 1) == samplePoolBytes();
}

QString sampleKeptPath(const QString& samplePath) {
    const QString first = samplePath + QStringLiteral(".sample");
    if (!entryExists(first))
        return first;
    // With ".sample" and ".sample-2" taken, n = 3 gives ".sample-3".
    for (int n = 2; n <= 100; ++n) {
        const QString next = first + QStringLiteral("-%1").arg(n);
        if (!entryExists(next))
            return next;
    }
    return QString();
}

} // namespace vel::importer
