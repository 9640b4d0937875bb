// SPDX-License-Identifier: GPL-3.0-or-later
// The reference of the main window's start-up: a bare Qt 6 main window with
// one label, shown, and the event loop run.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Velmora")));
    window.resize(631, 434);
    window.show();
    return app.exec();
}
