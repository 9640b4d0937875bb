// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The explanations of a pool's questions: one UTF-8 file beside the pool
// (POOLS/TECH.WHY beside POOLS/TECH.TST), which the main window never reads.
// Comment lines beginning with "#" may stand before the first record;
// records are separated by one empty line:
//
//   T1A01<TAB>4a696b8b58440c55
//   Part 97.1 sets out why the amateur service exists, ...
//
// A record's first line is the question's published id, a TAB and its
// identity as the journal writes it (QuestionIdentity.h); the lines after
// it are the text, each a paragraph, with *...* for emphasis at most.
// Records are keyed by identity: an unchanged question of a new edition
// keeps its explanation, a changed one has none until one is written for
// it, and a record whose identity matches no question of the pool is never
// shown. The file is outside input: bounded, and a record not in this form
// is reported by its line number and not used.

#include "format/QuestionIdentity.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel {

// "TECH.TST" -> "TECH.WHY".
QString explanationFileName(const QString& poolFileName);

// The largest file read: some sixteen times the largest pool's
// explanations (700 questions of six long sentences stay below 1 MB).
inline constexpr qint64 maxExplanationBytes = 4 * 1024 * 1024;
// The longest text of a record, in characters: six long sentences take
// about 1,500.
inline constexpr int maxExplanationLength = 4000;
// The problems of a file told one by one; the rest are counted.
inline constexpr int maxReportedExplanationProblems = 100;

struct Explanation {
    QString publishedId; // as the record gives it, "T1A01"
    QuestionIdentity identity = 0;
    QStringList paragraphs; // the text lines, trimmed, emphasis marks as written
    int line = 0;           // the record's first line in the file, from 1
};

struct ExplanationProblem {
    int line = 0; // the line at fault, from 1
    QString reason;
};

struct Explanations {
    QList<Explanation> records;              // the records used, in file order
    QList<ExplanationProblem> problems;      // the first maxReportedExplanationProblems, by line
    int problemCount = 0;                    // all of them
    QHash<QuestionIdentity, int> byIdentity; // index into records

    // The record of the identity, or none.
    const Explanation* find(QuestionIdentity identity) const;
};

// The records of a file's bytes. A record whose first line is not an id, a
// TAB and an identity, that has no text, holds bytes that are not UTF-8, a
// control character or a TAB in its text, an unpaired "*" in a line, or more
// than maxExplanationLength characters of text, is reported and not used;
// so is every record of an identity that more than one record gives. A
// UTF-8 byte order mark, CR LF line ends, runs of empty lines and a last
// line without its LF are taken as they come.
Explanations parseExplanations(QByteArrayView bytes);

// The explanations beside a pool in a program folder: dir (ending with its
// separator) + "POOLS/" + explanationFileName(poolFileName), any letter
// case. Read as the recorded ids are: a regular file only, opened without
// blocking, at most maxExplanationBytes; a file refused is named with its
// reason and none of it is used.
struct ExplanationsRead {
    QString name;         // the file's path as it lies on disk, or as it would
    bool present = false; // something lies at the name
    QString problem;      // why none of it is used; empty when it is read
    Explanations set;
    bool used() const { return present && problem.isEmpty(); }
};
ExplanationsRead readExplanations(const QString& dir, const QString& poolFileName);

// "POOLS/TECH.WHY, line 12: <reason>; the record is not used."
QString explanationProblemText(const QString& name, const ExplanationProblem& problem);

// A text as shown in plain text, its paragraphs separated by LF and the
// emphasis marks dropped; and as rich text, each paragraph a <p>, each
// emphasis <em>, the rest escaped.
QString explanationPlainText(const Explanation& explanation);
QString explanationRichText(const Explanation& explanation);

} // namespace vel
