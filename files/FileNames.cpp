// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileNames.h"

#include "files/FileIO.h"

#include <algorithm>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace vel {

QString exeName() {
    return QCoreApplication::applicationFilePath();
}

QString extractFilePath(const QString& path) {
    // With no separator lastIndexOf gives -1, so left(0) returns an empty string;
    // "pools/extra.tst" has it at 5 and gives "pools/".
    return path.left(path.lastIndexOf(pathDelim) + 1);
}

QString extractFileName(const QString& path) {
    return path.mid(path.lastIndexOf(pathDelim) + 1);
}

QStringList matchingEntries(const QString& dir, const QString& name) {
    QList<QByteArray> entries;
    // An empty dir means the current folder. A failed listing returns the same empty list as no
    // match, so callers can't tell the two apart.
    if (fileio::listFolder(dir.isEmpty() ? QStringLiteral(".") : dir, entries) != 0)
        return {};
    QList<QByteArray> found;
    for (const QByteArray& bytes : std::as_const(entries)) {
        if (QFile::decodeName(bytes).compare(name, Qt::CaseInsensitive) == 0)
            found.append(bytes);
    }
    // Sorted while still raw bytes, because decoded strings could compare in another order.
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const QByteArray& bytes : std::as_const(found))
        names.append(QFile::decodeName(bytes));
    return names;
}

namespace {

// The entry of dir that matches name without regard to case; the first in
// byte order where several do, so that every spelling picks the same one.
QString matchEntry(const QString& dir, const QString& name) {
    // The listing leaves out "." and "..", and an empty part comes from a leading, doubled or
    // trailing '/'; none could match an entry.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    // On an empty list value(0) gives a null string, which matchCase takes as no match.
    return matchingEntries(dir, name).value(0);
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
            // path already holds the components matched so far, as spelled on disk, so each lookup
            // lists the real folder.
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
    // isFile follows a symbolic link, so a link to a regular file counts.
    return QFileInfo(matchCase(dir, relative)).isFile();
}

} // namespace vel
