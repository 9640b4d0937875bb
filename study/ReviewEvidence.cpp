// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/ReviewEvidence.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/UserFile.h"
#include "format/ReviewFile.h"

#include <algorithm>
#include <cerrno>
#include <QDateTime>
#include <sys/stat.h>

namespace vel {

// Looks up the review file by name, follows it to its target, reads its statuses and accepts them
// only when their number matches the pool. Each step that fails returns at once with its own
// outcome, so evidence is filled only at the end, for Used. The opening chooses how the bytes are
// read; the checks before and after are shared.
ReviewFileRead readReviewFile(const QString& dir, const QString& letters, int questions,
                              ReviewOpening opening) {
    using Outcome = ReviewFileRead::Outcome;
    ReviewFileRead r;
    r.name = matchCase(dir, reviewFileName(QString(), letters));
    if (!reviewFileExists(dir, letters)) {
        // Something at the name that is no review file is told, not taken
        // for no review.
        if (const int state = reviewFileState(dir, letters); state != 0 && state != ENOENT) {
            // A state of 0 or ENOENT leaves the outcome at None, with no error.
            r.outcome = Outcome::NotAFile;
            r.error = state;
        }
        return r;
    }
    QString target;
    struct stat info {};
    if (const int error = userFileTarget(r.name, target, info)) {
        r.outcome = Outcome::Refused;
        r.error = error;
        return r;
    }
    // Set before the read, so that a WrongSize result from either way of opening can tell the
    // size.
    r.size = info.st_size;
    QByteArray statuses;
    if (opening == ReviewOpening::AsTheWindow) {
        // Only the first bytes are read, however long the file is.
        if (const int error = loadReviewFile(dir, letters, questions, statuses)) {
            r.outcome = error == ioErrEndOfFile ? Outcome::WrongSize : Outcome::Unreadable;
            r.error = error;
            return r;
        }
    } else {
        const fileio::ReadResult read =
            fileio::readRegularFile(target, std::max(questions, 1), statuses);
        if (!read.ok()) {
            r.outcome = read.failure == fileio::ReadFailure::TooLarge ? Outcome::WrongSize
                                                                      : Outcome::Unreadable;
            r.error = read.error;
            return r;
        }
    }
    // The size on disk must be compared as well: the window's way reads only the first bytes, so a
    // longer file would still yield the right number of statuses.
    if (r.size != questions || statuses.size() != questions) {
        r.outcome = Outcome::WrongSize;
        return r;
    }
    r.outcome = Outcome::Used;
    r.evidence = {statuses, QDateTime::fromSecsSinceEpoch(info.st_mtime, Qt::UTC).date()};
    return r;
}

} // namespace vel
