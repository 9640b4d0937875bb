// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileSet.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/UserFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <unistd.h>

namespace vel::fileio {
namespace {

constexpr qint64 maxIntentRecordSize = 1 << 20;
const QByteArray intentRecordHeader = "velmora file set 1";

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString folderOf(const QString& path) {
    return QFileInfo(path).path();
}

// Writes all of bytes, going on after a short write; a write that moves
// nothing counts as a full disk.
int writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = fileio::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

// The new file keeps the old one's owner where the program may set it (as
// root; a user may at least keep a group of theirs), and its mode. Where
// neither owner is allowed the file becomes the user's own, as a new one
// would.
int keepOwnerAndMode(int fd, const struct ::stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        const bool kept =
            ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
        static_cast<void>(kept);
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

void syncFolder(const QString& folder) {
    const int fd = fileio::open(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fileio::fsync(fd);
        fileio::close(fd);
    }
}

QString temporaryName(const QString& target, const QString& tag) {
    static std::atomic<unsigned> serial{0};
    const QFileInfo info(target);
    return info.dir().filePath(
        QStringLiteral(".%1.%2-%3-%4").arg(info.fileName(), tag).arg(::getpid()).arg(serial++));
}

// Creates a file that did not exist at a fresh temporary name beside the
// target; a name left behind by an earlier run is passed over.
int createTemporary(const QString& target, const QString& tag, QString& fresh) {
    for (int attempt = 0;; ++attempt) {
        fresh = temporaryName(target, tag);
        const int fd = fileio::open(fresh, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 99)
            return fd;
    }
}

// Writes a new file whole and on disk; a file that cannot be written whole
// is removed. Returns 0 or the error.
int writeFile(int fd, const QString& path, const QByteArray& bytes, const struct ::stat* old) {
    int error = writeAll(fd, bytes);
    if (!error && old)
        error = keepOwnerAndMode(fd, *old);
    if (!error && fileio::fsync(fd) != 0)
        error = errno;
    if (fileio::close(fd) != 0 && !error)
        error = errno;
    if (error)
        fileio::unlink(path);
    return error;
}

// Removes a name that may be gone already; 0, or the error.
int removeName(const QString& path) {
    if (fileio::unlink(path) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

// A second name for a file, or where the file system has no hard links, a
// copy. Never replaces anything at the new name.
int secondName(const QString& from, const QString& to) {
    if (fileio::link(from, to) == 0)
        return 0;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV)
        return errno;
    QByteArray bytes;
    // A copy is held in memory: no file the program writes comes near the
    // bound.
    constexpr qint64 maxCopy = qint64(64) << 20;
    const ReadResult read = readRegularFile(from, maxCopy, bytes);
    if (!read.ok())
        return read.error;
    const int fd = fileio::open(to, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return errno;
    return writeFile(fd, to, bytes, nullptr);
}

// ---- the intent record ----

QByteArray encodePath(const QString& path, const QString& base) {
    const QString relative = path.startsWith(base + u'/') ? path.mid(base.size() + 1)
                                                          : QFileInfo(path).absoluteFilePath();
    return QUrl::toPercentEncoding(relative, "/");
}

QString decodePath(const QByteArray& field, const QString& base) {
    const QString path = QUrl::fromPercentEncoding(field);
    return QDir::isAbsolutePath(path) ? path : base + u'/' + path;
}

// Writes the intent record under a temporary name and renames it into
// place, so that a record is always whole.
int writeRecordFile(const QString& record, const QString& tag, const QByteArray& text) {
    QString fresh;
    const int fd = createTemporary(record, tag, fresh);
    if (fd < 0)
        return errno;
    if (const int error = writeFile(fd, fresh, text, nullptr))
        return error;
    if (fileio::rename(fresh, record) != 0) {
        const int error = errno;
        fileio::unlink(fresh);
        return error;
    }
    syncFolder(folderOf(record));
    return 0;
}

} // namespace

int folderOnTheWay(const QString& path, EntryKind kind, const struct ::stat& info, QString& what) {
    if (kind == EntryKind::Folder)
        return 0;
    if (kind != EntryKind::Link)
        return ENOTDIR;
    // A link is followed where the user running the program, or the
    // system, made it; one that someone else could have planted is not.
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        what = QStringLiteral("it is a symbolic link of another user's");
        return EACCES;
    }
    struct ::stat target {};
    if (fileio::statFile(path, &target) != 0) {
        what = QStringLiteral("it is a symbolic link that leads nowhere");
        return errno;
    }
    if (!S_ISDIR(target.st_mode)) {
        what = QStringLiteral("it is a symbolic link to no folder");
        return ENOTDIR;
    }
    return 0;
}

int writeOutputFile(const QString& name, const QByteArray& bytes, QString& what) {
    what.clear();
    // The folder it goes into: a link there only of the user's or the
    // system's.
    const QString folder = folderOf(name);
    EntryKind kind = EntryKind::Nothing;
    struct ::stat info {};
    if (const int error = entryKind(folder, kind, &info))
        return error;
    if (kind == EntryKind::Nothing)
        return ENOENT;
    if (const int error = folderOnTheWay(folder, kind, info, what))
        return error;
    QString target;
    struct ::stat found {};
    const int result = userFileTarget(name, target, found);
    if (result == ENOENT) {
        target = name;
    } else if (result != 0) {
        EntryKind at = EntryKind::Nothing;
        if (result == EACCES && entryKind(name, at) == 0)
            what = at == EntryKind::Link ? QStringLiteral("it is a symbolic link the program does "
                                                          "not follow")
                                         : entryKindText(at);
        return result;
    }
    FileSet set(QStringLiteral("new"));
    FileSet::WriteOptions options;
    if (result == 0)
        options.found = found;
    options.sameFile = true;
    options.keepOwnerAndMode = true;
    set.write(target, bytes, options);
    if (!set.prepare() || !set.commit()) {
        what = set.failure().what;
        return set.failure().error;
    }
    return 0;
}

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

bool FileSet::isTemporaryName(const QString& fileName, const QString& tag) {
    static const QString form = QStringLiteral("^\\..+\\.%1-[0-9]+-[0-9]+(-old)?$");
    return QRegularExpression(form.arg(QRegularExpression::escape(tag))).match(fileName).hasMatch();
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
        if (const int error = writeFile(fd, fresh, e.bytes, keep ? &e.found : nullptr))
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

int FileSet::writeIntentRecord(bool undoing) {
    if (intentRecord_.isEmpty() || entries_.isEmpty())
        return 0;
    const QString base = folderOf(intentRecord_);
    QByteArray text = intentRecordHeader + '\n' + (undoing ? "undo" : "forward") + '\n';
    for (const QString& folder : std::as_const(created_))
        text += "folder " + encodePath(folder, base) + '\n';
    for (const Entry& e : std::as_const(entries_)) {
        static const char* const kinds[] = {"write", "link", "remove"};
        text += QByteArray(kinds[int(e.kind)]) + ' ' + encodePath(e.target, base) + ' ' +
                (e.temporary.isEmpty() ? "-" : encodePath(e.temporary, base)) + ' ' +
                (e.backup.isEmpty() ? "-" : encodePath(e.backup, base)) + '\n';
    }
    text += "end\n";
    return writeRecordFile(intentRecord_, tag_, text);
}

bool FileSet::commit() {
    if (const int error = writeIntentRecord(false)) {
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
    const bool recorded = writeIntentRecord(true) == 0;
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

// ---- the next run ----

namespace {

struct IntentEntry {
    QByteArray kind;
    QString target, temporary, backup;
};

struct IntentRecord {
    bool undo = false;
    QStringList folders;
    QList<IntentEntry> entries;
};

// Whether name is a temporary name of the tag beside target.
bool besideTarget(const QString& name, const QString& target, const QString& tag) {
    if (name.isEmpty())
        return true;
    const QFileInfo info(name), to(target);
    return info.path() == to.path() && FileSet::isTemporaryName(info.fileName(), tag) &&
           info.fileName().startsWith(QStringLiteral(".%1.%2-").arg(to.fileName(), tag));
}

// Reads an intent record in the form the set writes; empty why where it is
// one.
IntentRecord parseIntentRecord(const QByteArray& text, const QString& base, const QString& tag,
                               QString& why) {
    IntentRecord record;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != intentRecordHeader || lines.last() != "" ||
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
        const bool known = fields[0] == "write" || fields[0] == "link" || fields[0] == "remove";
        if (fields.size() != 4 || !known || fields[1] == "-") {
            why = QStringLiteral("line %1 is not in the form of a journal of this program")
                      .arg(i + 1);
            return record;
        }
        const IntentEntry e{fields[0], path(1), path(2), path(3)};
        if (!besideTarget(e.temporary, e.target, tag) || !besideTarget(e.backup, e.target, tag) ||
            (e.kind == "remove" && (!e.temporary.isEmpty() || e.backup.isEmpty())) ||
            (e.kind != "remove" && e.temporary.isEmpty())) {
            why = QStringLiteral("line %1 names a file the program never writes").arg(i + 1);
            return record;
        }
        record.entries.append(e);
    }
    return record;
}

bool exists(const QString& path, struct ::stat* info = nullptr) {
    EntryKind kind = EntryKind::Nothing;
    return !path.isEmpty() && entryKind(path, kind, info) == 0 && kind != EntryKind::Nothing;
}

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
    for (const IntentEntry& e : record.entries) {
        struct ::stat info {};
        const bool there = exists(e.temporary, &info);
        // A new file is one the user's run wrote: a regular file of theirs.
        if (e.kind == "write" && there && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
            problems.append(QStringLiteral("%1 is not a file this program wrote")
                                .arg(QDir::toNativeSeparators(e.temporary)));
            continue;
        }
        if (e.kind == "write" && there && fileio::rename(e.temporary, e.target) != 0)
            tell(problems, QStringLiteral("cannot put in place"), e.target, errno);
        if (e.kind == "link" && exists(e.temporary)) {
            if (fileio::link(e.temporary, e.target) != 0 && !sameAs(e.temporary, e.target))
                tell(problems, QStringLiteral("cannot make"), e.target, errno);
            else if (removeName(e.temporary) != 0)
                tell(problems, QStringLiteral("cannot remove"), e.temporary, errno);
        }
        if (e.kind == "remove" && exists(e.backup) && removeName(e.target) != 0)
            tell(problems, QStringLiteral("cannot remove"), e.target, errno);
    }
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
        const bool placed = e.kind == "remove" ? !exists(e.target) : !exists(e.temporary);
        if (!e.backup.isEmpty() && exists(e.backup)) {
            if (sameAs(e.backup, e.target)) {
                if (removeName(e.backup) != 0)
                    tell(problems, QStringLiteral("cannot remove"), e.backup, errno);
            } else if (fileio::rename(e.backup, e.target) != 0) {
                tell(problems, QStringLiteral("cannot put back"), e.target, errno);
            }
        } else if (placed && (e.backup.isEmpty() || e.kind == "link") &&
                   removeName(e.target) != 0) {
            tell(problems, QStringLiteral("cannot remove"), e.target, errno);
        } else if (!placed && e.kind == "link" && sameAs(e.temporary, e.target) &&
                   removeName(e.target) != 0) {
            tell(problems, QStringLiteral("cannot remove"), e.target, errno);
        }
        if (!e.temporary.isEmpty() && removeName(e.temporary) != 0)
            tell(problems, QStringLiteral("cannot remove"), e.temporary, errno);
    }
    for (auto it = record.folders.crbegin(); it != record.folders.crend(); ++it)
        fileio::rmdir(*it);
}

} // namespace

Recovery recoverFileSet(const QString& intentRecord, const QString& tag) {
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
    if (const ReadResult read = readRegularFile(intentRecord, maxIntentRecordSize, text);
        !read.ok()) {
        recovery.why =
            read.failure == ReadFailure::TooLarge
                ? QStringLiteral("it is larger than %1 KB").arg(maxIntentRecordSize >> 10)
                : errorText(read.error);
        return recovery;
    }
    const IntentRecord parsed = parseIntentRecord(text, folderOf(intentRecord), tag, recovery.why);
    if (!recovery.why.isEmpty())
        return recovery;
    if (parsed.undo)
        undoRecord(parsed, recovery.problems);
    else
        completeRecord(parsed, recovery.problems);
    recovery.kind = parsed.undo ? Recovery::Kind::Undone : Recovery::Kind::Completed;
    if (recovery.problems.isEmpty() && removeName(intentRecord) != 0)
        tell(recovery.problems, QStringLiteral("cannot remove"), intentRecord, errno);
    return recovery;
}

QStringList removeTemporaries(const QString& folder, const QString& tag, bool deadOnly) {
    QStringList problems;
    const QRegularExpression maker(
        QStringLiteral("\\.%1-([0-9]+)-[0-9]+(-old)?$").arg(QRegularExpression::escape(tag)));
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    const QRegularExpression second(
        QStringLiteral("^\\.(.+)\\.%1-[0-9]+-[0-9]+-old$").arg(QRegularExpression::escape(tag)));
    for (const QString& name : names) {
        if (!FileSet::isTemporaryName(name, tag))
            continue;
        // A name of a process that still runs may be on its way into place.
        const qint64 pid = maker.match(name).captured(1).toLongLong();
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

// ---- the lock ----

namespace {

// The process that holds the write lock of the lock file, or 0.
qint64 lockHolder(const QString& lockFile) {
    const int fd = fileio::open(lockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool told = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    fileio::close(fd);
    return told ? lock.l_pid : 0;
}

} // namespace

int FolderLock::take(const QString& folder, const QString& lockFile, int waitMs, qint64& holder) {
    release();
    holder = 0;
    const int dir = fileio::open(folder, O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return errno;
    QElapsedTimer waited;
    waited.start();
    while (fileio::lockFolder(dir) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK || waited.elapsed() >= waitMs) {
            holder = error == EWOULDBLOCK ? lockHolder(lockFile) : 0;
            fileio::close(dir);
            return error;
        }
        ::usleep(50 * 1000);
    }
    folder_ = dir;
    // The lock file only tells who holds the lock: one that cannot be made
    // (a folder that may not be written) leaves the holder untold.
    const int fd = fileio::open(lockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return 0;
    if (fileio::lockFile(fd) != 0) {
        fileio::close(fd);
        removeName(lockFile);
        return 0;
    }
    path_ = lockFile;
    fd_ = fd;
    return 0;
}

int FolderLock::release() {
    int error = 0;
    if (fd_ >= 0) {
        // A removal refused once is tried once more; a lock file left
        // behind is taken over and removed by the next run.
        error = fileio::unlink(path_) == 0 || removeName(path_) == 0 ? 0 : errno;
        fileio::close(fd_);
        fd_ = -1;
    }
    if (folder_ >= 0) {
        fileio::close(folder_);
        folder_ = -1;
    }
    return error;
}

} // namespace vel::fileio
