// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The study of one pool as the files of a program folder give it: the
// practice journal (format/Journal.h), read once and appended to, and the
// review file, read as evidence only (never written). The memory of every
// question, what is due and missed, and the chance of passing come from the
// learner's state (study/LearnerState.h), by the rule velmora-progress reads
// them by, with the weights fitted to the journal kept in the fit file
// beside it.

#include "format/Journal.h"
#include "session/Study.h"
#include "study/LearnerState.h"
#include "study/QuestionHistory.h"

#include <optional>

namespace vel::practice {

class JournalStudy : public Study {
public:
    // dir ends with its separator; the pool's letters name the review file
    // and the journal ("Tec").
    JournalStudy(const QString& dir, const StudyPool& pool);

    QList<DrillInput> memory(QDate day) const override;
    QList<double> groupChances(QDate day) const override;
    double chanceOfPassing(QDate day) const override;
    std::optional<Earlier> chanceBefore(QDate day) const override;
    QStringList selfCheck(QDate day) const override;
    int nextExamNumber() const override { return m_nextExam; }
    QString journalName() const override { return m_journalName; }
    QStringList problems() const override { return m_problems; }
    QString record(int question, int exam, int answer, bool right, const QDateTime& when) override;

    // The learner's state at the end of the day (the journal's lines up to
    // its end and none after it): worked out once a day and again after
    // each answer written.
    const LearnerState& state(QDate day) const;

    // The review file's statuses as read (empty when none was used).
    const QByteArray& reviewStatuses() const { return m_review.statuses; }

private:
    void readReview();

    QString m_dir;
    StudyPool m_pool;
    QList<QuestionIdentity> m_identities; // in pool order
    QList<QuestionSpan> m_groups;
    QList<JournalEntry> m_entries; // the journal's good lines, in time order
    ReviewEvidence m_review;
    int m_nextExam = 1;
    QString m_journalName;
    QStringList m_problems;
    mutable std::optional<LearnerState> m_state;
    mutable bool m_fitProblemTold = false;
};

} // namespace vel::practice
