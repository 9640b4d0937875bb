// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state file: the learner's state in one pool (LearnerState.h) as the
// replay of the journal left it, kept beside the journal under the
// journal's name with ".state" after it ("practice.Tec.state"), so that a
// report of unchanged history does not replay it. It names the digest of
// everything the state is made from: the journal's lines counted on the
// day (the one rule of the day), the review file's day and statuses, the
// pool's identities and groups, and the weights; a reader uses it only when
// that is the digest of what it would replay now. Like the fit file
// (FitFile.h), one that is damaged, of other answers or another version,
// unreadable or at a symbolic link (anyone's) is never trusted: the state
// is worked out again and written in its place by the rule of every output,
// never through a link (KeptFile.h). Since every number is kept to the bit, the
// state read is the state the replay gives, exactly.
//
// Its form: ASCII lines ending in LF, then the numbers, then a check line:
//
//   velmora-state 1
//   of 3f2a9c0d1e4b5a67c0ffee0123456789
//   counts 480 52 480
//   <the numbers>
//   check 0123456789abcdef
//
// the digest, the counts (the pool's questions, the exams checked, the first
// answers the first-sight chance rests on), and the numbers, each eight bytes
// little-endian, a 64-bit integer or an IEEE double: the first-sight chance;
// each question's memory (QuestionMemory::Saved: its 4 integers and 10
// doubles); each exam's number, day (Julian), right and answered, expected
// score and chance; each bin's answers, mean chance and share right. The
// check is of every byte before it.

#include "format/Journal.h"
#include "study/FitFile.h"
#include "study/LearnerState.h"
#include "study/ReviewEvidence.h"

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vel {

// Raised with every change to what the replay works out from the same
// evidence (the reading of an answer, the memory's rule, the self-check):
// a state file of the version before is then worked out again, never read
// as this one's.
inline constexpr int stateFileVersion = 1;
// The most questions a state file keeps: a pool of more is replayed for
// each report (no pool in force has a thousand).
inline constexpr int mostStateQuestions = 20000;

// The most bytes a state file of a pool of that many questions can hold;
// a larger one is refused unread.
qsizetype maxStateFileBytes(int questions);

// The check of the bytes before the check line.
quint64 stateFileCheck(QByteArrayView bytes);

// The state file beside a journal ("practice.Tec" gives "practice.Tec.state").
QString stateFileName(const QString& journalName);

// The digest of what the learner's state on the day is made from: the
// answers before the day by their digest (answersDigest(entries, day), the
// fit's), the day's own lines, the review file, the pool and the weights.
AnswersDigest stateDigest(const QList<QuestionIdentity>& questions,
                          const QList<QuestionSpan>& groups, const QList<JournalEntry>& entries,
                          const ReviewEvidence& review, QDate day, const fsrs::Weights& weights);
// The same with the digest of the answers before the day worked out.
AnswersDigest stateDigest(const QList<QuestionIdentity>& questions,
                          const QList<QuestionSpan>& groups, const QList<JournalEntry>& entries,
                          const ReviewEvidence& review, QDate day, const fsrs::Weights& weights,
                          const AnswersDigest& before);

// The file's bytes for a state, and the state a file holds (its model of
// the weights given) when it is of exactly this form and digest; none
// otherwise, with why in why (where given).
QByteArray stateFileBytes(const LearnerState& state, const AnswersDigest& digest);
std::optional<LearnerState> parseStateFile(QByteArrayView bytes, const AnswersDigest& digest,
                                           const fsrs::Weights& weights, int questions,
                                           const QList<QuestionSpan>& groups,
                                           QString* why = nullptr);

} // namespace vel
