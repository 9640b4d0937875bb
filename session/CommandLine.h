// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of velmora-practice:
//   velmora-practice [--pool LETTER] [--drill | --exam] [--group ID | --subelement ID]
//                    [--count N] [--seed N] [DIR]

#include <optional>
#include <QChar>
#include <QString>
#include <QStringList>

namespace vel::practice {

enum class Start { Page, Drill, Exam };

// The drill's number of questions by default, and the most it takes.
constexpr int defaultDrillCount = 20;
constexpr int maxDrillCount = 700;

struct CommandLine {
    QString dir; // empty: the folder of the command itself
    QChar pool;  // null: the lowest pool present (or the one a scope's id names)
    Start start = Start::Page;
    // --group T5C or --subelement T5: a drill of that part of the pool,
    // started at once; its id as given, found in the pool once it is read.
    QString scope;
    int count = defaultDrillCount;
    std::optional<quint64> seed;
    bool help = false;
    // Qt's -geometry or -qwindowgeometry places the window: it is not
    // centred then.
    bool placed = false;
    QString error; // a usage error, said as it stands
};
CommandLine parseCommandLine(const QStringList& arguments);
QString helpText();

enum ExitCode : int { ExitDone = 0, ExitRefused = 1, ExitUsage = 2 };

} // namespace vel::practice
