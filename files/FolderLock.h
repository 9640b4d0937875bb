// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock a writer of a folder holds.

#include <QString>

namespace vel::fileio {

// An exclusive lock on a folder, held by one process at a time: flock on
// the folder itself, which needs no file and no right to write there. The
// kernel releases it when the process ends in any way, a kill included, so
// a lock is never left held by a process that is gone, and no stale lock
// file can keep anyone out. The holder also takes the fcntl write lock of a
// lock file in the folder, only so that a process kept waiting can tell by
// F_GETLK which process holds it; the lock file goes with the lock.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { static_cast<void>(release()); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on folder, trying again for up to waitMs while another
    // process holds it. Returns 0; EWOULDBLOCK with holder set to the
    // process that holds it (0 when it cannot be told); or the error that
    // stopped it.
    int take(const QString& folder, const QString& lockFile, int waitMs, qint64& holder);
    // Removes the lock file and releases the lock; 0, or the error that
    // left the lock file behind.
    int release();
    bool held() const { return folder_ >= 0; }

private:
    QString path_;
    int fd_ = -1;
    int folder_ = -1;
};

} // namespace vel::fileio
