// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The learner in one pool, as every study tool reads them: the journal's
// answers and the review file's first tries are two kinds of evidence about
// one learner, read by one rule (QuestionHistory.h: the review file speaks
// for the questions the journal has no line of), with the weights fitted to
// the journal (WeightsFit.h, kept in the fit file beside it) and the
// first-sight chance of all their first answers. velmora-practice and
// velmora-progress both take what is due, what is missed and what is known
// from here, so they agree. And how good the predictions have been: for
// each practice exam, the figures given just before it against its score;
// for drill answers on later days, the chance given against the share
// right.

#include "format/Journal.h"
#include "study/FitFile.h"
#include "study/LearnerModel.h"
#include "study/Memory.h"
#include "study/QuestionHistory.h"
#include "study/Readiness.h"
#include "study/ReviewEvidence.h"
#include "study/StudyPool.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel {

// How well a question is held on a day: never answered; answered, and
// neither missed nor due (its chance of recall at least the 90 % the drill
// keeps); or answered and missed or due.
enum class Hold { Unseen, Known, Shaky };

struct HoldCounts {
    int known = 0;
    int shaky = 0;
    int unseen = 0;
    int questions() const { return known + shaky + unseen; }
};

struct LearnerState {
    QDate day;                      // every answer up to its end
    StoredFit fit;                  // the weights and why they are what they are
    LearnerModel model;             // by them and all first answers
    QList<QuestionMemory> memories; // in pool order

    bool isDue(int question) const;
    bool isMissed(int question) const;
    Hold hold(int question) const;
    HoldCounts holds(const QuestionSpan& questions) const;
    int dueCount() const;
    // The chance of a right answer on the day, and the exam's figures.
    double rightChance(int question) const;
    double groupChance(const QuestionSpan& group) const;
    ExamOdds readiness(const QList<QuestionSpan>& groups) const;
};

// The learner's state on a day from the evidence: the fit from the file
// (made again and written there where it cannot be trusted; none written
// when the name is empty), then every answer up to the end of the day.
LearnerState learnerState(const QList<QuestionIdentity>& questions,
                          const QList<JournalEntry>& entries, const ReviewEvidence& review,
                          QDate day, const QString& fitFile);
// The same with a fit already made.
LearnerState learnerState(const QList<QuestionIdentity>& questions,
                          const QList<JournalEntry>& entries, const ReviewEvidence& review,
                          QDate day, const StoredFit& fit);

// How good the predictions have been for this learner.
struct ExamCheck {
    int number = 0; // exam-N
    QDate day;
    double expected = 0; // the score Velmora expected just before it
    double chance = 0;   // of passing, just before it
    int score = 0;       // right answers
    int questions = 0;   // answered
    bool passed = false;
};
struct CalibrationBin {
    double low = 0, high = 0; // of the chance given
    int answers = 0;
    double predicted = 0; // the mean chance given
    double observed = 0;  // the share right
};
struct SelfCheck {
    QList<ExamCheck> exams; // oldest first
    // The mean of score minus expected over the exams, and its standard
    // error (0 with fewer than two).
    double meanDifference = 0;
    double differenceError = 0;
    QList<CalibrationBin> bins; // of drill answers on later days
    int drillAnswers = 0;
    // Below these there is too little history to say.
    static constexpr int fewestExams = 2;
    static constexpr int fewestDrillAnswers = 40;
    bool examsTell() const { return exams.size() >= fewestExams; }
    bool drillTells() const { return drillAnswers >= fewestDrillAnswers; }
};
// The check of the journal's answers up to the end of the day, with the
// model of today (its weights and first-sight chance): each practice exam
// against the figures from every answer before its first, each drill answer
// on a later day than its question's answer before against the chance from
// every answer before its day.
SelfCheck selfCheck(const QList<QuestionIdentity>& questions, const QList<QuestionSpan>& groups,
                    const QList<JournalEntry>& entries, const ReviewEvidence& review, QDate day,
                    const LearnerModel& model);

// The check in plain words, a line each: the last few exams, the mean
// difference with its uncertainty, and the bins; "too little history to
// say" where so.
QStringList selfCheckLines(const SelfCheck& check, int examsShown = 5);

} // namespace vel
