// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock a writer of a folder holds, the one its readers hold meanwhile,
// and the wait for a lock another process holds.

#include <functional>
#include <QString>

namespace vel::fileio {

// Calls take until it gives anything but EWOULDBLOCK, for up to waitMs:
// a lock another process holds is tried again after a millisecond, then
// after pauses of 2 and 4 ms. A short hold (a line appended) costs little,
// and a process that appends line after line cannot keep a waiting one out
// for long: each try has the chance of falling between two of its holds.
// Returns what the last call gave.
int retryWhileHeld(int waitMs, const std::function<int()>& take);

// A lock on a folder: exclusive, held by one writer at a time, or shared
// by any number of readers while no writer holds it. flock on the folder
// itself, which needs no file and no right to write there. The kernel
// releases it when the process ends in any way, a kill included, so a lock
// is never left held by a process that is gone, and no stale lock file can
// keep anyone out. The writer also takes the fcntl write lock of a lock
// file in the folder, only so that a process kept waiting can tell by
// F_GETLK which process holds it; the lock file goes with the lock. A
// reader makes no file.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { static_cast<void>(release()); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the writer's lock on folder, trying again for up to waitMs while
    // another process holds it. Returns 0; EWOULDBLOCK with holder set to
    // the process that holds it (0 when it cannot be told); or the error
    // that stopped it.
    int take(const QString& folder, const QString& lockFile, int waitMs, qint64& holder);
    // Takes a reader's lock on folder in the same way: it waits for a
    // writer, never for another reader, and keeps a writer waiting while it
    // is held. The holder named is the writer of the lock file.
    int takeShared(const QString& folder, const QString& lockFile, int waitMs, qint64& holder);
    // Removes the writer's lock file and releases the lock; 0, or the error
    // that left the lock file behind.
    int release();
    bool held() const { return folder_ >= 0; }
    bool shared() const { return shared_; }

private:
    QString path_;
    int fd_ = -1;
    int folder_ = -1;
    bool shared_ = false;
};

} // namespace vel::fileio
