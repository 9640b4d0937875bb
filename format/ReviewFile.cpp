// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/ReviewFile.h"

#include "format/FileIO.h"
#include "format/FileNames.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {
namespace {

QString relativeName(const QString& letters) {
    return QStringLiteral("review.") + letters;
}

// Writes all of bytes, going on after a short write; a write that moves
// nothing counts as a full disk.
int writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            fileio::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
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

// A fresh name beside the review file for the new bytes.
QString temporaryName(const QString& target) {
    static std::atomic<unsigned> serial{0};
    return target + QStringLiteral(".new-%1-%2").arg(::getpid()).arg(serial++);
}

// Creates the file for the new bytes beside the review file. A name left
// behind by an earlier run that was cut short is passed over.
int createTemporary(const QString& target, QString& fresh) {
    for (int attempt = 0;; ++attempt) {
        fresh = temporaryName(target);
        const int fd = fileio::open(fresh, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 99)
            return fd;
    }
}

// The regular file that a review file's name leads to. The name may be the
// file itself. A symbolic link there is followed only when it belongs to the
// user running the program, and so does every link after it and the file it
// ends at, so that a link planted by someone else leads nowhere. Anything
// else at the name (a folder, a FIFO, a device, another user's link, a link
// that leads to anything but a regular file or to nothing) is refused with
// EACCES. Returns 0 with target and info set to the file; the lstat error
// (ENOENT where nothing lies at the name) otherwise.
int reviewTarget(const QString& name, QString& target, struct stat& info) {
    constexpr int maxLinks = 8;
    const uid_t user = ::geteuid();
    QString current = name;
    for (int links = 0;; ++links) {
        if (fileio::lstatFile(current, &info) != 0)
            return links == 0 || errno != ENOENT ? errno : EACCES;
        if (S_ISREG(info.st_mode)) {
            if (links > 0 && info.st_uid != user)
                return EACCES;
            target = current;
            return 0;
        }
        if (!S_ISLNK(info.st_mode) || info.st_uid != user || links == maxLinks)
            return EACCES;
        char buffer[PATH_MAX];
        const ssize_t length =
            ::readlink(QFile::encodeName(current).constData(), buffer, sizeof buffer);
        if (length < 0)
            return errno;
        if (length == 0 || size_t(length) >= sizeof buffer)
            return EACCES;
        const QString next = QFile::decodeName(QByteArray(buffer, length));
        current = next.startsWith(pathDelim) ? next : extractFilePath(current) + next;
    }
}

void syncFolder(const QString& folder) {
    const int fd = fileio::open(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fileio::fsync(fd);
        fileio::close(fd);
    }
}

} // namespace

int userFileTarget(const QString& name, QString& target, struct stat& info) {
    return reviewTarget(name, target, info);
}

// Whether the file found before is still the one at target: the same file,
// not replaced by another or by a link since.
bool sameFile(const struct stat& before, const struct stat& now) {
    return before.st_dev == now.st_dev && before.st_ino == now.st_ino &&
           (before.st_mode & S_IFMT) == (now.st_mode & S_IFMT);
}

QString reviewFileName(const QString& dir, const QString& letters) {
    return dir + relativeName(letters);
}

bool reviewFileExists(const QString& dir, const QString& letters) {
    return fileExists(dir, relativeName(letters));
}

