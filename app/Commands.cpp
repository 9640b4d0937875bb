// SPDX-License-Identifier: GPL-3.0-or-later
// The help commands and the About box.

#include "app/MainForm.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBox.h"

namespace vel {
namespace {

// Serves the Help menu: the help items become winHelp requests told apart by their command code,
// and About shows a fixed text in a message box. The search item passes this array's address as an
// integer; static storage keeps the address valid after the handler returns.
const char searchMacro[] = "Search()";

} // namespace

void TMainForm::Contents1Click() {
    winHelp(this, helpFile(), HELP_CONTENTS, 0);
}

void TMainForm::HowtoUseHelp1Click() {
    winHelp(this, helpFile(), HELP_HELPONHELP, 0);
}

void TMainForm::SearchforHelpOn1Click() {
    // The contents are asked for first, so that the macro follows a request that has already named
    // the help file.
    winHelp(this, helpFile(), HELP_CONTENTS, 0);
    winHelp(this, helpFile(), HELP_COMMAND, reinterpret_cast<quintptr>(searchMacro));
}

QString aboutText() {
    const QStringList lines = {
        QStringLiteral("Velmora 1.0 for Windows"),
        QStringLiteral("by the Velmora project and its contributors"),
        QStringLiteral("2026"),
        QString(),
        QStringLiteral("Velmora is a program for practising the written"),
        QStringLiteral("amateur-radio licence examinations, question by question."),
        QString(),
        QStringLiteral("It is free software under the GNU General Public License,"),
        QStringLiteral("version 3 or later, and comes with no warranty (see LICENSE)."),
        QString(),
        QStringLiteral("Report problems in the project's issue tracker."),
        QString(),
    };
    // Twelve entries take eleven separators, so the empty last entry makes the text end with a
    // carriage return.
    return lines.join(QLatin1Char('\r'));
}

void TMainForm::About1Click() {
    messageBox(aboutText(), MsgKind::Custom, MsgButtons::OK);
}

} // namespace vel
