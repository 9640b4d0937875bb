// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileSet.h"

#include "files/FileIO.h"
#include "files/FileSteps.h"
#include "files/TemporaryNames.h"
#include "files/UserFile.h"

#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <QSet>
#include <unistd.h>

namespace vel::fileio {

FileSet::FileSet(QString tag, QString intentRecord)
    : tag_(std::move(tag)), intentRecord_(std::move(intentRecord)) {}

FileSet::~FileSet() {
    if (prepared_ && !committed_)
        discard();
}

void FileSet::write(const QString& target, const QByteArray& bytes, const WriteOptions& options) {
    Entry e;
    e.kind = Entry::Kind::Write;
    e.target = target;
    e.bytes = bytes;
    e.options = options;
    entries_.append(e);
}

void FileSet::link(const QString& existing, const QString& target) {
    Entry e;
    e.kind = Entry::Kind::Link;
    e.existing = existing;
    e.target = target;
    entries_.append(e);
}

void FileSet::remove(const QString& target) {
    Entry e;
    e.kind = Entry::Kind::Remove;
    e.target = target;
    entries_.append(e);
}

void FileSet::makeFolder(const QString& path) {
    folders_.append(QDir::cleanPath(path));
}

void FileSet::leftOver(const QString& path) {
    problems_.append(
        {path,
         QStringLiteral("%1 is left (%2)").arg(QDir::toNativeSeparators(path), errorText(errno))});
}

bool FileSet::fail(Step step, qsizetype entry, const QString& path, int error,
                   const QString& what) {
    failure_ = Failure{step, entry, path, error, what};
    return false;
}

// Looks at what lies at a target: a regular file or nothing may be
// replaced (a link's name only where it is to be removed or named again).
bool FileSet::stage(Entry& e, qsizetype index) {
    EntryKind kind = EntryKind::Nothing;
    if (e.options.found) {
        e.found = *e.options.found;
        kind = EntryKind::Regular;
    } else if (const int error = entryKind(e.target, kind, &e.found)) {
        return fail(Step::Check, index, e.target, error);
    }
    // A name that goes may be a link: only the name goes.
    const bool removedLink = e.kind == Entry::Kind::Remove && kind == EntryKind::Link;
    if (kind != EntryKind::Nothing && kind != EntryKind::Regular && !removedLink)
        return fail(Step::Check, index, e.target, EACCES, entryKindText(kind));
    e.hadTarget = kind == EntryKind::Regular || removedLink;
    if (e.kind == Entry::Kind::Link && e.hadTarget)
        return fail(Step::Keep, index, e.target, EEXIST);
    if (e.kind == Entry::Kind::Remove && !e.hadTarget)
        return fail(Step::Place, index, e.target, ENOENT);

    if (e.kind == Entry::Kind::Write) {
        QString fresh;
        const int fd = createTemporary(e.target, tag_, fresh);
        if (fd < 0)
            return fail(Step::Write, index, e.target, errno);
        const bool keep = e.hadTarget && e.options.keepOwnerAndMode;
        if (const int error = writeNewFile(fd, fresh, e.bytes, keep ? &e.found : nullptr))
            return fail(Step::Write, index, e.target, error);
        e.temporary = fresh;
    } else if (e.kind == Entry::Kind::Link) {
        const QString fresh = temporaryName(e.target, tag_);
        if (const int error = secondName(e.existing, fresh))
            return fail(Step::Keep, index, e.existing, error);
        e.temporary = fresh;
    }
    // With more than one file, the one replaced keeps a second name until
    // all are in place, so that it can be put back. One file alone is
    // replaced by its rename, which either happens or not.
    if (e.hadTarget && (entries_.size() > 1 || e.kind == Entry::Kind::Remove)) {
        const QString backup =
            (e.temporary.isEmpty() ? temporaryName(e.target, tag_) : e.temporary) +
            QStringLiteral("-old");
        if (const int error = secondName(e.target, backup))
            return fail(Step::Keep, index, e.target, error);
        e.backup = backup;
    }
    return true;
}

bool FileSet::prepare() {
    prepared_ = true;
    for (const QString& folder : std::as_const(folders_)) {
        QStringList missing;
        for (QString p = folder;; p = folderOf(p)) {
            EntryKind kind = EntryKind::Nothing;
            struct ::stat info {};
            if (const int error = entryKind(p, kind, &info)) {
                discard();
                return fail(Step::Folder, -1, p, error);
            }
            if (kind != EntryKind::Nothing) {
                QString what;
                if (const int error = folderOnTheWay(p, kind, info, what)) {
                    discard();
                    return fail(Step::Folder, -1, p, error, what);
                }
                break;
            }
            if (folderOf(p) == p)
                break;
            missing.prepend(p);
        }
        for (const QString& p : std::as_const(missing)) {
            if (fileio::mkdir(p) == 0) {
                created_.append(p); // only a folder made here goes again
            } else if (errno != EEXIST) {
                const int error = errno;
                discard();
                return fail(Step::Folder, -1, p, error);
            }
        }
    }
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (!stage(entries_[i], i)) {
            discard();
            return false;
        }
    }
    if (names_ && !intentRecord_.isEmpty() && !entries_.isEmpty()) {
        if (const QString why =
                recordBeyondNames(intent(false), folderOf(intentRecord_), *names_, false);
            !why.isEmpty()) {
            discard();
            return fail(Step::IntentRecord, -1, intentRecord_, EACCES, why);
        }
    }
    return true;
}

