// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of velmora-progress: its command line, its help, and the report
// it prints, as lines that tests compare.

#include "progress/Progress.h"

#include <QString>
#include <QStringList>

namespace vel::progress {

enum ExitCode : int {
    ExitShown = 0,      // every pool present was read and reported
    ExitRefused = 1,    // no pool was found, or the program would refuse a pool
    ExitUsage = 2,      // the command line is wrong
    ExitUnreadable = 3, // the folder or a pool cannot be read, or a picture not written
};

struct CommandLine {
    QString dir; // empty: the folder of the command itself
    QString png;
    QString svg;
    QDate on;               // --on YYYY-MM-DD; null: today in UTC
    QChar pool;             // --pool LETTER; null: every pool but the shipped sample
    bool questions = false; // --questions: the table of questions instead of the report
    bool help = false;
    QString error; // a usage error
};
CommandLine parseCommandLine(const QStringList& arguments);
QString helpText();

// Where a bar of width cells divides: cells [0, rightEnd) are right answers,
// [rightEnd, wrongEnd) wrong ones, the rest unanswered. Each share gets its
// whole cells and the cells left over go to the largest remainders, so the
// three always fill the width exactly, a share of zero takes no cell and a
// larger share never fewer cells than a smaller one.
struct BarCuts {
    int rightEnd = 0;
    int wrongEnd = 0;
};
BarCuts barCuts(const Tally& t, int width);

constexpr int textBarWidth = 20;
// "[#####xxx............]": # right, x wrong, . unanswered.
QString textBar(const Tally& t);
// The same of the memory: # known, x shaky, . unseen.
BarCuts barCuts(const HoldCounts& h, int width);
QString textBar(const HoldCounts& h);

// The two exam lines, "Expected score: 22.4 of 35" and "Chance of passing: 12.3%".
QString expectedScoreLine(const ExamOdds& odds);
QString chanceLine(const ExamOdds& odds);

// "On 2026-12-24 (UTC):", the day the exam figures are for.
QString dayLine(QDate day);

// The table of --questions: a header line, then one line per question of
// every pool shown, in pool order; fields separated by TABs.
QStringList questionTable(const FolderProgress& folder);

// What the run prints: the report on standard output, the problems on
// standard error, and the exit code they give.
struct Report {
    QStringList out;
    QStringList err;
    int exitCode = ExitShown;
};
// pool: the letter asked for with --pool (null for none).
Report report(const QString& dir, const FolderProgress& folder, QChar pool = QChar());

} // namespace vel::progress
