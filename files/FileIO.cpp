// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <QByteArray>
#include <QFile>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vel {

// Wraps the system's file calls so that tests can make a chosen one fail, fall short, stop or kill
// the process. A wrapper asks FaultInjector::next() first, through guarded() or transfer(), and a
// planned failure looks like a real one: -1 with errno set. The plan is shared by the whole
// process and kept under one mutex. On these wrappers rest the helpers that sync a folder, tell
// what kind of entry a path names, and read a regular file up to a size bound, whole or in parts.
// ioErrorText() turns an error number into words for the user.
QString ioErrorText(int error) {
    switch (error) {
    case ioErrEndOfFile:
        return QStringLiteral("Read beyond end of file");
    case ENOENT:
        return QStringLiteral("File not found");
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return QStringLiteral("File access denied");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Invalid drive");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Disk full");
    default:
        return QStringLiteral("I/O error %1").arg(error);
    }
}

namespace fileio {
namespace {

struct PlannedFault {
    // Zero or less never strikes, as next() passes over such a fault.
    int failAt = 0; // counted among the operations of `kind`, or all of them
    int err = 0;
    // Empty matches operations of every kind except List, which has to be named.
    std::optional<Op> kind;
    bool shortOne = false;
    bool hold = false; // stops the process instead of failing the operation
    // Matching operations since this fault was planned, so each fault counts on its own.
    int seen = 0;
    // A fault strikes once; afterwards next() passes over it and it stops counting.
    bool struck = false;
};

struct Plan {
    int operations = 0;
    // An absolute value of the operations count, not a distance; 0 is never reached, because the
    // count is raised before the comparison.
    int killAt = 0;
    std::vector<PlannedFault> faults;
};

// Built on first use, so the plan is ready even for file operations during static initialization.
Plan& plan() {
    static Plan p;
    return p;
}

// The plan is shared by every thread that reads or writes files (a tool
// reads its pools side by side); each use of it holds this.
std::mutex& planMutex() {
    static std::mutex m;
    return m;
}

} // namespace

// Replaces the whole plan. The two calls lock the mutex one after the other; holding it here
// across them would deadlock, as std::mutex is not recursive.
void FaultInjector::failNth(int n, int err, std::optional<Op> kind) {
    reset();
    alsoFailNth(n, err, kind);
}

void FaultInjector::shortNth(int n, Op kind) {
    reset();
    alsoShortNth(n, kind);
}

void FaultInjector::alsoFailNth(int n, int err, std::optional<Op> kind) {
    const std::lock_guard lock(planMutex());
    plan().faults.push_back(PlannedFault{n, err, kind, false});
}

// Only read() and pread() (Op::Read) and write() (Op::Write) can fall short. For an operation run
// through guarded() the fault is used up and the call is made in full.
void FaultInjector::alsoShortNth(int n, Op kind) {
    const std::lock_guard lock(planMutex());
    plan().faults.push_back(PlannedFault{n, 0, kind, true});
}

void FaultInjector::killAtNth(int n) {
    const std::lock_guard lock(planMutex());
    // Counted from now: with 5 operations done and n = 2, killAt becomes 7 and the second
    // operation from here ends the process before its system call.
    plan().killAt = plan().operations + n;
}

void FaultInjector::reset() {
    const std::lock_guard lock(planMutex());
    // Also sets the operations count back to 0 and drops a planned kill.
    plan() = Plan{};
}

void FaultInjector::holdAtNth(int n, std::optional<Op> kind) {
    const std::lock_guard lock(planMutex());
    plan().faults.push_back(PlannedFault{n, 0, kind, false, true});
}

int FaultInjector::operations() {
    const std::lock_guard lock(planMutex());
    return plan().operations;
}

// Decides the fate of one operation, before its system call is made. Counting and choosing happen
// under one lock, so two threads can't both take the same planned fault. err is written only when
// the result is Fail or Short.
FaultInjector::Fault FaultInjector::next(Op op, int& err) {
    const std::lock_guard lock(planMutex());
    Plan& p = plan();
    // Folder listings stay out of the operations count and are matched only by faults planned for
    // List, so they don't shift the numbering of the other operations.
    const bool listing = op == Op::List;
    if (!listing && ++p.operations == p.killAt)
        ::kill(::getpid(), SIGKILL);
    Fault result = Fault::None;
    // Each fault still waiting counts this operation, even after another has struck. With "2nd
    // Write" and "3rd of any kind" planned in that order, Open, Write, Write makes both strike on
    // the last one, and the first planned gives the error.
    for (PlannedFault& fault : p.faults) {
        if (fault.struck || fault.failAt <= 0 || (fault.kind && *fault.kind != op) ||
            (listing && !fault.kind))
            continue;
        if (++fault.seen != fault.failAt)
            continue;
        fault.struck = true;
        if (fault.hold) {
            ::kill(::getpid(), SIGSTOP);
            // Once the process is continued, the operation goes on as if this fault had not been
            // planned.
            continue;
        }
        if (result == Fault::None) {
            err = fault.err;
            result = fault.shortOne ? Fault::Short : Fault::Fail;
        }
    }
    return result;
}

namespace {

// Runs call() unless the plan fails the operation, in which case the system is not touched at all.
// Anything but Fail, a Short included, lets the call through.
template <typename Call> auto guarded(Op op, Call call) -> decltype(call()) {
    int err = 0;
    if (FaultInjector::next(op, err) == FaultInjector::Fault::Fail) {
        errno = err;
        return -1;
    }
    return call();
}

// A short transfer moves half of the bytes, but never none: a read of no
// bytes would say "end of file" and a write of none "disk full".
size_t shortSize(size_t size) {
    // 10 bytes become 5 and 3 become 1, while 1 and 0 stay as they are.
    return size > 1 ? size / 2 : size;
}

// A read or a write of size bytes, by call(bytes): it fails, or moves part
// of them, where the plan says so.
template <typename Call> ssize_t transfer(Op op, size_t size, Call call) {
    int err = 0;
    switch (FaultInjector::next(op, err)) {
    case FaultInjector::Fault::Fail:
        errno = err;
        return -1;
    case FaultInjector::Fault::Short:
        return call(shortSize(size));
    case FaultInjector::Fault::None:
        break;
    }
    return call(size);
}

} // namespace

int open(const QString& path, int flags, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC is added to whatever the caller asks for, so a program started by this one does
    // not inherit the descriptor.
    return guarded(Op::Open, [&] { return ::open(name.constData(), flags | O_CLOEXEC, mode); });
}

// As with the system call, fewer bytes than asked for may come back, and 0 means the end of the
// file; callers have to loop.
ssize_t read(int fd, void* buffer, size_t size) {
    return transfer(Op::Read, size, [&](size_t n) { return ::read(fd, buffer, n); });
}

ssize_t write(int fd, const void* buffer, size_t size) {
    return transfer(Op::Write, size, [&](size_t n) { return ::write(fd, buffer, n); });
}

// Counts as Op::Read, together with read(), in a plan made for one kind.
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    return transfer(Op::Read, size, [&](size_t n) { return ::pread(fd, buffer, n, offset); });
}

