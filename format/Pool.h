// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pool model: a pool file's sub-elements, groups and questions as types,
// each with the line it stands on, read from the file's lines by the one
// parse of the pool layout (format/PoolFile.h describes the lines). The
// window steps through the lines themselves; every other reader of a pool
// (the window's index tables, the importer, velmora-progress, the tests'
// checks) takes it from here.
//
// Texts are pool characters, the file's bytes decoded by fromAnsi, which maps
// every byte to a character of its own, so toAnsi gives the bytes back.
//
// Ids. The importer writes the publisher's designators into the characters
// the window drops, "SUBELEMENT 1 " and "GROUP 1A " before the title and
// "01 " before the question; a header in that form (the keyword in any case,
// a blank, the digit or the digit and capital letter, a blank) gives the
// published id, the title letter in front: "T1", "T1A", and "T1A01" for a
// question line of a group with an id whose first 3 characters are two
// digits and a blank. Any other header or question line gives an empty id,
// and so does every question line of the Extra pool, which has no prefix.
//
// Titles are the header's text after the id's form (after "SUBELEMENT 1 ",
// 13 characters), or after the characters the window drops where the header
// has no id (12 of a sub-element header, 8 of a group header).

#include "files/StringList.h"
#include "format/PoolFile.h"

#include <array>
#include <optional>
#include <QChar>
#include <QList>
#include <QString>

namespace vel {

struct Question {
    QString id;  // "T1A01", or empty where the file gives none
    int key = 0; // 1 to 4 for A to D
    QString text;
    std::array<QString, 4> answers;
    int number = 0; // counted from 1 through the whole pool
    int line = 0;   // the index of its text line, from 0
    bool operator==(const Question&) const = default;
};

struct Group {
    QString id; // "T1A", or empty
    QString title;
    QList<Question> questions;
    int line = 0; // the index of its header line
    bool operator==(const Group&) const = default;
};

struct Subelement {
    QString id; // "T1", or empty
    QString title;
    QList<Group> groups;
    int line = 0; // the index of its header line
    bool operator==(const Subelement&) const = default;
};

struct Pool {
    QChar letter; // the title letter: N, T, G, A or E
    QList<Subelement> subelements;
    int questionCount() const;
    int groupCount() const;
    bool operator==(const Pool&) const = default;
};

// A pool read from its lines, or the first breach of the layout or of the
// tables' limits found in them; then the pool holds what was read before it.
struct PoolParse {
    Pool pool;
    std::optional<PoolProblem> problem;
};

// Reads the lines of a pool file (as readPoolLines gives them) opened under the
// title letter: sub-element headers with their group-count lines (1 to 11),
// exactly that many group headers each followed by one or more six-line
// question blocks with a key of 1 to 4, at most 10 sub-elements and 700
// questions, and nothing after the last block but up to two blank lines.
// checkPool is the same walk without the pool.
//
// What is built: the whole pool, or its index alone (the sub-elements and
// groups with their header lines, no ids, titles or questions), which is all
// the window takes from it: the window reads the rest from the lines as it
// steps through them, and an open costs no more than the check.
enum class PoolParts { All, Index };
PoolParse parsePool(const StringList& lines, QChar titleLetter, PoolParts parts = PoolParts::All);

} // namespace vel
