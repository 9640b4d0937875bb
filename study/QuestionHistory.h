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

#include <QByteArray>
#include <QDate>
#include <QList>
#include <vector>

namespace vel {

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

// The chance of passing at the end of every day that has journal lines,
// oldest first.
struct DailyChance {
    QDate day;
    double chance = 0;
};
QList<DailyChance> dailyChances(const QList<QuestionIdentity>& questions,
                                const QList<QuestionSpan>& groups,
                                const QList<JournalEntry>& entries, const ReviewEvidence& review);

} // namespace vel
