// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-progress: where the learner stands in each pool of a program folder.

#include "files/Console.h"
#include "files/FileNames.h"
#include "files/ProgramModule.h"
#include "progress/PictureWork.h"
#include "progress/Progress.h"
#include "progress/ProgressText.h"

#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

// The pictures' module beside this program, or nothing and why.
const vel::progress::PictureWork* loadPictureWork(QString& error) {
    const char* why = nullptr;
    using Entry = const vel::progress::PictureWork* (*)();
    // Nothing checks the cast: the function of this name in the module must have exactly the
    // signature of Entry, or the call below is undefined.
    const auto entry = reinterpret_cast<Entry>(
        vel::programModuleEntry(vel::progress::pictureModuleName, "velmoraProgressPictures", why));
    if (!entry) {
        error = QString::fromLocal8Bit(why);
        return nullptr;
    }
    return entry();
}

} // namespace

int main(int argc, char** argv) {
    using namespace vel::progress;
    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments.append(QString::fromLocal8Bit(argv[k]));
    // An error is looked at before help, so "--help" together with a wrong option ends with
    // ExitUsage and not with the help text.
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

    // The pictures need Qt Gui's fonts, loaded with their module; a text
    // report needs no more than Qt Core.
    const bool pictures = !command.png.isEmpty() || !command.svg.isEmpty();
    // Owns the one application object, whichever branch makes it, until main returns.
    std::unique_ptr<QCoreApplication> app;
    const PictureWork* work = nullptr;
    if (pictures) {
        QString error;
        // The module has to be loaded first, because it makes the application object that drawing
        // needs. A failure ends the run before any report is printed.
        work = loadPictureWork(error);
        if (!work) {
            vel::printLine(
                stderr, QStringLiteral("velmora-progress: the pictures cannot be drawn: ") + error);
            return ExitUnreadable;
        }
        app.reset(work->application(argc, argv));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // The program folder, ending with its separator as the program keeps it.
    QString dir = command.dir.isEmpty() ? vel::extractFilePath(vel::exeName())
                                        : QDir(command.dir).absolutePath();
    // Paths are made by plain appending, as in "%1POOLS/" of the report, so the separator must be
    // there.
    if (!dir.endsWith(vel::pathDelim))
        dir += vel::pathDelim;

    ReadOptions options;
    options.day = command.on;
    options.pool = command.pool;
    options.showSample = false;
    options.history = pictures;
    const FolderProgress folder = readFolder(dir, options);
    Report text = report(dir, folder, command.pool);
    // The table replaces only the report's standard output; the problems and the exit code stay.
    // With no pool the report's own note is kept, as the table would be a bare heading.
    if (command.questions && !folder.pools.isEmpty())
        text.out = questionTable(folder);
    for (const QString& line : text.out)
        vel::printLine(stdout, line);
    // Pushes the report out before the problems are written, so the two keep their order when both
    // streams go to one place.
    std::fflush(stdout);
    for (const QString& line : text.err)
        vel::printLine(stderr, line);
    int exitCode = text.exitCode;
    if (folder.pools.isEmpty())
        return exitCode;

    // The paths are references into command, which lives until main returns. Whenever a path is
    // set, work is set as well.
    const struct {
        const QString& path;
        QString (*write)(const QString&, const QList<PoolProgress>&);
    } outputs[] = {{command.png, work ? work->writePng : nullptr},
                   {command.svg, work ? work->writeSvg : nullptr}};
    for (const auto& output : outputs) {
        if (output.path.isEmpty() || !output.write)
            continue;
        // A failed picture does not keep the other from being written, but it raises the exit code
        // above whatever the report gave.
        if (const QString error = output.write(output.path, folder.pools); !error.isEmpty()) {
            vel::printLine(
                stderr,
                QStringLiteral("velmora-progress: cannot write %1: %2").arg(output.path, error));
            exitCode = ExitUnreadable;
        }
    }
    return exitCode;
}