// Puts one file in place: a rename over the target, a new name that never
// replaces anything, or a removal. The target must still be what was found.
bool FileSet::place(Entry& e, qsizetype index) {
    struct ::stat now {};
    EntryKind kind = EntryKind::Nothing;
    if (const int error = entryKind(e.target, kind, &now))
        return fail(Step::Place, index, e.target, error);
    // A regular file that came where there was none is replaced all the
    // same, unless the caller asked for the very file it found.
    const bool changed =
        e.kind == Entry::Kind::Remove ? kind == EntryKind::Nothing || !sameFile(e.found, now)
        : e.hadTarget
            ? kind != EntryKind::Regular || (e.options.sameFile && !sameFile(e.found, now))
            : kind != EntryKind::Nothing && (e.options.sameFile || kind != EntryKind::Regular ||
                                             e.kind != Entry::Kind::Write);
    if (changed && kind == EntryKind::Nothing)
        return fail(Step::Place, index, e.target, ENOENT); // gone since
    if (changed)
        return fail(Step::Place, index, e.target, EACCES, entryKindText(kind));
    int result = 0;
    switch (e.kind) {
    case Entry::Kind::Write:
        result = fileio::rename(e.temporary, e.target);
        break;
    case Entry::Kind::Link:
        result = fileio::link(e.temporary, e.target);
        break;
    case Entry::Kind::Remove:
        result = fileio::unlink(e.target);
        break;
    }
    if (result != 0)
        return fail(Step::Place, index, e.target, errno);
    e.placed = true;
    if (e.kind == Entry::Kind::Link && removeName(e.temporary) != 0)
        leftOver(e.temporary);
    if (e.kind != Entry::Kind::Remove)
        e.temporary.clear();
    return true;
}

IntentRecord FileSet::intent(bool undoing) const {
    IntentRecord record;
    record.undo = undoing;
    record.folders = created_;
    for (const Entry& e : std::as_const(entries_))
        record.entries.append({e.kind, e.target, e.temporary, e.backup});
    return record;
}

int FileSet::recordIntent(bool undoing) {
    if (intentRecord_.isEmpty() || entries_.isEmpty())
        return 0;
    return writeIntentRecord(intentRecord_, tag_, intent(undoing));
}

bool FileSet::commit() {
    if (const int error = recordIntent(false)) {
        discard();
        return fail(Step::IntentRecord, -1, intentRecord_, error);
    }
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (!place(entries_[i], i)) {
            undo();
            return false;
        }
    }
    committed_ = true;
    finish();
    return true;
}

// Removes everything prepared, before anything is in place.
void FileSet::discard() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        for (QString* name : {&it->temporary, &it->backup}) {
            if (!name->isEmpty() && removeName(*name) != 0)
                leftOver(*name);
            name->clear();
        }
    }
    for (auto it = created_.crbegin(); it != created_.crend(); ++it)
        fileio::rmdir(*it);
    created_.clear();
    committed_ = true; // nothing is left to discard
}

// Puts every file placed back as it was, the last first. The intent record
// says so first, so that a run cut short during the undo is undone, not
// completed.
void FileSet::undo() {
    const bool recorded = recordIntent(true) == 0;
    bool whole = true;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        Entry& e = *it;
        if (!e.placed)
            continue;
        int result = 0;
        if (e.kind == Entry::Kind::Link || e.backup.isEmpty())
            result = removeName(e.target); // there was none before
        else if (fileio::rename(e.backup, e.target) != 0)
            result = errno;
        if (result != 0) {
            whole = false;
            if (e.kind == Entry::Kind::Link || e.backup.isEmpty())
                problems_.append(
                    {e.target, QStringLiteral("%1 could not be removed (%2)")
                                   .arg(QDir::toNativeSeparators(e.target), errorText(result))});
            else
                problems_.append(
                    {e.backup, QStringLiteral("the earlier %1 is kept as %2 (%3)")
                                   .arg(QDir::toNativeSeparators(e.target),
                                        QDir::toNativeSeparators(e.backup), errorText(result))});
        }
        // A second name put back, or one that must stay as the earlier file.
        e.backup.clear();
        e.placed = false;
    }
    discard();
    // A record that says "undo" stays where the undo is not whole, so that
    // the next run tries again; one that could not say so goes, as the
    // files it names as new are gone.
    if (!intentRecord_.isEmpty() && !entries_.isEmpty() && (whole || !recorded) &&
        removeName(intentRecord_) != 0)
        leftOver(intentRecord_);
}

// Every file is in place: the second names and the intent record go.
void FileSet::finish() {
    QSet<QString> folders;
    bool whole = true;
    for (Entry& e : entries_) {
        folders.insert(folderOf(e.target));
        // The second name was made by this set: even "no such file" leaves
        // it in doubt.
        if (!e.backup.isEmpty() && fileio::unlink(e.backup) != 0) {
            leftOver(e.backup);
            whole = false;
        }
        e.backup.clear();
    }
    for (const QString& folder : std::as_const(folders))
        syncFolder(folder);
    // A second name left behind is the only name of a file replaced: the
    // intent record stays to say so, and the next run (recoverFileSet)
    // removes them both.
    if (!intentRecord_.isEmpty() && !entries_.isEmpty() && whole && removeName(intentRecord_) != 0)
        leftOver(intentRecord_);
}

} // namespace vel::fileio
