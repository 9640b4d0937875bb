// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// velmora-progress: where a learner stands in each pool of a program folder.
// It reads the pools and review files as the program does and works out, per
// sub-element, how many questions were right and wrong at the first try and
// how many are still to go; from the practice journal and the review file,
// the memory of every question; and for the exam on a given day (one
// question drawn from each group) the expected score and the chance of
// reaching the pass mark. Nothing here draws or prints; see ProgressText.h
// and ProgressPicture.h.

#include "format/Journal.h"
#include "study/LearnerState.h"
#include "study/Memory.h"
#include "study/PracticeExams.h"
#include "study/QuestionHistory.h"
#include "study/Readiness.h"
#include "study/StudyPool.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vel::progress {

// What a set of questions holds: right at the first try (status 0), wrong at
// the first try (any other answered value) and unanswered (255).
struct Tally {
    int questions = 0;
    int right = 0;
    int wrong = 0;
    int unanswered = 0;
};
Tally tally(const QByteArray& statuses, const QuestionSpan& questions);

// The exam figures from the review file alone: a question right at the first
// try counts as right, any other as a guess among four. So group g, with n_g
// questions of which r_g are right, is passed with p_g = (3 r_g + n_g) / 4 n_g.
struct ExamGroup {
    int questions = 0;
    int right = 0;
};
ExamOdds examOdds(const QList<ExamGroup>& groups);

// The review file of a pool, as the program finds and reads it.
struct ReviewRead {
    bool present = false;    // a review file for the pool exists
    bool used = false;       // it fits the pool and was read whole
    bool unreadable = false; // something at its name is no file the program reads
    QString name;            // its full name as it lies on disk
    QString problem;         // why it was not used
    QByteArray statuses;     // one byte per question; all 255 when not used
    ReviewEvidence evidence; // when used: the statuses and their day
};
ReviewRead readReview(const QString& dir, const QString& letters, int questionCount);

// One pool of the folder.
enum class PoolState {
    Read,       // read and reported
    Refused,    // the program's whole-file check refuses it
    Unreadable, // it cannot be opened or read, or is too large or not a file
};

struct PoolProgress {
    int entry = 0;  // index into the catalogue of the five pools
    StudyPool pool; // its name ("Technician (Element 2)") always; its questions once read
    QString path;   // the pool file's full name as it lies on disk
    PoolState state = PoolState::Read;
    QString problem; // for a pool refused or unreadable: the report
    ReviewRead review;
    QList<Tally> subelementTallies; // of each sub-element of the pool: the review file's
    Tally total;
    LearnerState learner;              // the memory of every question up to the day
    QList<HoldCounts> subelementHolds; // of each sub-element: known, shaky, unseen
    HoldCounts holds;                  // of the pool
    SelfCheck check;                   // how good the figures have been
    QDate day;                         // the day the exam figures are for (UTC)
    ExamOdds exam;                     // on that day
    JournalRead journal;
    QList<QuestionMemory> memories;    // of each question of the pool, up to the day
    QList<double> groupChances;        // of each group: its questions' mean exam chance on the day
    int dueCount = 0;                  // questions due on the day
    QList<PracticeExam> practiceExams; // oldest first
    QList<DailyChance> history; // when asked for: the chance at the end of each day, to the day
};

// What to read: the day of the exam figures (default: today in UTC), one
// pool only (its title letter; none: every pool but the shipped sample),
// and whether to work out the chance of every past day for the picture.
struct ReadOptions {
    QDate day;
    QChar pool;
    bool history = false;
    bool showSample = true; // the shipped sample pool among all the pools
};

// Today's date in UTC.
QDate todayUtc();

// The progress in the pool of the catalogue entry, found in dir (which ends
// with its separator) as the program finds it.
PoolProgress readPoolProgress(const QString& dir, int entry, const ReadOptions& options = {});

// Every pool present in dir, lowest class first, read whole: while an
// import writes the folder the reading waits for it (format/
// FolderTransaction.h), and an import cut short is completed or undone
// first, as the next import would; where it cannot be, nothing is read.
struct FolderProgress {
    bool folderMissing = false;
    bool sampleLeftOut = false; // the shipped sample pool is there but not shown
    bool folderUnreadable = false;
    // An import held the folder past the wait, or was cut short and could
    // not be finished: nothing of the folder is read.
    bool importUnfinished = false;
    // What was found of an import and done about it, a sentence each: an
    // import cut short completed or undone, or why nothing is read.
    QStringList importTold;
    QList<PoolProgress> pools;
};
FolderProgress readFolder(const QString& dir, const ReadOptions& options = {});

} // namespace vel::progress
