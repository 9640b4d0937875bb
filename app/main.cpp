// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/PicForm.h"
#include "files/FileNames.h"
#include "platform/ErrorReport.h"
#include "platform/HelpViewer.h"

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
    // activates the window, this call stands in for it; the activation
    // handler runs its work only once.
    QTimer::singleShot(0, &mainForm,
                       [&mainForm] { vel::runCommand([&] { mainForm.FormActivate(); }); });
    return app.exec();
}
