// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fit file: the learner's weights for one pool (WeightsFit.h), kept
// beside its journal under the journal's name with ".fit" after it
// ("practice.Tec.fit"), so that a report does not fit the same answers
// again. It names the digest of the answers it was fitted on, and a reader
// uses it only when that is the digest of the answers it would fit now;
// any reader can so check it and make it again. A file that is damaged (not
// exactly of its form, a number out of bounds, its check line wrong), of
// other answers, of another version or another reading of the answers, one
// that cannot be read, or one at a link that is not the learner's own, is
// never trusted: the fit is made again and written in its place by the rule
// of every output (files/OutputFile.h). One that cannot be written leaves the
// fit made for the report, and is said.
//
// Its form, ASCII lines ending in LF, in this order:
//
//   velmora-fit 1
//   answers 3f2a9c0d1e4b5a67c0ffee0123456789 1432
//   reading posterior
//   outcome fitted
//   counts 812 271
//   losses 0.41234567 0.40512345 0.41876543
//   first 57 203
//   weights 0.212 1.2931 ... 0.1542            (21 numbers)
//   check 0123456789abcdef
//
// the digest of the answers and how many they are, the reading, the fit's
// outcome, the answers fitted and checked, its three log losses (fit, check,
// defaults on the check), the right first answers and all first answers, the
// weights kept, and a check of the bytes before it.

#include "format/Journal.h"
#include "study/WeightsFit.h"

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

namespace vel {

inline constexpr int fitFileVersion = 1;
inline constexpr qsizetype maxFitFileBytes = 4096;

// The fit file beside a journal ("practice.Tec" gives "practice.Tec.fit").
QString fitFileName(const QString& journalName);

// The digest of the answers a fit is made on: every entry before the day
// (all when it is null), by its time, identity, mode, answer and grade, in
// the order of the entries; two journals of the same answers have the same
// digest, whatever their bad lines. Not a defence against a forger (who
// could as well change the journal), but a check against a change, a fit
// of another journal and a damaged file.
struct AnswersDigest {
    quint64 high = 0;
    quint64 low = 0;
    int answers = 0;
    bool operator==(const AnswersDigest&) const = default;
};
AnswersDigest answersDigest(const QList<JournalEntry>& entries, QDate before = QDate());

// The file's bytes for a fit.
QByteArray fitFileBytes(const WeightsFit& fit, const AnswersDigest& digest, AnswerReading reading);

// The fit a file holds, when it is of exactly this form and these answers;
// none otherwise, with why in why (where given).
std::optional<WeightsFit> parseFitFile(QByteArrayView bytes, const AnswersDigest& digest,
                                       AnswerReading reading, QString* why = nullptr);

// The fit of the entries before the options' day: the one the file holds,
// when it can be trusted; otherwise made again and written to the file.
struct StoredFit {
    WeightsFit fit;
    bool reused = false; // read from the file
    bool written = false;
    QString problem; // why the file was not used, or could not be written
};
// The options say the reading and the day the answers end before.
StoredFit storedFit(const QString& fitFile, const QList<JournalEntry>& entries,
                    const FitOptions& options);

} // namespace vel
