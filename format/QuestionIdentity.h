// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who a question is, across editions of its pool. Its identity is the first
// 16 hexadecimal digits, lower case, of the SHA-256 of its question text,
// its four answer texts and its key digit, each followed by one LF: the pool
// file's bytes (Windows-1252) after their prefixes, every run of blanks and
// tabs made one blank and the ends trimmed. A question whose text, answers
// and key are unchanged keeps its identity in a new edition; any other
// change gives it a new one. Its published id ("T1A01") names it to the
// learner.

#include "files/StringList.h"
#include "format/Pool.h"

#include <array>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

namespace vel {

// The identity as a number: its 16 hexadecimal digits read as 64 bits.
using QuestionIdentity = quint64;

// The identity of a question from the pool file's bytes after the prefixes:
// the text, the answers A to D and the key line (its digit).
QuestionIdentity questionIdentity(QByteArrayView text, const std::array<QByteArrayView, 4>& answers,
                                  QByteArrayView key);
// The same from texts decoded with fromAnsi, which gives the bytes back.
QuestionIdentity questionIdentity(const QString& text, const std::array<QString, 4>& answers,
                                  int key);

// The identity's 16 lower-case hexadecimal digits, and back (nothing for
// anything else than exactly 16 such digits).
QString identityText(QuestionIdentity identity);
std::optional<QuestionIdentity> parseIdentity(QByteArrayView hex);

// Whether text has the form of a published id: the pool's title letter, the
// sub-element digit, the group letter and the two digits of the question
// within its group ("T1A01", "E9B12").
bool isPublishedId(QStringView text);

// The id counted within the group, for a pool file that does not give it:
// the title letter, the group's designator ("1A") and the question's place
// in its group from 1, in two digits ("E1A03").
QString countedId(QChar titleLetter, const QString& groupDesignator, int placeInGroup);

// The ids the importer records beside a pool (POOLS/EXTRA.IDS: one id per
// question, in pool order, one a line) and the reading of them: used only
// when there is one well-formed id per question of the pool, all different.
QString recordedIdsFileName(const QString& poolFileName); // "EXTRA.TST" -> "EXTRA.IDS"
QByteArray recordedIdsBytes(const QStringList& ids);
std::optional<QStringList> parseRecordedIds(const QByteArray& bytes, int questionCount);
// The largest ids file read: far above 700 ids of a few bytes each.
inline constexpr qint64 maxRecordedIdsBytes = 1024 * 1024;

// A question's published id: the one the pool file gives when it has the
// form of one; else the one recorded beside the pool for its number (from 1);
// else the one counted within its group.
QString publishedId(const QString& fromFile, const std::optional<QStringList>& recorded, int number,
                    QChar titleLetter, const QString& groupDesignator, int placeInGroup);

// The identity of a question of the pool model (format/Pool.h) from the
// bytes of the pool file's lines it was read from: its text line after the
// "01 " (the whole line in the Extra pool, whose questions carry no prefix),
// its answers after the "A." and its key line. 0 for a question whose six
// lines are not all there.
QuestionIdentity questionIdentity(const StringList& lines, const Question& question,
                                  QChar titleLetter);
// The identity of every question of the pool, in pool order.
QList<QuestionIdentity> questionIdentities(const Pool& pool, const StringList& lines);

// A group's designator ("1A"): from its id, or, for a header without the
// id's form, from the characters the window drops ("GROUP 1A").
QString groupDesignator(const Group& group, const StringList& lines);

} // namespace vel
