// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSet.h"

#include "platform/FileIO.h"
#include "platform/FileNames.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {
namespace {

// How far one target has got. The three flags say what has been done on disk, and undo reverses
// exactly that.
struct Step {
    QString target;
    QString fresh; // the new bytes, until they are put in place
    QString aside; // the old file, while the set is put in place
    bool existed = false;
    mode_t mode = 0666;
    bool freshWritten = false;
    bool oldAside = false;
    bool inPlace = false;
};

// A name beside the target, hidden, that no other run uses.
QString besideName(const QString& target, const char* kind) {
    // The process id tells runs apart and the serial tells names within a run apart: for "b.dat"
    // and "new", the first call in process 41 gives ".b.dat.new-41-0".
    static std::atomic<unsigned> serial{0};
    const QString folder = extractFilePath(target);
    const QString name = target.mid(folder.size());
    return folder + QStringLiteral(".") + name +
           QStringLiteral(".%1-%2-%3").arg(QLatin1String(kind)).arg(::getpid()).arg(serial++);
}

// Returns 0 or an errno value. A write may take fewer bytes than asked: if the first of 10 bytes'
// writes takes 4, the next asks for 6 from offset 4.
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
        // A write that makes no progress would repeat for ever, so it counts as a full disk.
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

// Writes the new bytes beside the target and puts them on disk.
int writeFresh(Step& step, const QByteArray& bytes) {
    int fd = -1;
    // O_EXCL refuses a name already in use, so no existing file is overwritten; each retry takes a
    // new serial.
    for (int attempt = 0; attempt < 100; ++attempt) {
        step.fresh = besideName(step.target, "new");
        fd = fileio::open(step.fresh, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0)
        return errno;
    // Set before the bytes go out, so that undo also removes a file written only in part.
    step.freshWritten = true;
    int error = writeAll(fd, bytes);
    // The mask drops the file type that lstat returns with the permissions: 0100644 becomes 0644.
    if (!error && step.existed && ::fchmod(fd, step.mode & 07777) != 0)
        error = errno;
    if (!error && fileio::fsync(fd) != 0)
        error = errno;
    // Closed even after an error, but the earlier error is the one reported.
    if (fileio::close(fd) != 0 && !error)
        error = errno;
    return error;
}

void syncFolder(const QString& folder) {
    const int fd = fileio::open(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fileio::fsync(fd);
        fileio::close(fd);
    }
}

// Puts every old file back and removes every new one, the last step first.
void undo(QList<Step>& steps, FileSetResult& result) {
    // The order matters when a path is listed twice: the second step's aside file is the first
    // step's new one, and the first step's old file must land last.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        Step& s = *it;
        // A target that replaced an old file needs no unlink, as the rename below overwrites it.
        if (s.inPlace && !s.existed && fileio::unlink(s.target) != 0 && errno != ENOENT)
            result.undoFailures.append(
                QStringLiteral("%1 could not be removed (%2)").arg(s.target, ioErrorText(errno)));
        if (s.oldAside) {
            if (fileio::rename(s.aside, s.target) != 0)
                result.undoFailures.append(
                    QStringLiteral("the old %1 could not be put back (%2); it is kept as %3")
                        .arg(s.target, ioErrorText(errno), s.aside));
        }
        if (s.freshWritten && !s.inPlace)
            fileio::unlink(s.fresh);
    }
}

FileSetResult failure(const QString& path, int error, const QString& reason = QString()) {
    FileSetResult result;
    result.failedPath = path;
    result.error = error;
    result.reason = reason.isEmpty() ? ioErrorText(error) : reason;
    return result;
}

} // namespace

// An empty list succeeds. steps[i] belongs to files[i], since one step is appended for each file
// in order.
FileSetResult writeFileSet(const QList<FileToWrite>& files) {
    QList<Step> steps;
    // What lies at each target is checked before anything is written.
    for (const FileToWrite& file : files) {
        Step step;
        step.target = file.path;
        struct stat info {};
        // lstat does not follow a link, so a link is seen as itself and refused.
        if (::lstat(QFile::encodeName(file.path).constData(), &info) == 0) {
            if (S_ISLNK(info.st_mode))
                return failure(file.path, 0, QStringLiteral("it is a symbolic link"));
            if (S_ISDIR(info.st_mode))
                return failure(file.path, 0, QStringLiteral("it is a folder"));
            if (!S_ISREG(info.st_mode))
                return failure(file.path, 0, QStringLiteral("it is no regular file"));
            // Renaming needs write permission on the folder only, so a write-protected file is
            // refused here.
            if (::faccessat(AT_FDCWD, QFile::encodeName(file.path).constData(), W_OK, AT_EACCESS) !=
                0)
                return failure(file.path, errno);
            step.existed = true;
            step.mode = info.st_mode;
        } else if (errno != ENOENT) {
            return failure(file.path, errno);
        }
        steps.append(step);
    }

    FileSetResult result;
    // The caller's errno arrives as an argument, before the calls in undo can change it.
    auto fail = [&](qsizetype i, int error) {
        result.failedPath = steps[i].target;
        result.error = error;
        result.reason = ioErrorText(error);
        undo(steps, result);
        return result;
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (const int error = writeFresh(steps[i], files[i].bytes))
            return fail(i, error);
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        // The target's name is vacant between the two renames; if the second fails, oldAside alone
        // tells undo to put the old file back.
        if (s.existed) {
            s.aside = besideName(s.target, "old");
            if (fileio::rename(s.target, s.aside) != 0)
                return fail(i, errno);
            s.oldAside = true;
        }
        if (fileio::rename(s.fresh, s.target) != 0)
            return fail(i, errno);
        s.inPlace = true;
    }
    // Every new file is in place: the old ones go.
    QSet<QString> folders;
    for (const Step& s : std::as_const(steps)) {
        folders.insert(extractFilePath(s.target));
        // The set is complete by now, so an old file that stays is listed and nothing is undone.
        if (s.oldAside && fileio::unlink(s.aside) != 0)
            result.leftOver.append(s.aside);
    }
    for (const QString& folder : std::as_const(folders))
        syncFolder(folder);
    result.written = true;
    return result;
}

} // namespace vel
