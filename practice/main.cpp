// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-practice: the drill and the practice exam of one pool of a
// program folder.

#include "app/PicForm.h"
#include "files/FileNames.h"
#include "format/FolderTransaction.h"
#include "platform/ErrorReport.h"
#include "platform/Look.h"
#include "platform/MessageBox.h"
#include "practice/PracticeForm.h"
#include "session/CommandLine.h"
#include "session/JournalStudy.h"
#include "session/PoolChoice.h"

#include <cstdio>
#include <QDir>

namespace {

// Turns the command line into one practice window for one pool and runs it until the event loop
// ends. Usage errors and the help text are answered before the application object exists; every
// later refusal also needs a message box, so it comes after it. From there the folder leads to a
// pool, the pool to a deck, and the deck to the study and form that share it. The exit code tells
// the outcomes apart.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char** argv) {
    using namespace vel::practice;
    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments.append(QString::fromLocal8Bit(argv[k]));
    const CommandLine command = parseCommandLine(arguments);
    if (!command.error.isEmpty()) {
        print(stderr, QStringLiteral("velmora-practice: ") + command.error);
        print(stderr, QStringLiteral("Try 'velmora-practice --help' for more information."));
        return ExitUsage;
    }
    if (command.help) {
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return ExitDone;
    }

    vel::Application app(argc, argv);
    QString dir = command.dir.isEmpty() ? vel::extractFilePath(vel::exeName())
                                        : QDir(command.dir).absolutePath();
    if (!dir.endsWith(vel::pathDelim))
        dir += vel::pathDelim;

    // Every refusal is said on the standard error and in a box, as the
    // program says it, and ends the run.
    auto refuse = [](const QString& text) {
        print(stderr, QStringLiteral("velmora-practice: ") +
                          QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        vel::messageBox(text, vel::MsgKind::Information, vel::MsgButtons::OK);
        return ExitRefused;
    };
    PracticeFolder folder = readPracticeFolder(dir, command.pool);
    // What was done of an import cut short is told as the program tells
    // it; one that could not be finished, or that holds the folder past
    // the wait, ends the run before anything of the folder is read.
    if (!folder.readable)
        return refuse(QStringLiteral("Sorry--") + vel::toldSentences(folder.told, u'\r'));
    if (!folder.told.isEmpty()) {
        print(stderr, QStringLiteral("velmora-practice: ") + vel::toldSentences(folder.told, u' '));
        vel::messageBox(vel::toldSentences(folder.told, u'\r'), vel::MsgKind::Information,
                        vel::MsgButtons::OK);
    }
    const std::optional<int> entry = folder.entry;
    if (!entry)
        return refuse(missingPoolText(dir, command.pool));
    OpenedPool& opened = folder.opened;
    if (!opened.ok())
        return refuse(opened.refusal);

    // A --group or --subelement the pool does not have is a wrong command line.
    std::optional<DrillScope> scope;
    if (!command.scope.isEmpty()) {
        scope = findScope(opened.pool, command.scope);
        if (!scope) {
            print(stderr, QStringLiteral("velmora-practice: ") +
                              unknownScopeText(opened.pool, command.scope));
            return ExitUsage;
        }
    }

    JournalStudy& study = *opened.study;
    PracticeForm form(opened.pool, study, dir);
    vel::TPicForm picForm;
    form.setPicForm(&picForm);
    form.setDrillCount(command.count);
    form.setSeed(command.seed);
    // The start page offers every pool of the folder; one chosen there is
    // read whole as this one was.
    form.setPoolChoice(folder.present, *entry, [dir](int k) { return openPool(dir, k); });
    if (scope)
        form.setScope(*scope);
    form.setNotes(std::move(opened.notes));
    // --drill and --exam open on the session's first question, without the
    // start page.
    if (command.start == Start::Drill)
        vel::runCommand([&] { form.startDrill(); });
    else if (command.start == Start::Exam)
        vel::runCommand([&] { form.startExam(); });
    form.show();
    if (!command.placed)
        vel::centreOnScreen(&form);
    // The keyboard is the window's from the start, with no window manager to
    // give it too.
    form.activateWindow();
    return app.exec();
}
