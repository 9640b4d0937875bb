// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general error report of the event loop: an error that no handler
// catches ends the command under way and is shown in a message box with the
// error's own text; the program then goes on.

#include <exception>
#include <QApplication>
#include <utility>

namespace vel {

void showException(const std::exception& error);
void showUnknownException();

// Runs one user command to completion; an error escaping it is reported.
template <typename F> void runCommand(F&& command) {
    try {
        std::forward<F>(command)();
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showUnknownException();
    }
}

// The program's application object: an error that escapes an event handler
// is reported instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vel
