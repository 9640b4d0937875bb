// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory of every question of a pool from what the learner did: the
// practice journal's lines with the question's identity, and, for a question
// with no line in the journal, the window's review file: a status of 0
// (right at the first try) counts as one Good review and 1 to 4 (wrong) as
// one Again review, on the day of the review file's modification time
// (study/ReviewEvidence.h).

#include "format/Journal.h"
#include "format/QuestionIdentity.h"
#include "study/LearnerModel.h"
#include "study/Memory.h"
#include "study/Readiness.h"
#include "study/ReviewEvidence.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <vector>

namespace vel {

// The one rule of the day for every figure of every tool: the figures of a
// day count the journal's lines dated up to its end, and no line dated
// after it. A line dated after today (written while the clock was set
// ahead) counts for none of today's figures, in velmora-practice as in
// velmora-progress. The entries are in time order, as readJournal gives
// them; this is how many of the first of them count (all of them for a null
// day).
qsizetype linesUpTo(const QList<JournalEntry>& entries, QDate day);

// The memory of each question (identities in pool order) from the
// reviews up to the end of day upTo (every review when upTo is null).
QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const QList<JournalEntry>& entries,
                                       const ReviewEvidence& review, QDate upTo = QDate());
// The same with every answer read by the learner's model (LearnerModel.h).
QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const QList<JournalEntry>& entries,
                                       const ReviewEvidence& review, QDate upTo,
                                       const LearnerModel& model);

// A learner's first answers: the questions answered, each counted once, and
// how many of them were right the first time.
struct FirstAnswers {
    int right = 0;
    int count = 0;
};

// The memory of every identity that has a line among the entries: its lines
// up to the end of day upTo (every line when upTo is null) replayed in time
// order. It needs no pool, so it can be worked out while the pool is read.
class JournalMemories {
public:
    JournalMemories() = default;
    explicit JournalMemories(const QList<JournalEntry>& entries, QDate upTo = QDate());
    // With every answer read by the learner's model.
    JournalMemories(const QList<JournalEntry>& entries, QDate upTo, const LearnerModel& model);
    // With every answer read by the model that choose gives once the
    // journal's first answers are known: it is given the journal's memories
    // before their replay, whose firstAnswers() and find() it may ask.
    using ModelChoice = std::function<LearnerModel(const JournalMemories&)>;
    JournalMemories(const QList<JournalEntry>& entries, QDate upTo, const ModelChoice& choose);

    QDate upTo() const { return m_upTo; }
    // The memory of the identity's lines up to the day (it may have none
    // when all of them are later); null when the entries hold no line of it.
    const QuestionMemory* find(QuestionIdentity identity) const;
    // The first answer of each identity up to the day.
    FirstAnswers firstAnswers() const { return m_first; }
    // The model the answers were read by; null for the defaults of FSRS-6
    // with every right answer a recall.
    const LearnerModel* model() const { return m_model ? &*m_model : nullptr; }

private:
    void build(const QList<JournalEntry>& entries, const ModelChoice* choose);
    size_t place(QuestionIdentity identity) const;
    QDate m_upTo;
    std::vector<QuestionIdentity> m_keys;
    std::vector<int> m_owners; // into m_memories, or -1 for a free place
    std::vector<QuestionMemory> m_memories;
    quint64 m_mask = 0;
    FirstAnswers m_first;
    std::optional<LearnerModel> m_model;
};

// The same as questionMemories above from the journal's memories worked out
// before, up to their day, the review file's answers read by their model.
QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const JournalMemories& journal,
                                       const ReviewEvidence& review);

// The learner's first answers to a pool: the first answer of every identity
// in the journal up to its day, and the review file's first try of every
// question of the pool that has no line there.
FirstAnswers firstAnswers(const QList<QuestionIdentity>& questions, const JournalMemories& journal,
                          const ReviewEvidence& review);

// The memory of a pool's questions by the learner's model of the weights:
// its first-sight chance from every first answer up to the day (the
// journal's and the review file's), every answer read by it.
struct PoolMemory {
    LearnerModel model;
    QList<QuestionMemory> memories; // in pool order
};
PoolMemory poolMemory(const QList<QuestionIdentity>& questions, const QList<JournalEntry>& entries,
                      const ReviewEvidence& review, QDate upTo, const fsrs::Weights& weights,
                      AnswerReading reading = AnswerReading::Posterior);

// How many of the questions have a line in the journal: in a new edition,
// the unchanged questions that keep their history.
int questionsWithHistory(const QList<QuestionIdentity>& questions,
                         const QList<JournalEntry>& entries);

// The chance of passing at the end of the days that have journal lines, up
// to the end of day upTo (every day for a null one), oldest first: every
// such day, or where there are more than maxDays of them, the first and the
// last day of practice in each of maxDays equal stretches of the time
// between the first and the last (a chart of them, far fewer pixels wide,
// draws the same line). The lines are replayed once; the figures are worked
// out only on the days given, so that the work grows with the lines and
// never with the days.
struct DailyChance {
    QDate day;
    double chance = 0;
};
inline constexpr int maxDailyChances = 1024;
QList<DailyChance> dailyChances(const QList<QuestionIdentity>& questions,
                                const QList<QuestionSpan>& groups,
                                const QList<JournalEntry>& entries, const ReviewEvidence& review,
                                QDate upTo = QDate(), int maxDays = maxDailyChances);
// The same by the learner's model.
QList<DailyChance> dailyChances(const QList<QuestionIdentity>& questions,
                                const QList<QuestionSpan>& groups,
                                const QList<JournalEntry>& entries, const ReviewEvidence& review,
                                const LearnerModel& model, QDate upTo = QDate(),
                                int maxDays = maxDailyChances);

// The chance of passing at the end of the last day before day that has
// journal lines, and that day; none when there is no such day. One replay
// of the lines up to that day.
std::optional<DailyChance> chanceBefore(const QList<QuestionIdentity>& questions,
                                        const QList<QuestionSpan>& groups,
                                        const QList<JournalEntry>& entries,
                                        const ReviewEvidence& review, QDate day);
// The same by the learner's model.
std::optional<DailyChance> chanceBefore(const QList<QuestionIdentity>& questions,
                                        const QList<QuestionSpan>& groups,
                                        const QList<JournalEntry>& entries,
                                        const ReviewEvidence& review, QDate day,
                                        const LearnerModel& model);

// The daily chances up to a day asked and that day's chance last, so that a
// line of them runs to the day asked: the days after it left out, its own
// chance added where no practice fell on it. Empty where there is no
// practice to show.
QList<DailyChance> chancesThrough(QList<DailyChance> history, QDate day, double chanceOnDay);

} // namespace vel
