// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file layer: thin wrappers of the POSIX calls on files, so that every
// input/output error carries the host's own error number, and a fault
// injector that makes the N-th operation fail, for tests. Every system call
// on a file, a name or a folder that the libraries make themselves goes
// through here (what Qt's file classes do is Qt's: files/DESIGN.md).

#include "files/Exceptions.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>

namespace vel {

// Errors of the file layer that are not host error numbers.
constexpr int ioErrEndOfFile = -1; // a read found fewer bytes than it needed

// The short text of an input/output error: "File not found", "Disk full",
// "Read beyond end of file", ... or "I/O error <number>".
QString ioErrorText(int error);

namespace fileio {

// The kinds of operation the fault injector counts. Stat is every look at a
// name or an open file (lstat, stat, fstat, readlink, faccessat); Mode a
// change of a file's mode or owner; List the reading of a folder's names.
enum class Op {
    Open,
    Read,
    Write,
    Sync,
    Close,
    Rename,
    Stat,
    Link,
    Remove,
    MakeFolder,
    Lock,
    Truncate,
    Mode,
    List
};

int open(const QString& path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buffer, size_t size);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t write(int fd, const void* buffer, size_t size);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int close(int fd);
int fstat(int fd, struct ::stat* result);
int fchmod(int fd, mode_t mode);
int fchown(int fd, uid_t owner, gid_t group);
int rename(const QString& from, const QString& to);
int unlink(const QString& path);
int lstatFile(const QString& path, struct ::stat* result);
// stat: through a link, to what it leads to.
int statFile(const QString& path, struct ::stat* result);
int link(const QString& from, const QString& to);
// readlink: the bytes of the link's target, not ended by a NUL.
ssize_t readlink(const QString& path, char* buffer, size_t size);
// faccessat(AT_EACCESS | AT_SYMLINK_NOFOLLOW): whether the user running the
// program may reach the name itself in the mode (W_OK, R_OK, ...).
int access(const QString& path, int mode);
// The names in a folder, "." and ".." left out, in the order it lists them:
// opendir, readdir and closedir as one operation.
int listFolder(const QString& path, QList<QByteArray>& names);
int mkdir(const QString& path, mode_t mode = 0777);
int rmdir(const QString& path);
// fcntl(F_SETLK) on a whole file: a write lock, taken without waiting.
int lockFile(int fd);
// flock(LOCK_EX | LOCK_NB): an exclusive lock on an open folder or file,
// taken without waiting (EWOULDBLOCK while another holds it).
int lockFolder(int fd);
// A reader's lock on a folder: the folder opened for reading only to hold
// it, and flock(LOCK_SH | LOCK_NB) on it, as one operation of kind Lock (a
// fault of either is a fault of the lock). 0 with fd set to the open
// folder; EWOULDBLOCK while a writer holds the folder; or the error.
// unlockFolder closes that descriptor, which releases the lock, as one
// operation of kind Lock too.
int lockFolderShared(const QString& path, int& fd);
int unlockFolder(int fd);
// fcntl(F_GETLK) on a whole file: 0 with holder set to the process that
// holds a lock that keeps out a write lock, or to 0 where none does.
int lockHolder(int fd, pid_t& holder);

// Syncs a folder's entries after a name in it was made, replaced or
// removed, where the folder can be opened; the names are in place either
// way, so a failure is not told.
void syncFolder(const QString& folder);

// What lies at a name, as lstat tells it.
enum class EntryKind { Nothing, Regular, Link, Folder, Other };

// Looks at the name without following a link: 0 with kind (and info, where
// given) set, Nothing where nothing lies there; or the error of the lstat.
int entryKind(const QString& path, EntryKind& kind, struct ::stat* info = nullptr);

// "it is a symbolic link", "it is a folder", "it is no regular file"; empty
// for a regular file and for nothing.
QString entryKindText(EntryKind kind);

// Why a file could not be read whole by readRegularFile.
enum class ReadFailure {
    None,
    CannotOpen, // the open failed (error holds its host error number)
    NotRegular, // a FIFO, a device, a socket or a folder: not one byte is read
    TooLarge,   // more than the bound allows, known from its size or its bytes
    ReadFailed  // a read failed (error holds its host error number)
};
struct ReadResult {
    ReadFailure failure = ReadFailure::None;
    int error = 0;
    bool ok() const { return failure == ReadFailure::None; }
};

// Reads the whole of a regular file of at most maxBytes bytes. The file is
// opened without blocking and checked to be a regular file before a byte is
// read, so that nothing at the name can make the caller wait; one larger
// than maxBytes is refused from its size before it is read, and at most
// maxBytes + 1 bytes are ever read, so that a file that grows meanwhile is
// refused too. bytes is set only when the whole file was read, and found
// (where given) to what the open file's fstat found: the very file read.
ReadResult readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes,
                           struct ::stat* found = nullptr);

// The same checks and bound, the file read in parts of about partBytes bytes
// without holding it whole: use is given the bytes read and not yet used
// (atEnd false), and gives how many of them, from the start, it has used;
// the rest comes again, with more, in the next call. At the end of the
// file it is called once more with what is left (atEnd true). On a failure
// the caller drops whatever it made of the parts.
ReadResult
readRegularFileInParts(const QString& path, qint64 maxBytes, qsizetype partBytes,
                       const std::function<qsizetype(QByteArrayView bytes, bool atEnd)>& use);

// Makes the nth operation from now (counting from 1) fail with the host
// error number err, or only the nth operation of one kind when kind is given.
// A failing read or write may be a short one instead: it then moves part of
// the bytes (at least one) and reports success, as a full disk does at its
// last block. failNth and shortNth start a new plan; alsoFailNth and
// alsoShortNth add a further fault to it, counted from the same start, so
// that a short write can be followed by the ENOSPC of the next one. Each
// planned fault strikes once; the first planned wins where two meet.
//
// The listings of folders (Op::List) are counted apart: only a fault
// planned for that kind strikes one, and operations() and killAtNth leave
// them out. A name is matched without regard to case by listing its folder
// (FileNames.h), and where the folder cannot be listed it is taken as
// written, which a plan that fails every operation of a save in turn would
// take for a save that stood.
class FaultInjector {
public:
    static void failNth(int n, int err, std::optional<Op> kind = std::nullopt);
    static void shortNth(int n, Op kind);
    static void alsoFailNth(int n, int err, std::optional<Op> kind = std::nullopt);
    static void alsoShortNth(int n, Op kind);
    // Ends the process with SIGKILL at the nth operation from now, before it
    // is carried out: a kill at that moment, for tests of what the next run
    // finds (run it in a child process).
    static void killAtNth(int n);
    // Stops the process with SIGSTOP at the nth operation from now (of all,
    // or of one kind), before it is carried out, until a SIGCONT: a process
    // held at that moment, for tests of what another process does
    // meanwhile. It adds to the plan, as the also... calls do.
    static void holdAtNth(int n, std::optional<Op> kind = std::nullopt);
    static void reset();
    // The operations carried out since the last reset.
    static int operations();
    // For the wrappers: whether this operation is to fail, and how.
    enum class Fault { None, Fail, Short };
    static Fault next(Op op, int& err);
};

} // namespace fileio
} // namespace vel
