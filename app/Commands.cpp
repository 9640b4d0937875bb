// The help commands and the About box.

#include "app/MainForm.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBox.h"

namespace vel {
namespace {

const char searchMacro[] = "Search()";

} // namespace

void TMainForm::Contents1Click() {
    winHelp(this, helpFile(), HELP_CONTENTS, 0);
}

void TMainForm::HowtoUseHelp1Click() {
    winHelp(this, helpFile(), HELP_HELPONHELP, 0);
}

void TMainForm::SearchforHelpOn1Click() {
    winHelp(this, helpFile(), HELP_CONTENTS, 0);
    winHelp(this, helpFile(), HELP_COMMAND, reinterpret_cast<quintptr>(searchMacro));
}

QString aboutText() {
    const QStringList lines = {
        QStringLiteral("Velmora 1.0 for Windows"),
        QStringLiteral("by the Velmora project, an open-source team (no call sign)"),
        QStringLiteral("2026"),
        QString(),
        QStringLiteral("If Velmora helps you to your licence, please support"),
        QStringLiteral("the project through the address below."),
        QString(),
        QStringLiteral("The Velmora project has no postal address:"),
        QStringLiteral("it lives in its public source repository."),
        QString(),
        QStringLiteral("E-mail: none; please write through the project's issue tracker."),
        QString(),
    };
    return lines.join(QLatin1Char('\r'));
}

void TMainForm::About1Click() {
    messageBox(aboutText(), MsgKind::Custom, MsgButtons::OK);
}

} // namespace vel
