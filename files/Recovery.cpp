// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/Recovery.h"

#include "files/FileIO.h"
#include "files/FileSteps.h"
#include "files/IntentRecord.h"
#include "files/TemporaryNames.h"
#include "files/UserFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <unistd.h>

namespace vel::fileio {
namespace {

using Kind = IntentEntry::Kind;

// An empty path and a failed lookup both count as not there; a symbolic link counts as there.
bool exists(const QString& path, struct ::stat* info = nullptr) {
    EntryKind kind = EntryKind::Nothing;
    return !path.isEmpty() && entryKind(path, kind, info) == 0 && kind != EntryKind::Nothing;
}

// True for two hard links of one file, but not for the copy secondName makes where links are not
// possible.
bool sameAs(const QString& a, const QString& b) {
    struct ::stat x {
    }, y{};
    return exists(a, &x) && exists(b, &y) && sameFile(x, y);
}

void tell(QStringList& problems, const QString& what, const QString& path, int error) {
    problems.append(
        QStringLiteral("%1 %2 (%3)").arg(what, QDir::toNativeSeparators(path), errorText(error)));
}

// Puts in place what is not yet, then removes the second names.
void completeRecord(const IntentRecord& record, QStringList& problems) {
    // A temporary name still there means the entry is yet to be placed, so a second run after a
    // cut goes on where the first stopped.
    for (const IntentEntry& e : record.entries) {
        struct ::stat info {};
        const bool there = exists(e.temporary, &info);
        // A new file is one the user's run wrote: a regular file of theirs.
        if (e.kind == Kind::Write && there &&
            (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
            problems.append(QStringLiteral("%1 is not a file this program wrote")
                                .arg(QDir::toNativeSeparators(e.temporary)));
            continue;
        }
        if (e.kind == Kind::Write && there && fileio::rename(e.temporary, e.target) != 0)
            tell(problems, QStringLiteral("cannot put in place"), e.target, errno);
        if (e.kind == Kind::Link && exists(e.temporary)) {
            // link never replaces. Where an earlier run made the target but was cut off before
            // removing the temporary name, it fails, and sameAs shows that only the removal is
            // left.
            if (fileio::link(e.temporary, e.target) != 0 && !sameAs(e.temporary, e.target))
                tell(problems, QStringLiteral("cannot make"), e.target, errno);
            else if (removeName(e.temporary) != 0)
                tell(problems, QStringLiteral("cannot remove"), e.temporary, errno);
        }
        if (e.kind == Kind::Remove && exists(e.backup) && removeName(e.target) != 0)
            tell(problems, QStringLiteral("cannot remove"), e.target, errno);
    }
    // After any problem the second names stay, so that the earlier files are not lost.
    if (!problems.isEmpty())
        return;
    for (const IntentEntry& e : record.entries) {
        if (!e.backup.isEmpty() && removeName(e.backup) != 0)
            tell(problems, QStringLiteral("cannot remove"), e.backup, errno);
    }
}

// Puts back every file placed, the last first, and removes the new ones.
void undoRecord(const IntentRecord& record, QStringList& problems) {
    for (auto it = record.entries.crbegin(); it != record.entries.crend(); ++it) {
        const IntentEntry& e = *it;
        // A write or link counts as placed once its temporary name is gone, a removal once its
        // target is.
        const bool placed = e.kind == Kind::Remove ? !exists(e.target) : !exists(e.temporary);
        if (!e.backup.isEmpty() && exists(e.backup)) {
            // With two names of one file, rename would do nothing and leave both, so the second
            // name is removed instead. A copy is a different file and is renamed over the target.
            if (sameAs(e.backup, e.target)) {
                if (removeName(e.backup) != 0)
                    tell(problems, QStringLiteral("cannot remove"), e.backup, errno);
            } else if (fileio::rename(e.backup, e.target) != 0) {
                tell(problems, QStringLiteral("cannot put back"), e.target, errno);
            }
        } else if (placed && (e.backup.isEmpty() || e.kind == Kind::Link) &&
                   removeName(e.target) != 0) {
            tell(problems, QStringLiteral("cannot remove"), e.target, errno);
        } else if (!placed && e.kind == Kind::Link && sameAs(e.temporary, e.target) &&
                   removeName(e.target) != 0) {
            // The link was made but its temporary name not yet removed, so the target is the set's
            // own; a different file there is left alone.
            tell(problems, QStringLiteral("cannot remove"), e.target, errno);
        }
        // Comes last, since the comparison above needs the temporary name.
        if (!e.temporary.isEmpty() && removeName(e.temporary) != 0)
            tell(problems, QStringLiteral("cannot remove"), e.temporary, errno);
    }
    // The last folder recorded goes first, so POOLS/a recorded after POOLS is removed before it.
    // rmdir takes only empty folders; one that holds other files stays, unreported.
    for (auto it = record.folders.crbegin(); it != record.folders.crend(); ++it)
        fileio::rmdir(*it);
}

} // namespace

// Checks the record in full before touching the set: kind and owner, size, form, then the names
// and the way to them. The result is set to Refused ahead of these checks, so that an early return
// among them is a refusal, with the reason in why.
Recovery recoverFileSet(const QString& intentRecord, const QString& tag, const RecordNames& names,
                        RecoveryMode mode) {
    Recovery recovery;
    EntryKind kind = EntryKind::Nothing;
    struct ::stat info {};
    if (const int error = entryKind(intentRecord, kind, &info)) {
        recovery.kind = Recovery::Kind::Refused;
        recovery.why = errorText(error);
        return recovery;
    }
    if (kind == EntryKind::Nothing)
        return recovery;
    recovery.kind = Recovery::Kind::Refused;
    if (kind != EntryKind::Regular || info.st_uid != ::geteuid()) {
        recovery.why = kind != EntryKind::Regular ? entryKindText(kind)
                                                  : QStringLiteral("it belongs to another user");
        return recovery;
    }
    QByteArray text;
    if (const ReadResult read = readRegularFile(intentRecord, maxIntentRecordBytes, text);
        !read.ok()) {
        recovery.why =
            read.failure == ReadFailure::TooLarge
                ? QStringLiteral("it is larger than %1 KB").arg(maxIntentRecordBytes >> 10)
                : errorText(read.error);
        return recovery;
    }
    const QString base = folderOf(intentRecord);
    const IntentRecord parsed = parseIntentRecord(text, base, tag, recovery.why);
    if (!recovery.why.isEmpty())
        return recovery;
    recovery.why = recordBeyondNames(parsed, base, names, true);
    if (!recovery.why.isEmpty())
        return recovery;
    // Here the kind tells what a full run would set out to do; nothing on disk has changed.
    if (mode == RecoveryMode::LookOnly) {
        recovery.kind = parsed.undo ? Recovery::Kind::Undone : Recovery::Kind::Completed;
        return recovery;
    }
    if (parsed.undo)
        undoRecord(parsed, recovery.problems);
    else
        completeRecord(parsed, recovery.problems);
    // Set even where problems were met, so the caller must look at those too.
    recovery.kind = parsed.undo ? Recovery::Kind::Undone : Recovery::Kind::Completed;
    // The record goes last, and only when there were no problems; otherwise it stays for another
    // run to follow.
    if (recovery.problems.isEmpty() && removeName(intentRecord) != 0)
        tell(recovery.problems, QStringLiteral("cannot remove"), intentRecord, errno);
    return recovery;
}

QStringList removeTemporaries(const QString& folder, const QString& tag, bool deadOnly) {
    QStringList problems;
    // For the tag new, .a.txt.new-123-4-old gives 123, taken below as a process number.
    const QRegularExpression maker(
        QStringLiteral("\\.%1-([0-9]+)-[0-9]+(-old)?$").arg(QRegularExpression::escape(tag)));
    // A folder that cannot be listed holds nothing to remove that is known.
    QList<QByteArray> entries;
    if (listFolder(folder, entries) != 0)
        return problems;
    std::sort(entries.begin(), entries.end());
    QStringList names;
    for (const QByteArray& entry : std::as_const(entries))
        names.append(QFile::decodeName(entry));
    const QRegularExpression second(
        QStringLiteral("^\\.(.+)\\.%1-[0-9]+-[0-9]+-old$").arg(QRegularExpression::escape(tag)));
    for (const QString& name : names) {
        if (!isTemporaryName(name, tag))
            continue;
        // A name of a process that still runs may be on its way into place.
        const qint64 pid = maker.match(name).captured(1).toLongLong();
        // Signal 0 only asks whether the process exists; EPERM means it does, but under another
        // user. A number too long for toLongLong gives 0, which kill would take for the whole
        // process group, so the range is tested first.
        if (deadOnly && pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        const QString path = QDir(folder).filePath(name);
        struct ::stat info {};
        EntryKind kind = EntryKind::Nothing;
        if (entryKind(path, kind, &info) != 0 || info.st_uid != ::geteuid() ||
            (kind != EntryKind::Regular && kind != EntryKind::Link))
            continue;
        // A second name goes only while the file it names again is still in
        // place; otherwise it is the only name of an earlier file.
        if (const QRegularExpressionMatch m = second.match(name); m.hasMatch()) {
            // For .a.txt.new-123-4-old the target is a.txt. A second name that is a copy never
            // matches it, so it is kept and reported.
            const QString target = QDir(folder).filePath(m.captured(1));
            if (!sameAs(path, target)) {
                problems.append(
                    QStringLiteral("an earlier %1 is kept as %2")
                        .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(path)));
                continue;
            }
        }
        if (removeName(path) != 0)
            tell(problems, QStringLiteral("cannot remove"), path, errno);
    }
    return problems;
}

} // namespace vel::fileio
