// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a published pool from its lines: the text of the .docx, its plain
// text export, or one question file of the hamexam layout.
//
// What the text holds, in order: errata (lines that begin with question ids
// but are no questions), a syllabus of sub-element and group headers, then
// the body: "SUBELEMENT T1 - title" headers, "T1A - title" (or "E1A title")
// group headers, question blocks "T1A01 (C) [97.1]", the question, the
// answers "A." to "D." and a "~~" line; a deleted question stays as
// "G1C08 Question Deleted". The text ends with "~~~~End of question pool
// text~~~~", after which come a note and the figures.
//
// The pool is the body only: it begins at the first sub-element header
// followed in sequence by the header of one of its groups and a question of
// that group (a text that begins with a question header is all body). The
// errata and the syllabus before it give nothing, whatever they quote; a
// text with questions but no such beginning is refused.

#include "format/Pool.h"
#include "importer/Finding.h"

#include <QHash>
#include <QStringList>

namespace vel::importer {

struct ParsedText {
    QList<Question> questions; // in text order, with their texts in plain form
    // Titles of sub-elements ("T1") and groups ("T1A"): the last header of
    // the body seen before the first question of each.
    QHash<QString, QString> titles;
    // The rule each question's header line cites ("T1A03" -> "97.119(b)(2)"
    // for "T1A03 (B) [97.119(b)(2)]"), blanks made one; only where it cites
    // one.
    QHash<QString, QString> citations;
    QStringList deleted; // ids of the questions the body marks as deleted
    QList<Finding> refusals;
    QList<Finding> warnings;
    int endLine = -1; // index of the line that ends the pool's text, or -1
    // The edition as the title lines before the body give it ("2026-2030"),
    // or empty.
    QString edition;
    // The errata in force as the same lines give it ("4th errata of
    // February 4, 2026"): the latest date an errata of that edition was
    // issued, with its ordinal where its title gives one; or empty.
    QString errata;
};

ParsedText parsePublishedText(const QStringList& lines);

// Whether a line is one that always begins a paragraph of the published
// text: a question's id line, an answer, a "~~" line, a sub-element or group
// header, a line led by a question id (errata, deleted questions) or the end
// of the text. Text laid out in lines is joined into paragraphs with it.
bool beginsPublishedParagraph(const QString& line);

// The order of the questions in the pool file: as the text gives them, or by
// id as the published pools order them (sub-elements 1 to 9, then 0).
enum class QuestionOrder { AsGiven, ById };

struct AssembledPool {
    Pool pool;
    QList<Finding> refusals;
};

// Sorts questions into sub-elements and groups by their ids, each in the
// order of its first question; titles missing from titles fall back to the
// ids. The pool letter is the first question's; a question of another
// letter, or one whose id comes twice, is refused.
AssembledPool assemblePool(const QList<Question>& questions, const QHash<QString, QString>& titles,
                           QuestionOrder order);

} // namespace vel::importer
