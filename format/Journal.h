// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice journal: one file per pool in the program's folder, named
// like the review file with "practice." in place of "review."
// ("practice.Tec"), one line per graded answer, appended and never
// rewritten. UTF-8 text, lines ending in LF, six fields separated by one TAB:
//
//   2026-12-24T15:04:05Z  T1A01  3f2a9c0d1e4b5a67  drill  B  right
//
// the time in UTC, the question's published id, its identity (see
// QuestionIdentity.h), the mode ("drill", or "exam-N" for the N-th practice
// exam of the journal), the answer given (A to D, or "-" for an exam's
// question left blank, which is always "wrong") and "right" or "wrong".
// A reader of the journal before blanks were written takes a "-" line for
// a line not of its form: it reports it and goes on with the rest.
// A last line without its LF (a write cut short) is left out when reading
// and cut off before the next append; any other line not of this form is
// reported with its line number, left in the file and not used.

#include "format/QuestionIdentity.h"

#include <array>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel {

// The largest journal read or appended to: a line a minute for a century
// stays far below it. It bounds every spelling of a journal's name
// together: where several lie in the folder, a file read after others may
// hold only what they leave of it.
inline constexpr qint64 maxJournalBytes = 64 * 1024 * 1024;

// The name an append goes to: the journal of the letters of the review
// file ("Tec") that lies in dir under any spelling (the first in byte order
// when several do), or dir + "practice." + the letters for a new one.
QString journalAppendName(const QString& dir, const QString& letters);

// The longest published id a line may carry ("T1A01" has 5 characters).
inline constexpr int maxJournalIdLength = 15;

// The highest number a practice exam takes, written or read ("exam-9999999").
// Every exam has a line, and the largest journal (maxJournalBytes, all its
// spellings together) holds fewer than 1.3 million: a journal the program
// wrote never comes near it, and there is always a number below it that no
// line uses. A line of a higher number (planted, or by another program) is
// reported with its line number and not used, so that no exam number read
// leads to one that cannot be written.
inline constexpr int maxJournalExam = 9999999;

struct JournalEntry {
    qint64 time = 0; // seconds since 1970-01-01T00:00:00Z
    QDate day;       // its UTC date
    QuestionIdentity identity = 0;
    int exam = 0;   // 0 for a drill, N for "exam-N"
    int answer = 0; // 1 to 4 for A to D; 0 for an exam's question left blank
    bool right = false;
    int line = 0; // its line in its file, from 1
    int file = 0; // index into JournalRead::files

    // The published id, as written: 1 to maxJournalIdLength printable ASCII
    // characters other than the blank. Kept in place, as a journal holds
    // hundreds of thousands of lines.
    QString id() const { return QString::fromLatin1(m_id.data(), m_idLength); }
    // Sets the id; false (and no id) for one not of that form.
    bool setId(QByteArrayView id);

private:
    std::array<char, maxJournalIdLength> m_id{};
    quint8 m_idLength = 0;
};

// The time of an answer as written, "YYYY-MM-DDTHH:MM:SSZ", and back.
QByteArray journalTime(qint64 secondsSinceEpoch);
std::optional<qint64> parseJournalTime(QByteArrayView text);
// The mode field: "drill" or "exam-N".
QByteArray journalMode(int exam);

// One line as written, with its LF; empty for an entry that cannot be
// written (an id that is empty or holds a blank, TAB, LF or CR, a mode or an
// answer out of range (an exam above maxJournalExam), a blank answer graded
// right, a time before the year 1 or after 9999).
QByteArray journalLine(const JournalEntry& entry);

inline constexpr int maxReportedBadLines = 100;

struct JournalBadLine {
    int file = 0;
    int line = 0;
    QString reason;
};

// One journal file as read.
struct JournalFile {
    QString name; // as it lies on disk
    bool used = false;
    QString problem;       // why it was refused (then nothing of it is used)
    bool tornTail = false; // its last line lacks its LF and is left out
};

struct JournalRead {
    QList<JournalFile> files;       // every spelling present, in byte order
    QList<JournalEntry> entries;    // the good lines of all of them, in time order
    QList<JournalBadLine> badLines; // the first maxReportedBadLines of them
    int badLineCount = 0;           // all of them
};

// The lines of one journal's bytes, as file number file of read: its good
// lines appended to read.entries (in file order), its bad ones to
// read.badLines; a last line without its LF is left out and marked in
// read.files[file].tornTail. The program reads its journals in parts
// (readJournal); this reading of the bytes at once is the oracle the tests
// and fuzz_journal hold the reading in parts to.
void parseJournal(QByteArrayView bytes, int file, JournalRead& read);

// Every journal of the letters in dir (all spellings of its name), read as
// the review file is: by the link rule (userFileTarget, files/UserFile.h), a
// regular file only, opened without blocking, at most maxJournalBytes all
// of them together, in byte order of their names (so the file appends go
// to is read first, and its lines always count). A refused file is named
// with its reason and nothing of it is used. The entries of several files
// are merged in time order.
JournalRead readJournal(const QString& dir, const QString& letters);

// Puts the entries in time order, keeping the order of those of one time
// (a stable sort): the lines in order stay, the few written after a clock
// was set back, or of a second file, are sorted and merged in.
void putInTimeOrder(QList<JournalEntry>& entries);

// The texts of a refusal and a bad line, for the reports.
QString journalProblemText(const JournalFile& file);
QString journalBadLineText(const JournalRead& read, const JournalBadLine& bad);

// Appends one line for the entry to the journal of the letters (creating it
// where none lies there; two appends that both find none both go into the
// one made first), with one write, flushed to the disk before it returns.
// Appends of every process take turns: each holds the journal's own lock
// (flock on the file, waited for a few seconds) from its look at the end of
// the file to its last step, so that a torn last line is cut off, and a
// failed append takes back what it wrote, only to the size found under
// that lock: never what another process appended. A failed append leaves
// the file as it was before (a journal it made goes again); where the
// take-back fails too, left says what of the line stays, and the report
// says so. Returns the name appended to, and for a failure its host error
// number (EINVAL for an entry that cannot be written, EWOULDBLOCK while
// another process holds the lock past the wait) and its report, naming the
// file and the reason.
struct JournalAppend {
    // What of the line stays in the file after a failure.
    enum class Left {
        Nothing,
        PartOfLine, // a torn last line: never read as an answer, cut off by the next append
        WholeLine,  // the whole line, read as an answer, though it may not be on the disk
    };
    int error = 0;
    QString name;
    QString text;
    Left left = Left::Nothing;
    bool ok() const { return error == 0; }
};
JournalAppend appendJournal(const QString& dir, const QString& letters, const JournalEntry& entry);

// The number the next practice exam of the journal is recorded under: one
// above the highest "exam-N" in it, or where that would pass maxJournalExam
// (only lines not of the program's can bring it there), the lowest number
// no line uses.
int nextExamNumber(const QList<JournalEntry>& entries);
inline int nextExamNumber(const JournalRead& read) {
    return nextExamNumber(read.entries);
}

} // namespace vel
