#include "platform/ErrorReport.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"

namespace vel {

void showException(const std::exception& error) {
    const auto* own = dynamic_cast<const Error*>(&error);
    const QString text = own != nullptr ? own->text() : QString::fromUtf8(error.what());
    messageBox(text, MsgKind::Error, MsgButtons::OK, 0);
}

void showUnknownException() {
    messageBox(QStringLiteral("An unknown error ended the command."), MsgKind::Error,
               MsgButtons::OK, 0);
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
