// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carrying a review over to a new edition of its pool. A review file holds
// one status byte per question, by position in the pool file, so when a pool
// is replaced the statuses must follow their questions, not their positions.
// A question of the new pool takes the status of a question of the old pool
// when both show the same question text, the same four answers in the same
// order and the same key, the texts compared after trimming blanks at the
// ends and folding runs of blanks to one. Each old question lends its status at most
// once, the first unused one in file order; every other new question starts
// unanswered (255).

#include "files/StringList.h"
#include "format/Pool.h"

#include <array>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace vel::importer {

// A status byte of a question not answered yet.
constexpr char unansweredStatus = char(255);

// A question as the learner sees it: the text shown (the prefix the program
// drops is cut) and the four answers shown, each with its blanks trimmed and
// folded, and the key the program grades by, in decimal.
struct ShownQuestion {
    QByteArray text;
    std::array<QByteArray, 4> answers;
    QByteArray key;
    bool operator==(const ShownQuestion&) const = default;
};

// The text with blanks (spaces and tabs) trimmed at both ends and every run
// of them inside folded to one space.
QByteArray foldedBlanks(QByteArrayView text);

// The questions of a pool, in file order, as the learner sees them: the
// texts of the pool model (format/Pool.h) in their bytes, the key as its
// number.
QList<ShownQuestion> shownQuestions(const Pool& pool);

// The same of a pool file's lines as the program reads them (split and cut
// to 255 bytes), read by the program's parse: in the Extra pool the whole
// question line is the text; elsewhere its first 3 characters are a prefix,
// and an answer line's first 2. Of lines the parse refuses, the questions
// read before the problem.
QList<ShownQuestion> shownQuestions(const StringList& lines, bool extraPool);

// The outcome of carrying a review over.
struct CarriedReview {
    // False when the old review's length differs from the old pool's number
    // of questions: it fits no pool, and nothing is carried over.
    bool fits = false;
    QByteArray statuses; // one byte per question of the new pool
    int carried = 0;     // answered statuses taken over (status other than 255)
    int unanswered = 0;  // questions of the new pool with status 255
    // The new statuses are the old review byte for byte: the same edition.
    bool unchanged = false;
};

CarriedReview carryReview(const QList<ShownQuestion>& oldQuestions, QByteArrayView oldStatuses,
                          const QList<ShownQuestion>& newQuestions);

// Why a review was not carried over, for the importer's report: "review.Tec
// holds 12 statuses, but the TECH.TST it would replace has 10 questions".
QString lengthMismatchText(const QString& reviewName, qsizetype statuses, const QString& poolName,
                           qsizetype questions);

} // namespace vel::importer
