// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FolderLock.h"

#include "files/FileIO.h"
#include "files/FileSteps.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <QElapsedTimer>
#include <unistd.h>

namespace vel::fileio {
namespace {

// The process that holds the write lock of the lock file, or 0.
qint64 holderOf(const QString& lockFile) {
    const int fd = fileio::open(lockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    pid_t holder = 0;
    const bool told = fileio::lockHolder(fd, holder) == 0;
    fileio::close(fd);
    return told ? holder : 0;
}

} // namespace

int retryWhileHeld(int waitMs, const std::function<int()>& take) {
    QElapsedTimer waited;
    waited.start();
    useconds_t pause = 1000;
    for (;;) {
        const int error = take();
        if (error != EWOULDBLOCK || waited.elapsed() >= waitMs)
            return error;
        ::usleep(pause);
        pause = std::min<useconds_t>(pause * 2, 4000);
    }
}

int FolderLock::take(const QString& folder, const QString& lockFile, int waitMs, qint64& holder) {
    release();
    holder = 0;
    const int dir = fileio::open(folder, O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return errno;
    if (const int error =
            retryWhileHeld(waitMs, [dir] { return fileio::lockFolder(dir) == 0 ? 0 : errno; })) {
        holder = error == EWOULDBLOCK ? holderOf(lockFile) : 0;
        fileio::close(dir);
        return error;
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

int FolderLock::takeShared(const QString& folder, const QString& lockFile, int waitMs,
                           qint64& holder) {
    release();
    holder = 0;
    int dir = -1;
    if (const int error = retryWhileHeld(
            waitMs, [&] { return fileio::lockFolderShared(folder, dir) == 0 ? 0 : errno; })) {
        holder = error == EWOULDBLOCK ? holderOf(lockFile) : 0;
        return error;
    }
    folder_ = dir;
    shared_ = true;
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
        if (shared_)
            fileio::unlockFolder(folder_);
        else
            fileio::close(folder_);
        folder_ = -1;
        shared_ = false;
    }
    return error;
}

} // namespace vel::fileio
