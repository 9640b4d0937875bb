// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ErrorReport.h"

#include "files/Exceptions.h"
#include "platform/MessageBox.h"

namespace vel {

namespace {

int g_reportsShown = 0;

// Shows one error report. An error that escapes while a report is already
// up (a repaint behind the box that fails again, say) is written to the
// standard error stream instead of opening a box on top of the box, so that
// a failing handler cannot pile up boxes without end.
void report(const QString& text) {
    if (g_reportsShown > 0) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    ++g_reportsShown;
    struct Done {
        ~Done() { --g_reportsShown; }
    } done;
    messageBox(text, MsgKind::Error, MsgButtons::OK, 0);
}

} // namespace

void showException(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    report(own != nullptr ? own->text() : QString::fromUtf8(error.what()));
}

void showUnknownException() {
    report(QStringLiteral("An unknown error ended the command."));
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showUnknownException();
    }
    return false;
}

} // namespace vel
