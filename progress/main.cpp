// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-progress: where the learner stands in each pool of a program folder.

#include "files/Console.h"
#include "files/FileNames.h"
#include "progress/Progress.h"
#include "progress/ProgressPicture.h"
#include "progress/ProgressText.h"

#include <cstdio>
#include <memory>
#include <QDir>
#include <QGuiApplication>
#include <QStringList>

int main(int argc, char** argv) {
    using namespace vel::progress;
    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments.append(QString::fromLocal8Bit(argv[k]));
    const CommandLine command = parseCommandLine(arguments);
    if (!command.error.isEmpty()) {
        vel::printLine(stderr, QStringLiteral("velmora-progress: ") + command.error);
        vel::printLine(stderr,
                       QStringLiteral("Try 'velmora-progress --help' for more information."));
        return ExitUsage;
    }
    if (command.help) {
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return ExitShown;
    }

    // The pictures need Qt Gui's fonts; the command never shows a window, so
    // they are drawn off screen, with or without a display. A text report
    // needs no more than Qt Core.
    const bool pictures = !command.png.isEmpty() || !command.svg.isEmpty();
    std::unique_ptr<QCoreApplication> app;
    if (pictures) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // The program folder, ending with its separator as the program keeps it.
    QString dir = command.dir.isEmpty() ? vel::extractFilePath(vel::exeName())
                                        : QDir(command.dir).absolutePath();
    if (!dir.endsWith(vel::pathDelim))
        dir += vel::pathDelim;

    ReadOptions options;
    options.day = command.on;
    options.pool = command.pool;
    options.showSample = false;
    options.history = pictures;
    const FolderProgress folder = readFolder(dir, options);
    Report text = report(dir, folder, command.pool);
    if (command.questions && !folder.pools.isEmpty())
        text.out = questionTable(folder);
    for (const QString& line : text.out)
        vel::printLine(stdout, line);
    std::fflush(stdout);
    for (const QString& line : text.err)
        vel::printLine(stderr, line);
    int exitCode = text.exitCode;
    if (folder.pools.isEmpty())
        return exitCode;

    const struct {
        const QString& path;
        QString (*write)(const QString&, const QList<PoolProgress>&);
    } outputs[] = {{command.png, writePng}, {command.svg, writeSvg}};
    for (const auto& output : outputs) {
        if (output.path.isEmpty())
            continue;
        if (const QString error = output.write(output.path, folder.pools); !error.isEmpty()) {
            vel::printLine(
                stderr,
                QStringLiteral("velmora-progress: cannot write %1: %2").arg(output.path, error));
            exitCode = ExitUnreadable;
        }
    }
    return exitCode;
}
