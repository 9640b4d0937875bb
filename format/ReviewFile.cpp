// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/ReviewFile.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/FileSet.h"
#include "files/UserFile.h"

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

} // namespace

QString reviewFileName(const QString& dir, const QString& letters) {
    return dir + relativeName(letters);
}

bool reviewFileExists(const QString& dir, const QString& letters) {
    return fileExists(dir, relativeName(letters));
}

int reviewFileState(const QString& dir, const QString& letters) {
    QString target;
    struct stat found {};
    return userFileTarget(matchCase(dir, relativeName(letters)), target, found);
}

int reviewSaveTarget(const QString& dir, const QString& letters, QString& target,
                     std::optional<struct stat>& found) {
    // The file that lies there under any spelling is the one replaced; a
    // link there only where it is the user's own and leads to a file of
    // theirs.
    struct stat old {};
    const QString name = matchCase(dir, relativeName(letters));
    const int result = userFileTarget(name, target, old);
    found.reset();
    if (result == ENOENT) {
        target = name;
        return 0;
    }
    if (result != 0)
        return result;
    // A file that may not be written is refused, as rewriting it in place
    // would be.
    if (fileio::access(target, W_OK) != 0)
        return errno;
    found = old;
    return 0;
}

int saveReviewFile(const QString& dir, const QString& letters, const QByteArray& statuses) {
    QString target;
    std::optional<struct stat> found;
    if (const int error = reviewSaveTarget(dir, letters, target, found))
        return error;
    // The new file replaces the one found, and only that one: what lies at
    // the name when it is renamed must still be that file, or still
    // nothing. (The rename replaces the name itself and never writes
    // through a link put there since.)
    fileio::FileSet set(reviewTemporaryTag);
    set.write(target, statuses, {found, true, true});
    if (!set.prepare() || !set.commit())
        return set.failure().error;
    return 0;
}

int loadReviewFile(const QString& dir, const QString& letters, int count, QByteArray& statuses) {
    QString path;
    struct stat found {};
    if (const int error = userFileTarget(matchCase(dir, relativeName(letters)), path, found))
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
    if (fileio::fstat(fd, &info) != 0)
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
