// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// velmora-progress: where a learner stands in each pool of a program folder.
// It reads the pools and review files as the program does and works out, per
// sub-element, how many questions were right and wrong at the first try and
// how many are still to go, and for the exam (one question drawn from each
// group) the expected score and the chance of reaching the pass mark.
// Nothing here draws or prints; see ProgressText.h and ProgressPicture.h.

#include "format/Pool.h"
#include "format/StringList.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vel::progress {

// One group of a pool: its title as shown, and the numbers (from 1, in pool
// order) of its first and last question.
struct GroupSpan {
    QString title;
    int firstQuestion = 0;
    int lastQuestion = 0;
    int questions() const { return lastQuestion - firstQuestion + 1; }
};

struct SubElementSpan {
    QString title;
    QList<GroupSpan> groups;
};

// The sub-elements and groups of a pool, with the question numbers each one
// holds, from the pool model (format/Pool.h) of its lines; the titles as the
// window shows them. The pool is the parse of the lines; of lines the parse
// refuses, what it read before the problem.
QList<SubElementSpan> indexPool(const Pool& pool, const StringList& lines);
QList<SubElementSpan> indexPool(const StringList& lines);

// What a set of questions holds: right at the first try (status 0), wrong at
// the first try (any other answered value) and unanswered (255).
struct Tally {
    int questions = 0;
    int right = 0;
    int wrong = 0;
    int unanswered = 0;
};
Tally tally(const QByteArray& statuses, int firstQuestion, int lastQuestion);

// The exam: one question from each group. A question right at the first try
// stays right; any other is a guess among four. So group g, with n_g
// questions of which r_g are right, is passed with p_g = (3 r_g + n_g) / 4 n_g.
struct ExamGroup {
    int questions = 0;
    int right = 0;
};
struct ExamOdds {
    int groups = 0;
    int passMark = 0;    // the smallest whole number of at least 74 % of the groups
    double expected = 0; // the sum of the p_g
    double chance = 0;   // the probability of at least passMark right answers
};
int passMark(int groups);
ExamOdds examOdds(const QList<ExamGroup>& groups);

// A value rounded half up to one decimal, as text ("22.4", "100.0"). The
// value is a double worked out from fractions whose exact value may lie on a
// half (12.25); a tolerance far above the rounding error of the sums and far
// below any step the figures can take keeps such a half from falling below.
QString oneDecimal(double value);

// The review file of a pool, as the program finds and reads it.
struct ReviewRead {
    bool present = false; // a review file for the pool exists
    bool used = false;    // it fits the pool and was read whole
    QString name;         // its full name as it lies on disk
    QString problem;      // why it was not used
    QByteArray statuses;  // one byte per question; all 255 when not used
};
ReviewRead readReview(const QString& dir, const QString& existLetters, const QString& loadLetters,
                      int questionCount);

// One pool of the folder.
enum class PoolState {
    Read,       // read and reported
    Refused,    // the program's whole-file check refuses it
    Unreadable, // it cannot be opened or read, or is too large or not a file
};

struct SubElementProgress {
    QString title;
    Tally tally;
};

struct PoolProgress {
    int entry = 0; // index into the catalogue of the five pools
    QString title; // the pool's name with today's element, "Technician (Element 2)"
    QString path;  // the pool file's full name as it lies on disk
    PoolState state = PoolState::Read;
    QString problem; // for a pool refused or unreadable: the report
    ReviewRead review;
    QList<SubElementProgress> subElements;
    Tally total;
    ExamOdds exam;
};

// The largest pool file read: far above the biggest pool the program holds
// (700 questions of 255-character lines), so that only a file that is no
// pool is refused by its size.
constexpr qint64 maxPoolFileSize = 64 * 1024 * 1024;

// The progress in the pool of the catalogue entry, found in dir (which ends
// with its separator) as the program finds it.
PoolProgress readPoolProgress(const QString& dir, int entry);

// Every pool present in dir, lowest class first.
struct FolderProgress {
    bool folderMissing = false;
    bool folderUnreadable = false;
    QList<PoolProgress> pools;
};
FolderProgress readFolder(const QString& dir);

} // namespace vel::progress
