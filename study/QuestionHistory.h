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
#include "study/Memory.h"
#include "study/Readiness.h"
#include "study/ReviewEvidence.h"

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

// The memory of every identity that has a line among the entries: its lines
// up to the end of day upTo (every line when upTo is null) replayed in time
// order. It needs no pool, so it can be worked out while the pool is read.
class JournalMemories {
public:
    JournalMemories() = default;
    explicit JournalMemories(const QList<JournalEntry>& entries, QDate upTo = QDate());
    QDate upTo() const { return m_upTo; }
    // The memory of the identity's lines up to the day (it may have none
    // when all of them are later); null when the entries hold no line of it.
    const QuestionMemory* find(QuestionIdentity identity) const;

private:
    size_t place(QuestionIdentity identity) const;
    QDate m_upTo;
    std::vector<QuestionIdentity> m_keys;
    std::vector<int> m_owners; // into m_memories, or -1 for a free place
    std::vector<QuestionMemory> m_memories;
    quint64 m_mask = 0;
};

// The same as questionMemories above from the journal's memories worked out
// before, up to their day.
QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const JournalMemories& journal,
                                       const ReviewEvidence& review);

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

// The chance of passing at the end of the last day before day that has
// journal lines, and that day; none when there is no such day. One replay
// of the lines up to that day.
std::optional<DailyChance> chanceBefore(const QList<QuestionIdentity>& questions,
                                        const QList<QuestionSpan>& groups,
                                        const QList<JournalEntry>& entries,
                                        const ReviewEvidence& review, QDate day);

} // namespace vel
