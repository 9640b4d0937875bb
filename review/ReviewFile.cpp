#include "review/ReviewFile.h"

#include "platform/FileIO.h"
#include "platform/FileNames.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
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

// The file a name leads to: a symbolic link is followed, so that the file it
// leads to is the one replaced and the link stays. A name that leads nowhere
// is kept as it is.
QString resolvedName(const QString& name) {
    char* real = ::realpath(QFile::encodeName(name).constData(), nullptr);
    if (real == nullptr)
        return name;
    const QString resolved = QFile::decodeName(real);
    ::free(real);
    return resolved;
}

void syncFolder(const QString& folder) {
    const int fd = fileio::open(folder, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fileio::fsync(fd);
        fileio::close(fd);
    }
}

} // namespace

QString reviewFileName(const QString& dir, const QString& letters) {
    return dir + relativeName(letters);
}

bool reviewFileExists(const QString& dir, const QString& letters) {
    return fileExists(dir, relativeName(letters));
}

int saveReviewFile(const QString& dir, const QString& letters, const QByteArray& statuses) {
    // The file that lies there under any spelling is the one replaced.
    const QString target = resolvedName(matchCase(dir, relativeName(letters)));
    struct stat old {};
    bool replacing = false;
    if (fileio::statFile(target, &old) == 0) {
        // Only a regular file is ever replaced. A file that may not be
        // written is refused, as rewriting it in place would be.
        if (!S_ISREG(old.st_mode))
            return EACCES;
        if (::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK, AT_EACCESS) != 0)
            return errno;
        replacing = true;
    } else if (errno != ENOENT) {
        return errno;
    }

    QString fresh;
    const int fd = createTemporary(target, fresh);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, statuses);
    if (!error && replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (!error && fileio::fsync(fd) != 0)
        error = errno;
    if (fileio::close(fd) != 0 && !error)
        error = errno;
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
    const QString path = matchCase(dir, relativeName(letters));
    // Opened for reading and writing, so that a file that may not be written
    // fails here with "File access denied"; non-blocking, so that a FIFO at
    // the name cannot hang the program.
    const int fd = fileio::open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EACCES;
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
