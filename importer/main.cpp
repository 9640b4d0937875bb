// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-import: writes Velmora pool files and figures from published pools.

#include "files/Console.h"
#include "importer/CommandLine.h"
#include "importer/Import.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char** argv) {
    // Must exist before arguments() and applicationDirPath() are asked below.
    QCoreApplication app(argc, argv);
    using namespace vel::importer;
    const CommandLine command = parseCommandLine(QCoreApplication::arguments().mid(1),
                                                 QCoreApplication::applicationDirPath());
    // Tested before help, so a command line that sets both an error and help ends with ExitUsage
    // and prints no help text.
    if (!command.error.isEmpty()) {
        vel::printLine(stderr, terminalLine(QStringLiteral("velmora-import: ") + command.error));
        vel::printLine(stderr, QStringLiteral("Try 'velmora-import --help' for more information."));
        return ExitUsage;
    }
    if (command.help) {
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return ExitWritten;
    }
    const ImportReport report = runImport(command.options);
    for (const QString& line : outputLines(report))
        vel::printLine(stdout, terminalLine(line));
    // Standard output is buffered when it goes to a pipe or file; flushing here keeps the report's
    // lines ahead of the error lines when both streams share one destination.
    std::fflush(stdout);
    for (const QString& line : errorLines(report))
        vel::printLine(stderr, terminalLine(line));
    return report.exitCode;
}
