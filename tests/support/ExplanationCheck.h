// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check of an explanation set against the questions of its pool, as the
// writers of the shipped set ran it on every draft: each question has one
// record, of its identity and id, and no record is left over; each text has
// two to six sentences, names the keyed answer's content (all its numbers
// and at least half its longer words) and never an answer by its letter;
// and the arithmetic written in it is worked out again.
//
// The arithmetic is read where a number follows "=" or "≈": the run just
// before it of numbers, the operators + - − × · * / ÷ ^, parentheses, π,
// √( ) and log10( ) is worked out and compared with that number, within
// half its last digit or 0.5 %, whichever is more. So "10 / 100 = 0.1 A"
// is checked, and so is each step of a chain, "2 × 3 = 6 × 2 = 12". A
// formula before "=" ("I = E / R = ...") is skipped; units inside the
// arithmetic ("10 A × 13.8 V = 138 W") are refused, as the run cannot be
// told apart from its units there.

#include "format/Explanations.h"
#include "study/StudyPool.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vel::test {

// A question as the check reads it.
struct CheckedQuestion {
    QString id;
    QuestionIdentity identity = 0;
    QString keyAnswer; // the keyed answer's text
};

// The questions of a study pool (study/StudyPool.h), with the ids and
// identities every study tool gives them.
QList<CheckedQuestion> checkedQuestions(const StudyPool& pool);

// The sentences of a text: split after ".", "!" or "?" where a blank and a
// capital, "*", a quote or a parenthesis follow.
QStringList sentencesOf(const QString& text);

// Each piece of arithmetic that does not give the number written after it.
QStringList arithmeticFaults(const QString& text);

// Where the text does not name the keyed answer's content, or names an
// answer by its letter.
QStringList keyFaults(const QString& keyAnswer, const QString& text);

// Everything wrong with the text of one record of the question.
QStringList textFaults(const CheckedQuestion& question, const Explanation& record);

// Everything wrong with a set for the questions of its pool: the file's own
// problems, a question without a record or with one of another id, a record
// that matches no question, and the faults of each text.
QStringList setFaults(const QList<CheckedQuestion>& questions, const Explanations& set);

} // namespace vel::test
