// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a practice session needs of the learner's memory of a pool and of
// its practice journal. The sessions work on this alone; JournalStudy.h
// gives it from the journal and the review file of a program folder, and
// tests give it by hand. Questions are named by their place in the study
// pool (study/StudyPool.h).

#include "session/Session.h"

#include <optional>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::practice {

class Study {
public:
    virtual ~Study() = default;

    // The memory of every question of the pool, in pool order, from what
    // was answered up to the end of the day (study/QuestionHistory.h's rule
    // of the day: nothing dated after it counts): when each is due, whether
    // its latest answer was wrong, and its chance of recall on the day.
    virtual QList<DrillInput> memory(QDate day) const = 0;
    // Each group's chance of a right answer in an exam on the day, in pool
    // order, by the same rule.
    virtual QList<double> groupChances(QDate day) const = 0;
    // The chance of passing the exam on the day, 0 to 1, by the same rule.
    virtual double chanceOfPassing(QDate day) const = 0;
    // The chance of passing as it stood at the end of the last day before
    // the given one on which the journal has answers, and that day; none
    // when there is no such day.
    struct Earlier {
        QDate day;
        double chance = 0;
    };
    virtual std::optional<Earlier> chanceBefore(QDate day) const = 0;
    // How good the figures have been for the learner, in plain words, a
    // line each (study/LearnerState.h); none where nothing is known of it.
    virtual QStringList selfCheck(QDate) const { return {}; }
    // The number the next practice exam takes in the journal (exam-N).
    virtual int nextExamNumber() const = 0;
    // The journal's file name, for the messages.
    virtual QString journalName() const = 0;
    // What is wrong with the journal or the review file as read: a file
    // refused, lines not used. Empty when nothing is.
    virtual QStringList problems() const = 0;
    // Appends one graded answer (1 to 4, or 0 for an exam's question left
    // blank, which is wrong) of the question at the place in the
    // pool, given at the time, in a drill (exam 0) or in practice exam N,
    // and makes it durable. Returns an empty text once it is written, otherwise what went
    // wrong, naming the file and the reason; then nothing was written.
    virtual QString record(int question, int exam, int answer, bool right,
                           const QDateTime& when) = 0;
};

} // namespace vel::practice
