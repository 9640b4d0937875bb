// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rule each question of a pool cites, as the publisher's header line
// gives it ("T1A03 (B) [97.119(b)(2)]"): the importer keeps the citations
// beside the pool (POOLS/TECH.FCC beside POOLS/TECH.TST), one line per
// question in pool order, the citation or an empty line, each ended by LF,
// in UTF-8 (in practice ASCII). The file is written with the pool, in the
// same transaction, and used only when it has one line per question of the
// pool, each one a citation or empty; the main window never reads it.

#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vel {

// "TECH.TST" -> "TECH.FCC".
QString citationFileName(const QString& poolFileName);

// The longest citation kept, in characters: the publisher's longest cite a
// few sections in some 40.
inline constexpr int maxCitationLength = 200;
// The largest citations file read: far above 700 lines of that length.
inline constexpr qint64 maxCitationBytes = 1024 * 1024;

// Whether text can stand as a citation: 1 to maxCitationLength characters,
// no control character, no blank at either end.
bool isCitation(QStringView text);

// The file's bytes for the citations of a pool's questions in pool order
// (an empty text where a question cites none), and the reading of them:
// none unless there are exactly questionCount lines, each ended by LF, each
// empty or a citation.
QByteArray citationBytes(const QStringList& citations);
std::optional<QStringList> parseCitations(const QByteArray& bytes, int questionCount);

// The citations beside a pool in a program folder: dir (ending with its
// separator) + "POOLS/" + citationFileName(poolFileName), any letter case;
// a regular file only, at most maxCitationBytes, that fits the pool's
// questionCount. None otherwise.
std::optional<QStringList> readCitations(const QString& dir, const QString& poolFileName,
                                         int questionCount);

// A citation as a learner reads it: "FCC rule: § 97.119(b)(2)", "FCC rules:
// §§ 97.101(a), 97.301(a-e)" where it names more than one section; empty
// for no citation.
QString citationText(const QString& citation);

} // namespace vel
