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

// A line of the importer's output as the terminal is to show it: every
// control character (C0, DEL and C1) and every character that reorders the
// text around it (the bidirectional embeddings, overrides and isolates) is
// written out as \xNN or \uNNNN, so that no text of a document, or of a
// reader gone wrong, can move the cursor, retitle the window, or make a
// line read otherwise than it is. Every line the program prints goes
// through it.
QString terminalLine(const QString& line);

} // namespace vel::importer