int saveReviewFile(const QString& dir, const QString& letters, const QByteArray& statuses) {
    // The file that lies there under any spelling is the one replaced; a
    // link there only where it is the user's own and leads to a file of
    // theirs.
    QString target;
    struct stat old {};
    const int found = reviewTarget(matchCase(dir, relativeName(letters)), target, old);
    const bool replacing = found == 0;
    if (found == ENOENT)
        target = matchCase(dir, relativeName(letters));
    else if (found != 0)
        return found;
    // A file that may not be written is refused, as rewriting it in place
    // would be.
    if (replacing && ::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK,
                                 AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return errno;

    QString fresh;
    const int fd = createTemporary(target, fresh);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, statuses);
    // The new file keeps the old one's owner where the program may set it
    // (as root; a user may at least keep a group of theirs), and its mode.
    // Where neither is allowed the file becomes the user's own, as a new one
    // would.
    if (!error && replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        const bool kept =
            ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
        static_cast<void>(kept);
    }
    if (!error && replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (!error && fileio::fsync(fd) != 0)
        error = errno;
    if (fileio::close(fd) != 0 && !error)
        error = errno;
    // What lies at the name is still what was checked: the same file, or
    // still nothing. (The rename replaces the name itself and never writes
    // through a link put there since.)
    if (!error) {
        struct stat now {};
        const int gone = fileio::lstatFile(target, &now) == 0 ? 0 : errno;
        if (gone != 0 && gone != ENOENT)
            error = gone;
        else if (replacing ? gone != 0 || !sameFile(old, now) : gone == 0)
            error = EACCES;
    }
    if (!error && fileio::rename(fresh, target) != 0)
        error = errno;
    if (error) {
        fileio::unlink(fresh);
        return error;
    }
    // The new file is in place; a folder that cannot be synced changes
    // nothing of that, so it is not reported.
    syncFolder(extractFilePath(target));
    return 0;
}

int loadReviewFile(const QString& dir, const QString& letters, int count, QByteArray& statuses) {
    QString path;
    struct stat found {};
    if (const int error = reviewTarget(matchCase(dir, relativeName(letters)), path, found))
        return error;
    // Opened for reading and writing, so that a file that may not be written
    // fails here with "File access denied"; non-blocking and not through a
    // link, so that nothing put at the name since can hang the program or
    // lead elsewhere.
    const int fd = fileio::open(path, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0)
        return errno == ELOOP ? EACCES : errno;
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode) || !sameFile(found, info))
        error = EACCES;
    // Only the first count bytes are read, however long the file is.
    QByteArray bytes(count, '\0');
    qsizetype done = 0;
    while (!error && done < count) {
        const ssize_t n = fileio::read(fd, bytes.data() + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
        } else if (n == 0) {
            error = ioErrEndOfFile;
        } else {
            done += n;
        }
    }
    if (fileio::close(fd) != 0 && !error)
        error = errno;
    if (!error)
        statuses = bytes;
    return error;
}

ReviewCounts countReview(const QByteArray& statuses) {
    ReviewCounts counts;
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const auto status = static_cast<unsigned char>(statuses[i]);
        const auto q = static_cast<int16_t>(i + 1);
        if (status == 255) {
            ++counts.toGo;
            if (counts.first == 0)
                counts.first = q;
            counts.last = q;
        } else if (status == 0) {
            ++counts.right;
        } else {
            ++counts.wrong;
        }
    }
    return counts;
}

QString saveFailureText(int error, const QString& fileName) {
    return QStringList{QStringLiteral("Sorry--") + ioErrorText(error),
                       QStringLiteral("The program couldn't save the review file file:"),
                       QString(),
                       fileName,
                       QString(),
                       QStringLiteral("The disk may be full, or it may be write-protected.")}
        .join(QLatin1Char('\r'));
}

QString loadFailureText(int error, const QString& fileName) {
    return QStringList{QStringLiteral("Sorry--") + ioErrorText(error),
                       QStringLiteral("The program couldn't load the review file:"),
                       QString(),
                       fileName,
                       QString(),
                       QStringLiteral("Another program may be using this file,"),
                       QStringLiteral("or the file itself may be mangled.")}
        .join(QLatin1Char('\r'));
}

QString savedReviewOfferText() {
    return QStringList{QStringLiteral("  "),
                       QStringLiteral("     There's a saved review for this question pool.   "),
                       QStringLiteral("                Do you want to load it?"),
                       QStringLiteral(" "),
                       QStringLiteral("     (If you select NO, you'll start the review over)    "),
                       QStringLiteral(" ")}
        .join(QLatin1Char('\r'));
}

} // namespace vel
