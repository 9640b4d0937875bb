// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-practice: the drill and the practice exam of one pool of a
// program folder.

#include "app/PicForm.h"
#include "files/FileNames.h"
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
    const std::optional<int> entry = choosePool(dir, command.pool);
    if (!entry)
        return refuse(missingPoolText(dir, command.pool));
    const vel::StudyPoolLoad load = vel::loadStudyPool(dir, *entry);
    if (!load.ok())
        return refuse(refusalText(load));

    // A --group or --subelement the pool does not have is a wrong command line.
    std::optional<DrillScope> scope;
    if (!command.scope.isEmpty()) {
        scope = findScope(load.pool, command.scope);
        if (!scope) {
            print(stderr, QStringLiteral("velmora-practice: ") +
                              unknownScopeText(load.pool, command.scope));
            return ExitUsage;
        }
    }

    JournalStudy study(dir, load.pool);
    PracticeForm form(load.pool, study, dir);
    vel::TPicForm picForm;
    form.setPicForm(&picForm);
    form.setDrillCount(command.count);
    form.setSeed(command.seed);
    // The start page offers every pool of the folder.
    form.setPoolChoice(presentPools(dir), *entry, [dir](int k) { return openPool(dir, k); });
    if (scope)
        form.setScope(*scope);
    form.setNotes(PoolNotes::read(dir, load.pool));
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
