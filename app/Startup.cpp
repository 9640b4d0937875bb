// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, pool discovery and the end of the program.

#include "app/MainForm.h"
#include "files/FileNames.h"
#include "format/PoolCatalog.h"
#include "platform/MessageBox.h"

namespace vel {

void TMainForm::FormCreate() {
    PoolLines.clear();
}

void TMainForm::FormDestroy() {
    PoolLines.clear();
}

void TMainForm::FormActivate() {
    // The window becomes active again after every message box and every
    // switch to another program; the discovery runs once per program run.
    if (Tag != 0)
        return;
    Tag = 1;
    About1->click();
    ProgramDir = extractFilePath(m_exePath);

    // Tested from the highest class down, so that the last find, the lowest
    // class present, is the one opened.
    MenuItem* const items[] = {Novice1, Technician1, General1, Advanced1, Extra1};
    MenuItem* chosen = nullptr;
    for (int k = static_cast<int>(poolEntries.size()) - 1; k >= 0; --k) {
        if (fileExists(ProgramDir, QLatin1String(poolEntries[k].discovered))) {
            items[k]->setEnabled(true);
            chosen = items[k];
        }
    }
    if (chosen) {
        chosen->click();
        return;
    }
    messageBox(QStringLiteral("Sorry--can't find any question pool files.\r"
                              "If these files (NOVICE.TST, TECH.TST, etc.)\r"
                              "aren't in the POOLS subdirectory of the program,\r"
                              "directory (i.e. ") +
                   ProgramDir + QStringLiteral("POOLS),") +
                   QStringLiteral("\rthe program can't run."),
               MsgKind::Information, MsgButtons::OK);
    Tag = 0;
    close();
}

void TMainForm::Exit1Click() {
    close();
}

} // namespace vel
