// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileSteps.h"

#include "files/FileIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFileInfo>
#include <unistd.h>

namespace vel::fileio {
namespace {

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
        const bool kept = fileio::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                          fileio::fchown(fd, uid_t(-1), old.st_gid) == 0;
        static_cast<void>(kept);
    }
    return fileio::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString folderOf(const QString& path) {
    return QFileInfo(path).path();
}

int writeNewFile(int fd, const QString& path, const QByteArray& bytes, const struct ::stat* old) {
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

int removeName(const QString& path) {
    if (fileio::unlink(path) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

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
    return writeNewFile(fd, to, bytes, nullptr);
}

} // namespace vel::fileio