int ftruncate(int fd, off_t length) {
    return guarded(Op::Truncate, [&] { return ::ftruncate(fd, length); });
}

int fstat(int fd, struct ::stat* result) {
    return guarded(Op::Stat, [&] { return ::fstat(fd, result); });
}

int fchmod(int fd, mode_t mode) {
    return guarded(Op::Mode, [&] { return ::fchmod(fd, mode); });
}

int fchown(int fd, uid_t owner, gid_t group) {
    return guarded(Op::Mode, [&] { return ::fchown(fd, owner, group); });
}

int fsync(int fd) {
    return guarded(Op::Sync, [&] { return ::fsync(fd); });
}

// Does not go through guarded(), which would skip the real close on a planned failure and leave
// the descriptor open.
int close(int fd) {
    int err = 0;
    if (FaultInjector::next(Op::Close, err) == FaultInjector::Fault::Fail) {
        ::close(fd); // the descriptor is gone either way, as with a real failed close
        errno = err;
        return -1;
    }
    return ::close(fd);
}

// An existing file at the new name is replaced in one step, so other processes see either the old
// file or the new one.
int rename(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    return guarded(Op::Rename, [&] { return ::rename(a.constData(), b.constData()); });
}

int unlink(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::Remove, [&] { return ::unlink(name.constData()); });
}

// Unlike rename(), this fails with EEXIST when the new name is already taken.
int link(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    return guarded(Op::Link, [&] { return ::link(a.constData(), b.constData()); });
}

// The system adds no terminating zero: the returned count is the length, and a count equal to size
// may mean a cut-off target.
ssize_t readlink(const QString& path, char* buffer, size_t size) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::Stat, [&] { return ::readlink(name.constData(), buffer, size); });
}

int access(const QString& path, int mode) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::Stat, [&] {
        // AT_EACCESS checks with the effective user and group, as open() does, where plain
        // access() would take the real ones. A symbolic link is judged itself, not its target.
        return ::faccessat(AT_FDCWD, name.constData(), mode, AT_EACCESS | AT_SYMLINK_NOFOLLOW);
    });
}

