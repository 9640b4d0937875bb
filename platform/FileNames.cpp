/*
 * Splits paths at their last delimiter and finds files on disk whose names may be given in the
 * wrong letter case. fileExists resolves its path through matchCase, which walks the relative path
 * part by part and asks matchEntry for the real spelling in the folder matched so far. After the
 * first part without a match, the rest is appended as given.
 */
#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vel {

QString exeName() {
    return QCoreApplication::applicationFilePath();
}

QString extractFilePath(const QString& path) {
    // Without a delimiter lastIndexOf gives -1, so this takes left(0), which is empty, and
    // extractFileName takes mid(0), the whole name.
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
    const QDir folder(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString best;
    QByteArray bestBytes;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray bytes = QFile::encodeName(entry);
        // A null best means nothing has matched yet; matchCase reads a null result as no match.
        if (best.isNull() || bytes < bestBytes) {
            best = entry;
            bestBytes = bytes;
        }
    }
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
