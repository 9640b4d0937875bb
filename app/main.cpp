// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/PicForm.h"
#include "files/FileNames.h"
#include "platform/ErrorReport.h"
#include "platform/HelpViewer.h"
#include "platform/Look.h"

#include <QTimer>

int main(int argc, char** argv) {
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