// Fills names with the raw entry names, in the order the system gives them. The list is left alone
// when the folder can't be opened, but holds the entries read so far when reading breaks off.
int listFolder(const QString& path, QList<QByteArray>& names) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::List, [&] {
        DIR* folder = ::opendir(name.constData());
        if (!folder)
            return -1;
        names.clear();
        int error = 0;
        for (;;) {
            // readdir() returns null both at the end and on an error; only errno tells them apart,
            // so it has to be cleared before every call.
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (!entry) {
                error = errno;
                break;
            }
            const QByteArrayView entryName(entry->d_name);
            if (entryName != "." && entryName != "..")
                names.append(entryName.toByteArray());
        }
        ::closedir(folder);
        // Set again after closedir(), which may have changed errno.
        errno = error;
        return error == 0 ? 0 : -1;
    });
}

int mkdir(const QString& path, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::MakeFolder, [&] { return ::mkdir(name.constData(), mode); });
}

int rmdir(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::Remove, [&] { return ::rmdir(name.constData()); });
}

// Does not wait: when another open descriptor of the folder holds a lock, it fails at once with
// EWOULDBLOCK.
int lockFolder(int fd) {
    return guarded(Op::Lock, [&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

// Several holders can have the shared lock together, but none beside the exclusive one of
// lockFolder(). On success the caller owns fd and gives it back with unlockFolder(); on any
// failure fd is -1.
int lockFolderShared(const QString& path, int& fd) {
    const QByteArray name = QFile::encodeName(path);
    fd = -1;
    return guarded(Op::Lock, [&] {
        const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return -1;
        if (::flock(folder, LOCK_SH | LOCK_NB) != 0) {
            // Kept because close() may overwrite the reason the lock was refused.
            const int error = errno;
            ::close(folder);
            errno = error;
            return -1;
        }
        fd = folder;
        return 0;
    });
}

// Counts as Op::Lock, so a fault planned for Op::Close does not strike here.
int unlockFolder(int fd) {
    int err = 0;
    if (FaultInjector::next(Op::Lock, err) == FaultInjector::Fault::Fail) {
        ::close(fd); // the lock goes with the descriptor either way
        errno = err;
        return -1;
    }
    return ::close(fd);
}

// Start and length stay 0, which covers the whole file however far it grows. The lock belongs to
// the process, and closing any of its descriptors for this file drops it.
int lockFile(int fd) {
    return guarded(Op::Lock, [&] {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        return ::fcntl(fd, F_SETLK, &lock);
    });
}

int lockHolder(int fd, pid_t& holder) {
    holder = 0;
    return guarded(Op::Lock, [&] {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_GETLK, &lock) != 0)
            return -1;
        // F_GETLK reports only a lock that would stand in the way, so a lock held by this very
        // process gives 0 too.
        holder = lock.l_type != F_UNLCK ? lock.l_pid : 0;
        return 0;
    });
}

int statFile(const QString& path, struct ::stat* result) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::Stat, [&] { return ::stat(name.constData(), result); });
}

int lstatFile(const QString& path, struct ::stat* result) {
    const QByteArray name = QFile::encodeName(path);
    return guarded(Op::Stat, [&] { return ::lstat(name.constData(), result); });
}

// Flushes the folder's own entries, so that a file just created, renamed or removed in it stays so
// after a power loss. Failures are not reported to the caller.
void syncFolder(const QString& folder) {
    const int fd = fileio::open(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fileio::fsync(fd);
        fileio::close(fd);
    }
}

// Returns 0 or an error number, not -1 with errno. A missing entry is a success with kind Nothing,
// and info is then left unfilled; on an error kind is unchanged too.
int entryKind(const QString& path, EntryKind& kind, struct ::stat* info) {
    struct ::stat found {};
    // lstat, so that a link is reported as a link, even one whose target is missing.
    if (fileio::lstatFile(path, &found) != 0) {
        if (errno != ENOENT)
            return errno;
        kind = EntryKind::Nothing;
        return 0;
    }
    if (info)
        *info = found;
    kind = S_ISREG(found.st_mode)   ? EntryKind::Regular
           : S_ISLNK(found.st_mode) ? EntryKind::Link
           : S_ISDIR(found.st_mode) ? EntryKind::Folder
                                    : EntryKind::Other;
    return 0;
}

QString entryKindText(EntryKind kind) {
    switch (kind) {
    case EntryKind::Link:
        return QStringLiteral("it is a symbolic link");
    case EntryKind::Folder:
        return QStringLiteral("it is a folder");
    case EntryKind::Other:
        return QStringLiteral("it is no regular file");
    case EntryKind::Nothing:
    case EntryKind::Regular:
        break;
    }
    // Empty for a missing entry or a regular file, where there is nothing to object to.
    return QString();
}

