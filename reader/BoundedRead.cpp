// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/BoundedRead.h"

#include <QFile>

namespace vel::importer {

// Returns a file's whole content or a message, never more than limit bytes. The reported size
// refuses a large file early, and the count kept while reading holds when that size was wrong.
// After a failure bytes may hold part of the file.
bool readBounded(const QString& path, qint64 limit, QByteArray& bytes, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open %1 (%2)").arg(path, file.errorString());
        return false;
    }
    auto tooLarge = [&] {
        error = QStringLiteral("%1 is larger than %2 MB").arg(path).arg(limit >> 20);
        return false;
    };
    if (file.size() > limit)
        return tooLarge();
    bytes.clear();
    char block[65536];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0) {
            error = QStringLiteral("cannot read %1 (%2)").arg(path, file.errorString());
            return false;
        }
        if (n == 0)
            return true;
        // Tested before the append, so bytes never grows past limit; exactly limit bytes still
        // pass.
        if (bytes.size() + n > limit)
            return tooLarge();
        bytes.append(block, qsizetype(n));
    }
}

} // namespace vel::importer
