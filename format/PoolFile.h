// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Question pool files: plain text, one item per line, in the Windows ANSI
// character set. Lines end at CR LF, a lone CR or a lone LF; a Ctrl-Z ends
// the text; a line keeps its first 255 bytes.

#include "files/StringList.h"
#include "format/PoolLimits.h"

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <sys/stat.h>

namespace vel {

// The lines of a pool file's bytes, as spans of the bytes kept in one list.
StringList readPoolLines(QByteArray bytes);

// Reads a pool file whole; a file that cannot be opened or read raises
// FileOpenError "Cannot open file <path>", and so does anything at the name
// that is not a regular file (a FIFO, a device, a folder), found without
// waiting on it, and a file larger than maxPoolFileBytes. found (where
// given) is set to what the open file's fstat found: the file read.
StringList loadPoolFile(const QString& path, struct ::stat* found = nullptr);

// Whether the line, upper-cased, has the keyword at its first character.
bool beginsWith(QByteArrayView line, QByteArrayView keyword);

// The rule a pool breaks: its layout, or one of the tables' limits.
enum class PoolRule { Layout, SubelementLimit, GroupLimit, QuestionLimit };

// A breach of the pool layout or of the tables' limits, found before the
// pool is opened: the line it was found on (counted from 1; 0 where it
// concerns the whole file), what is wrong and which rule that breaks.
struct PoolProblem {
    int line = 0;
    QString what;
    PoolRule rule = PoolRule::Layout;
    QString message() const;
};

// Checks a whole pool against the layout the program walks by counting
// lines: sub-element headers with their group-count lines (1 to 11), exactly
// that many group headers each followed by one or more six-line question
// blocks with a key of 1 to 4, at most 10 sub-elements and 700 questions,
// and nothing after the last block but up to two blank lines. It is the
// error path of the pool's parse (format/Pool.h), without building the pool.
std::optional<PoolProblem> checkPool(const StringList& lines);

// The report of a pool refused by checkPool: it begins "Sorry--", names the
// file and says what is wrong where.
QString poolProblemText(const QString& path, const PoolProblem& problem);

} // namespace vel
