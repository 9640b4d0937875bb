// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/PicForm.h"
#include "files/FileNames.h"
#include "platform/ErrorReport.h"
#include "platform/HelpViewer.h"
#include "platform/Look.h"

#include <cstdio>
#include <cstring>
#include <QTimer>

namespace {

// What velmora --help prints, like the programs beside it, before any
// window or display is asked for. The window itself takes no arguments.
constexpr char usage[] =
    "Usage: velmora [--help]\n"
    "The Velmora window: practise the questions of the US amateur-radio licence\n"
    "exams one by one, with their figures, and save your review. It opens the\n"
    "lowest licence class whose pool lies in the POOLS folder beside the program\n"
    "(TECH.TST, GENERAL.TST, EXTRA.TST, ...); the File menu opens another, the\n"
    "Help menu its help (VELMORA.HLP). It reads no other argument.\n"
    "\n"
    "Beside it: velmora-practice (drills and practice exams of a pool, a\n"
    "sub-element or a group, written to the practice journal), velmora-progress\n"
    "(where you stand, and your chance of passing) and velmora-import (pools from\n"
    "the publisher's documents); each takes --help.\n"
    "\n"
    "  -h, --help   show this help and exit\n";

bool asksForHelp(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (asksForHelp(argc, argv)) {
        std::fputs(usage, stdout);
        return 0;
    }
    vel::Application app(argc, argv);
    vel::setHelpFile(QStringLiteral("VELMORA.HLP"));

    // The main window is created first and is the application's main window:
    // closing it ends the program. The figure window stays hidden until a
    // figure is shown.
    vel::TMainForm mainForm(vel::exeName());
    vel::TPicForm picForm;
    mainForm.setPicForm(&picForm);
    picForm.setMainWindow(&mainForm);

    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&mainForm, &vel::TMainForm::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainForm.show();
    // The first activation starts the discovery. Where no window manager
    // activates the window, its first exposure stands in for it, so that
    // the window is painted before the About box comes up over it; should
    // it never be exposed, a second at most. The activation handler runs
    // its work only once.
    const auto activate = [&mainForm] {
        vel::runCommand([&mainForm] { mainForm.FormActivate(); });
    };
    vel::onFirstExposure(mainForm, activate);
    QTimer::singleShot(1000, &mainForm, activate);
    return app.exec();
}
