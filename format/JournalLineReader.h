// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading of a practice journal's lines (Journal.h), shared by the line
// form and the reading of the files: for the format library's own use.

#include "format/Journal.h"

#include <QByteArrayView>

namespace vel {

// The fewest bytes a good line takes: a one-character id and "drill".
inline constexpr qsizetype shortestJournalLine = 20 + 1 + 16 + 5 + 1 + 5 + 6;

// The lines of one journal file, given in parts as they are read: each part
// is read up to its last LF, and the caller keeps the rest for the next one.
class LineReader {
public:
    LineReader(int file, JournalRead& read) : file(file), read(read) {}
    // Reads the whole lines at the start of bytes and gives the bytes they
    // take; at the end of the file, the rest is a torn last line.
    qsizetype parse(QByteArrayView bytes, bool atEnd);

private:
    int file;
    JournalRead& read;
    int lineNo = 0;
    // The date of the line before as written (lastDateSize 10 once there
    // is one) and the time its day began.
    char lastDate[10] = {};
    qsizetype lastDateSize = 0;
    qint64 lastDayStart = 0;
};

} // namespace vel
