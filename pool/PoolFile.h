#pragma once
// Question pool files: plain text, one item per line, in the Windows ANSI
// character set. Lines end at CR LF, a lone CR or a lone LF; a Ctrl-Z ends
// the text; a line keeps its first 255 bytes.

#include "review/ReviewState.h"

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

namespace vel {

constexpr int maxLineLength = 255;
// The largest pool file read. A pool holds at most 4,332 lines (700
// six-line questions, 10 sub-element headers with their count lines, 110
// group headers and two blank lines), which at 255 characters and a line end
// each come to 1.1 MB; the bound leaves room for longer lines, which are cut
// to 255 characters. A larger file is refused from its size before it is read.
constexpr qint64 maxPoolFileBytes = 16 * 1024 * 1024;

// The lines of a pool file's bytes.
QList<QByteArray> splitPoolText(QByteArrayView bytes);
// The same lines as spans of the bytes, kept in one list.
StringList poolLines(QByteArray bytes);

// Reads a pool file whole; a file that cannot be opened or read raises
// FileOpenError "Cannot open file <path>", and so does anything at the name
// that is not a regular file (a FIFO, a device, a folder), found without
// waiting on it, and a file larger than maxPoolFileBytes.
StringList loadPoolFile(const QString& path);

// Whether the line, upper-cased, has the keyword at its first character.
bool beginsWith(QByteArrayView line, QByteArrayView keyword);

// A breach of the pool layout or of the tables' limits, found before the
// pool is opened: the line it was found on (counted from 1; 0 where it
// concerns the whole file) and what is wrong.
struct PoolProblem {
    int line = 0;
    QString what;
    QString message() const;
};

// Checks a whole pool against the layout the program walks by counting
// lines: sub-element headers with their group-count lines (1 to 11), exactly
// that many group headers each followed by one or more six-line question
// blocks with a key of 1 to 4, at most 10 sub-elements and 700 questions,
// and nothing after the last block but up to two blank lines.
std::optional<PoolProblem> checkPool(const StringList& lines);
std::optional<PoolProblem> checkPool(const QList<QByteArray>& lines);

// The report of a pool refused by checkPool: it begins "Sorry--", names the
// file and says what is wrong where.
QString poolProblemText(const QString& path, const PoolProblem& problem);

// The index scan of an open: fills SubStartLine, GroupCount, GroupStartLine,
// SubIdx and GroupIdx from PoolLines and sets QuestionCount from the number
// of lines. Reads outside the lines raise ListError.
void scanPool(ReviewState& s);

} // namespace vel
