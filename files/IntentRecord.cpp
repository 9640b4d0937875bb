// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/IntentRecord.h"

#include "files/FileIO.h"
#include "files/FileSteps.h"
#include "files/TemporaryNames.h"

#include <cerrno>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vel::fileio {
namespace {

const QByteArray header = "velmora file set 1";
const char* const kindNames[] = {"write", "link", "remove"};

bool knownKind(const QByteArray& name) {
    return name == kindNames[0] || name == kindNames[1] || name == kindNames[2];
}

IntentEntry::Kind kindOf(const QByteArray& name) {
    return name == kindNames[0]   ? IntentEntry::Kind::Write
           : name == kindNames[1] ? IntentEntry::Kind::Link
                                  : IntentEntry::Kind::Remove;
}

QByteArray encodePath(const QString& path, const QString& base) {
    const QString relative = path.startsWith(base + u'/') ? path.mid(base.size() + 1)
                                                          : QFileInfo(path).absoluteFilePath();
    return QUrl::toPercentEncoding(relative, "/");
}

QString decodePath(const QByteArray& field, const QString& base) {
    const QString path = QUrl::fromPercentEncoding(field);
    return QDir::isAbsolutePath(path) ? path : base + u'/' + path;
}

QByteArray recordText(const IntentRecord& record, const QString& base) {
    QByteArray text = header + '\n' + (record.undo ? "undo" : "forward") + '\n';
    for (const QString& folder : record.folders)
        text += "folder " + encodePath(folder, base) + '\n';
    for (const IntentEntry& e : record.entries) {
        text += QByteArray(kindNames[int(e.kind)]) + ' ' + encodePath(e.target, base) + ' ' +
                (e.temporary.isEmpty() ? "-" : encodePath(e.temporary, base)) + ' ' +
                (e.backup.isEmpty() ? "-" : encodePath(e.backup, base)) + '\n';
    }
    text += "end\n";
    return text;
}

} // namespace

int writeIntentRecord(const QString& record, const QString& tag, const IntentRecord& intent) {
    const QByteArray text = recordText(intent, folderOf(record));
    QString fresh;
    const int fd = createTemporary(record, tag, fresh);
    if (fd < 0)
        return errno;
    if (const int error = writeNewFile(fd, fresh, text, nullptr))
        return error;
    if (fileio::rename(fresh, record) != 0) {
        const int error = errno;
        fileio::unlink(fresh);
        return error;
    }
    syncFolder(folderOf(record));
    return 0;
}

IntentRecord parseIntentRecord(const QByteArray& text, const QString& base, const QString& tag,
                               QString& why) {
    IntentRecord record;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != header || lines.last() != "" ||
        lines[lines.size() - 2] != "end" || (lines[1] != "forward" && lines[1] != "undo")) {
        why = QStringLiteral("it is not in the form of a journal of this program");
        return record;
    }
    record.undo = lines[1] == "undo";
    for (qsizetype i = 2; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        auto path = [&](qsizetype k) {
            return fields[k] == "-" ? QString() : decodePath(fields[k], base);
        };
        if (fields.size() == 2 && fields[0] == "folder") {
            record.folders.append(path(1));
            continue;
        }
        if (fields.size() != 4 || !knownKind(fields[0]) || fields[1] == "-") {
            why = QStringLiteral("line %1 is not in the form of a journal of this program")
                      .arg(i + 1);
            return record;
        }
        const IntentEntry e{kindOf(fields[0]), path(1), path(2), path(3)};
        const bool removed = e.kind == IntentEntry::Kind::Remove;
        if (!isTemporaryNameOf(e.temporary, e.target, tag) ||
            !isTemporaryNameOf(e.backup, e.target, tag) ||
            (removed && (!e.temporary.isEmpty() || e.backup.isEmpty())) ||
            (!removed && e.temporary.isEmpty())) {
            why = QStringLiteral("line %1 names a file the program never writes").arg(i + 1);
            return record;
        }
        record.entries.append(e);
    }
    return record;
}

} // namespace vel::fileio
