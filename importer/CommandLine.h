// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of velmora-import.

#include "importer/Import.h"

#include <QString>
#include <QStringList>

namespace vel::importer {

struct CommandLine {
    ImportOptions options;
    bool help = false;
    QString error; // a usage error; the run then ends with ExitUsage
};

// Parses the arguments after the program's name. Without -o the pools go
// into programFolder, the folder the importer lies in: the program folder
// it was installed into, which velmora-progress reads by default too.
CommandLine parseCommandLine(const QStringList& arguments, const QString& programFolder);

QString helpText();

} // namespace vel::importer
