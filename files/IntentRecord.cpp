// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/IntentRecord.h"

#include "files/FileIO.h"
#include "files/FileSteps.h"
#include "files/TemporaryNames.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace vel::fileio {
namespace {

// Turns the intent record of a set into text, puts it on disk, reads it back, and decides whether
// the names in it may be followed. Paths are written relative to the record's folder and read back
// against it, so both directions need the same base. Parsing checks the form and ties temporary
// and second names to their targets; the targets themselves are judged by recordBeyondNames, so a
// record read from disk needs both before anything acts on it.
const QByteArray header = "velmora file set 1";
// In the order of IntentEntry::Kind, since recordText picks the word by the number of the kind.
const char* const kindNames[] = {"write", "link", "remove"};

bool knownKind(const QByteArray& name) {
    return name == kindNames[0] || name == kindNames[1] || name == kindNames[2];
}

// Takes any unknown word for Remove, so knownKind must have passed it first.
IntentEntry::Kind kindOf(const QByteArray& name) {
    return name == kindNames[0]   ? IntentEntry::Kind::Write
           : name == kindNames[1] ? IntentEntry::Kind::Link
                                  : IntentEntry::Kind::Remove;
}

// Spaces and line ends are encoded, so that a name cannot split a field or a line. With base /a,
// "/a/b c" becomes "b%20c", while /x/y outside it stays absolute.
QByteArray encodePath(const QString& path, const QString& base) {
    const QString relative = path.startsWith(base + u'/') ? path.mid(base.size() + 1)
                                                          : QFileInfo(path).absoluteFilePath();
    return QUrl::toPercentEncoding(relative, "/");
}

// A leading slash marks a name outside base. A ".." is kept as it stands and left to plainParts to
// refuse.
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

// The path below base, or nothing where path is not below it.
std::optional<QString> below(const QString& path, const QString& base) {
    // The added slash keeps /a/bc from passing as below /a/b. Only text is compared, so /a/b/../c
    // still passes here.
    if (!path.startsWith(base + u'/'))
        return std::nullopt;
    return path.mid(base.size() + 1);
}

// Whether every part of a relative path is a name: none empty, "." or "..".
bool plainParts(const QString& relative) {
    const QStringList parts = relative.split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// The first folder on the way from base to the name below it that is a
// symbolic link or something else than a folder, with what it is; empty
// where there is none (a folder not there yet is none).
QString linkOnTheWay(const QString& base, const QString& relative) {
    const QStringList parts = relative.split(u'/');
    QString path = base;
    // Stops before the last part: for a/b/c it looks at a and a/b, not at what c itself is.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += u'/' + parts[i];
        EntryKind kind = EntryKind::Nothing;
        if (const int error = entryKind(path, kind))
            return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), errorText(error));
        if (kind == EntryKind::Nothing)
            return QString();
        if (kind != EntryKind::Folder)
            return QStringLiteral("%1, which %2")
                .arg(QDir::toNativeSeparators(path), kind == EntryKind::Regular
                                                         ? QStringLiteral("is a file")
                                                         : entryKindText(kind).mid(3));
    }
    return QString();
}

} // namespace

QString recordBeyondNames(const IntentRecord& record, const QString& base, const RecordNames& names,
                          bool ways) {
    auto none = [&](const QString& path) {
        return QStringLiteral("it names %1, which is none of the program's files in %2")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(base));
    };
    auto inside = [&](const QString& path, const std::function<bool(const QString&)>& allowed,
                      QString& why) {
        // The order matters: a rule is asked only about plain relative paths, and an empty
        // function, which would throw if called, allows nothing.
        const std::optional<QString> relative = below(path, base);
        if (!relative || !plainParts(*relative) || !allowed || !allowed(*relative)) {
            why = none(path);
            return false;
        }
        if (ways) {
            if (const QString link = linkOnTheWay(base, *relative); !link.isEmpty()) {
                why = QStringLiteral("the way to %1 goes through %2")
                          .arg(QDir::toNativeSeparators(path), link);
                return false;
            }
        }
        return true;
    };
    QString why;
    for (const QString& folder : record.folders) {
        if (!inside(folder, names.folder, why))
            return why;
    }
    for (const IntentEntry& e : record.entries) {
        // Only the target is judged, as parseIntentRecord has tied the temporary and second names
        // to it.
        if (below(e.target, base)) {
            if (!inside(e.target, names.file, why))
                return why;
            continue;
        }
        // A file outside: only one a write replaces, whose earlier file
        // keeps its second name beside it, so that neither completing nor
        // undoing can do more there than put a file of the program's own
        // names in its place.
        if (e.kind != IntentEntry::Kind::Write || e.backup.isEmpty() || !names.outside ||
            !names.outside(e.target))
            return none(e.target);
    }
    return QString();
}

int writeIntentRecord(const QString& record, const QString& tag, const IntentRecord& intent) {
    const QByteArray text = recordText(intent, folderOf(record));
    QString fresh;
    const int fd = createTemporary(record, tag, fresh);
    if (fd < 0)
        return errno;
    // writeNewFile closes fd and on failure removes the fresh file, so nothing is left to clean up
    // here.
    if (const int error = writeNewFile(fd, fresh, text, nullptr))
        return error;
    if (fileio::rename(fresh, record) != 0) {
        // Kept before unlink, which may set errno anew.
        const int error = errno;
        fileio::unlink(fresh);
        return error;
    }
    // Syncing the file does not cover its name; the folder is synced for the rename to last.
    syncFolder(folderOf(record));
    return 0;
}

// Does not clear why: the caller passes it empty and must look at it before using the result,
// since the entries read before a bad line are still returned.
IntentRecord parseIntentRecord(const QByteArray& text, const QString& base, const QString& tag,
                               QString& why) {
    IntentRecord record;
    const QList<QByteArray> lines = text.split('\n');
    // The smallest record (header, direction, end) splits into four items, the last one empty. The
    // count is tested first, so that the index size - 2 is valid.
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
        // A removal must have a second name, as undoing has nothing else to put back; a write or
        // link must have the name its new file waits under. A write may lack a second name, and
        // undoing it then removes the target.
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