namespace {

// A file opened for reading, closed when it goes; it loses nothing when its
// close fails.
struct OpenForReading {
    int fd = -1;
    qint64 size = 0;
    struct ::stat info {};
    // Has to be checked before fd or size is used; a refused file may still have an open
    // descriptor, which the destructor closes.
    ReadResult result;
    OpenForReading(const OpenForReading&) = delete;
    OpenForReading& operator=(const OpenForReading&) = delete;
    ~OpenForReading() {
        if (fd >= 0)
            fileio::close(fd);
    }

    // Opens the file without waiting on it (a FIFO, a device) and takes it
    // only when it is a regular file of at most maxBytes.
    OpenForReading(const QString& path, qint64 maxBytes) {
        fd = fileio::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            result = {ReadFailure::CannotOpen, errno};
            return;
        }
        // Checked on the open descriptor rather than the path, so the file judged is the one that
        // will be read, even if the name is given to another meanwhile.
        if (fileio::fstat(fd, &info) != 0)
            result = {ReadFailure::CannotOpen, errno};
        else if (!S_ISREG(info.st_mode))
            result = {ReadFailure::NotRegular, EACCES};
        else if (info.st_size > maxBytes)
            result = {ReadFailure::TooLarge, EFBIG};
        size = info.st_size;
    }
};

} // namespace

// On failure neither bytes nor found is touched. found receives the state from before the reading,
// so its size may differ from the number of bytes read.
ReadResult readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes,
                           struct ::stat* found) {
    const OpenForReading file(path, maxBytes);
    if (!file.result.ok())
        return file.result;
    const int fd = file.fd;

    // Read to the end of the file, whatever size it has now, but never more
    // than one byte past the bound.
    QByteArray read;
    // The extra byte leaves room for the read that finds the end: a file of 100 bytes gets a
    // buffer of 101, and the second read asks for 1 byte and gets 0, without growing.
    read.resize(qsizetype(file.size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == read.size()) {
            // Full beyond the bound means the file grew after fstat(). With maxBytes 150 and a
            // buffer of 101, growth goes to 151, not 202; once that is full, 151 bytes were read
            // and the file is refused.
            if (read.size() > maxBytes)
                return {ReadFailure::TooLarge, EFBIG};
            read.resize(qsizetype(qMin<qint64>(qint64(read.size()) * 2, maxBytes + 1)));
        }
        const ssize_t got = fileio::read(fd, read.data() + filled, size_t(read.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {ReadFailure::ReadFailed, errno};
        }
        if (got == 0)
            break;
        filled += got;
    }
    read.truncate(filled);
    bytes = std::move(read);
    if (found)
        *found = file.info;
    return {};
}

// Hands the file to use() piece by piece; use() returns how many bytes from the front it is done
// with, from 0 to the view's size. The view holds only during the call, as the buffer is then
// shifted. On a later failure the parts already handed over are not taken back, and the closing
// call with true is not made.
ReadResult readRegularFileInParts(const QString& path, qint64 maxBytes, qsizetype partBytes,
                                  const std::function<qsizetype(QByteArrayView, bool)>& use) {
    const OpenForReading file(path, maxBytes);
    if (!file.result.ok())
        return file.result;
    const int fd = file.fd;

    // The bytes not used yet stay at the start of the buffer, which grows
    // only when none of a full one could be used.
    std::vector<char> buffer(size_t(std::max<qsizetype>(partBytes, 1)));
    qsizetype kept = 0;
    qint64 total = 0;
    for (;;) {
        if (kept == qsizetype(buffer.size()))
            buffer.resize(buffer.size() * 2);
        // Never 0, since the buffer has room here and total is at most maxBytes; a read of 0 bytes
        // therefore means the end. The one byte past the bound shows that the file is too large.
        const auto wanted =
            size_t(std::min<qint64>(qint64(buffer.size()) - kept, maxBytes + 1 - total));
        const ssize_t got = fileio::read(fd, buffer.data() + kept, wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {ReadFailure::ReadFailed, errno};
        }
        if (got == 0)
            break;
        total += got;
        if (total > maxBytes)
            return {ReadFailure::TooLarge, EFBIG};
        kept += got;
        const qsizetype used = use(QByteArrayView(buffer.data(), kept), false);
        // Moves the unused rest to the front. With parts of 4 bytes and use() taking whole lines,
        // "ab\nc" gives used = 3, and "c" waits at the start for the next read. The ranges may
        // overlap, hence memmove.
        std::memmove(buffer.data(), buffer.data() + used, size_t(kept - used));
        kept -= used;
    }
    // Made once at the end even when nothing is left, so use() can finish an unended last piece;
    // what it returns no longer matters.
    use(QByteArrayView(buffer.data(), kept), true);
    return {};
}

} // namespace fileio
} // namespace vel
