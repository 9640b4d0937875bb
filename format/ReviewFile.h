// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The review file: the answer status of every question of a pool, one byte
// per question in pool order, no header, in the program's folder under the
// name "review." and three letters of the pool. Names are matched without
// regard to case, so review.Nov, review.NOV and REVIEW.NOV are one file.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>
#include <sys/stat.h>

namespace vel {

// The name as the program builds it: dir + "review." + letters.
QString reviewFileName(const QString& dir, const QString& letters);

// Whether a review file for the letters exists in dir.
bool reviewFileExists(const QString& dir, const QString& letters);

// Writes the statuses as the review file for the letters, replacing the file
// that lies there under any spelling of its name, or the one a link there
// leads to by the link rule (userFileTarget, files/UserFile.h). The bytes go
// to a new file beside it that replaces the old one only once it is whole on
// disk, so a failed save leaves the previous review as it was and no new
// file behind; the new file keeps the old one's mode, and its owner where the
// program may set it. What the link rule refuses, and a file that may not be
// written, are refused with EACCES, and nothing is written anywhere. Returns
// 0, or the error (a host error number) that stopped the save.
int saveReviewFile(const QString& dir, const QString& letters, const QByteArray& statuses);

// What lies at the review file's name, as a load finds it: the link rule's
// answer (userFileTarget): 0 for a review file, ENOENT for nothing at all,
// and EACCES (or the error of the look) for anything else. The program
// itself offers no review for any of those; the tools refuse them rather
// than take them for no review.
int reviewFileState(const QString& dir, const QString& letters);

// The file a save replaces or makes: the one at the name under any
// spelling, or that the link rule leads to, with what lies there (nothing
// where there is no file yet). Returns 0, or the error the save would return
// for it.
int reviewSaveTarget(const QString& dir, const QString& letters, QString& target,
                     std::optional<struct stat>& found);

// The mark of the names a save writes under before it replaces the file:
// ".review.Nov.new-<pid>-<n>".
inline const QString reviewTemporaryTag = QStringLiteral("new");

// Reads the first count bytes of the review file for the letters, opened for
// reading and writing without blocking; a longer file's further bytes are
// never read. A symbolic link at the name is followed by the link rule, as
// by the save.
// Returns 0 with all count bytes in statuses, or the error with statuses
// untouched: ioErrEndOfFile for a file shorter than count bytes, EACCES for
// anything at the name that the save would refuse.
int loadReviewFile(const QString& dir, const QString& letters, int count, QByteArray& statuses);

// The counts a review's statuses give: 255 unanswered, 0 right, any other
// value wrong; and the lowest and highest unanswered question (0 for none).
struct ReviewCounts {
    int right = 0;
    int wrong = 0;
    int toGo = 0;
    int16_t first = 0;
    int16_t last = 0;
};
ReviewCounts countReview(const QByteArray& statuses);

// The reports of a failed save and a failed load.
QString saveFailureText(int error, const QString& fileName);
QString loadFailureText(int error, const QString& fileName);

// The offer of a saved review, 159 characters in six lines.
QString savedReviewOfferText();

} // namespace vel
