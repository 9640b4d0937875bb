// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileNames.h"

#include <dirent.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace vel {

QString exeName() {
    return QCoreApplication::applicationFilePath();
}

QString extractFilePath(const QString& path) {
    return path.left(path.lastIndexOf(pathDelim) + 1);
}

QString extractFileName(const QString& path) {
    return path.mid(path.lastIndexOf(pathDelim) + 1);
}

namespace {

// The entry of dir that matches name without regard to case; the first in
// byte order where several do, so that every spelling picks the same one.
QString matchEntry(const QString& dir, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    DIR* folder =
        ::opendir(QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir).constData());
    if (!folder)
        return QString();
    QString best;
    QByteArray bestBytes;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray bytes(entry->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        if (QFile::decodeName(bytes).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (best.isNull() || bytes < bestBytes) {
            best = QFile::decodeName(bytes);
            bestBytes = bytes;
        }
    }
    ::closedir(folder);
    return best;
}

} // namespace

QString matchCase(const QString& dir, const QString& relative) {
    QString path = dir;
    if (!path.isEmpty() && !path.endsWith(pathDelim))
        path += pathDelim;
    const QStringList parts = relative.split(pathDelim);
    bool matching = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        if (matching) {
            const QString found = matchEntry(path, part);
            if (found.isNull())
                matching = false;
            else
                part = found;
        }
        path += part;
        if (i + 1 < parts.size())
            path += pathDelim;
    }
    return path;
}

bool fileExists(const QString& dir, const QString& relative) {
    return QFileInfo(matchCase(dir, relative)).isFile();
}

} // namespace vel
