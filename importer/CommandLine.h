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

// Parses the arguments after the program's name.
CommandLine parseCommandLine(const QStringList& arguments);

QString helpText();

} // namespace vel::importer
