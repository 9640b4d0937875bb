// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/TemporaryNames.h"

#include "files/FileIO.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <unistd.h>

namespace vel::fileio {

// Makes and recognises the hidden names files are written under. The process id keeps running
// programs apart, and the serial, shared by every call in the process, keeps one program's names
// apart.
QString temporaryName(const QString& target, const QString& tag) {
    static std::atomic<unsigned> serial{0};
    const QFileInfo info(target);
    return info.dir().filePath(
        QStringLiteral(".%1.%2-%3-%4").arg(info.fileName(), tag).arg(::getpid()).arg(serial++));
}

int createTemporary(const QString& target, const QString& tag, QString& fresh) {
    for (int attempt = 0;; ++attempt) {
        fresh = temporaryName(target, tag);
        const int fd = fileio::open(fresh, O_WRONLY | O_CREAT | O_EXCL, 0666);
        // O_EXCL fails with EEXIST on a taken name, so that error alone draws the next serial; the
        // hundredth attempt returns whatever it got.
        if (fd >= 0 || errno != EEXIST || attempt == 99)
            return fd;
    }
}

bool isTemporaryName(const QString& fileName, const QString& tag) {
    static const QString form = QStringLiteral("^\\..+\\.%1-[0-9]+-[0-9]+(-old)?$");
    return QRegularExpression(form.arg(QRegularExpression::escape(tag))).match(fileName).hasMatch();
}

bool isTemporaryNameOf(const QString& name, const QString& target, const QString& tag) {
    if (name.isEmpty())
        return true;
    const QFileInfo info(name), to(target);
    // The form alone would accept another target's name: beside A.TST, ".B.TST.x-1-0" passes it
    // and fails the prefix.
    return info.path() == to.path() && isTemporaryName(info.fileName(), tag) &&
           info.fileName().startsWith(QStringLiteral(".%1.%2-").arg(to.fileName(), tag));
}

} // namespace vel::fileio
