// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory of every question of a pool from what the learner did: the
// practice journal's lines with the question's identity, and, for a question
// with no line in the journal, the window's review file: a status of 0
// (right at the first try) counts as one Good review and 1 to 4 (wrong) as
// one Again review, on the day of the review file's modification time.

#include "format/Journal.h"
#include "format/Memory.h"
#include "format/QuestionIdentity.h"
#include "format/Readiness.h"

#include <QByteArray>
#include <QDate>
#include <QList>

namespace vel {

// The review file as evidence: its statuses (one byte per question; empty
// when there is none) and the UTC date of its modification time.
struct ReviewEvidence {
    QByteArray statuses;
    QDate day;
};

// The UTC date of a file's modification time (null when it cannot be
// read).
QDate modificationDay(const QString& path);

// The memory of each question (identities in pool order) from the
// reviews up to the end of day upTo (every review when upTo is null).
QList<QuestionMemory> questionMemories(const QList<QuestionIdentity>& questions,
                                       const QList<JournalEntry>& entries,
                                       const ReviewEvidence& review, QDate upTo = QDate());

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
                                const QList<GroupRange>& groups, const QList<JournalEntry>& entries,
                                const ReviewEvidence& review);

} // namespace vel
