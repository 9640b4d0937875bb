// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a pool in the layout the program reads by counting lines:
//
//   SUBELEMENT 1 title     "SUBELEMENT" and the sub-element digit fill the
//                          12 characters the program drops
//   6                      the number of groups
//   GROUP 1A title         "GROUP", digit and letter fill the 8 dropped
//   01 question            the question's number and a blank fill the 3
//                          dropped characters (the Extra pool shows the
//                          whole line: no prefix there)
//   3                      the key, 1 to 4 for A to D
//   A.answer               "A." to "D." fill the 2 dropped characters
//   B.answer ...
//
// The title keeps the blank in front of it, as the program shows it. A
// sub-element, group or question without an id (a pool read from a file
// that gives none, see format/Pool.h) gets blanks in place of its
// designator, so that the file reads back to the same pool.

#include "format/Pool.h"
#include "format/PoolLimits.h"
#include "importer/Finding.h"

#include <QByteArray>
#include <QStringList>

namespace vel::importer {

// The lines of the pool file, as pool characters.
QString subelementLine(const Subelement& sub);
QString groupLine(const Group& group);
QString questionLine(QChar letter, const Question& q);
QString answerLine(int answer, const QString& text); // answer 0 to 3
QStringList writePoolLines(const Pool& pool);

// The file: the lines in Windows-1252, each ended with CR LF. Every
// character of a pool read by parsePool gets its byte back (the importer's
// own texts hold pool characters only); one the code page lacks becomes '?'.
QByteArray poolFileBytes(const Pool& pool);

// The text shortened so that prefix + text holds at most maxLength
// characters: cut at the last blank that leaves room for "..." and ended
// with it (cut within a word only when there is no such blank). Text that
// fits is returned as it is.
QString shortenedToFit(const QString& prefix, const QString& text, int maxLength = maxLineLength);

// A title shortened so that prefix + text holds at most maxLength
// characters: cut at the last clause boundary (before ", ", "; " or ": ")
// that leaves room for "...", and ended with it; where no boundary leaves
// room, or the last one keeps less than half of it, as shortenedToFit. Text that fits is returned
// as it is. left is what was cut off.
struct TitleCut {
    QString text;
    QString left;
};
TitleCut shortenedTitle(const QString& prefix, const QString& text, int maxLength = maxLineLength);

// A question shortened so that prefix + text holds at most maxLength
// characters, keeping its end, where the asked quantity stands: first
// without one parenthetical aside ("(+40 dBm)"), the shortest that is
// enough; otherwise with words cut from its middle, from one clause
// boundary to another (after a comma, semicolon or colon, or before "that",
// "which", "who", "whose", "where", "when" or "while"), marked " ... ";
// otherwise from one blank to another; only when none of that fits, cut at
// its end like shortenedToFit. A cut never changes the figure the program
// finds in the text, and keeps the first and the last words.
struct QuestionCut {
    enum How { Whole, Aside, Middle, End };
    QString text;
    How how = Whole;
    QString left; // the words left out
};
QuestionCut shortenedQuestion(const QString& prefix, const QString& text, QChar titleLetter,
                              int maxLength = maxLineLength);

// Shortens the lines that would pass maxLineLength, each with a warning
// naming its sub-element, group or question: titles at a clause boundary;
// question and answer lines as above, or, when strict, with a refusal each
// instead (the pool keeps its texts then).
void fitPool(Pool& pool, bool strict, QList<Finding>& refusals, QList<Finding>& warnings);

} // namespace vel::importer
