// SPDX-License-Identifier: GPL-3.0-or-later
// The figure of a question: loaded as soon as the question is shown, and
// the swap from the main window to the figure window.

#include "app/FigureFile.h"
#include "app/MainForm.h"
#include "app/PicForm.h"
#include "platform/MessageBox.h"

namespace vel {

void TMainForm::LoadFigure(const QString& text, int start) {
    const FigureLoad load = loadFigureFile(ProgramDir, text, start);
    if (!load.loaded()) {
        // The figure window keeps the picture it had.
        messageBox(load.message, MsgKind::Information, MsgButtons::OK);
        return;
    }
    if (PicForm)
        PicForm->setPicture(load.image);
}

void TMainForm::FigButtonClick() {
    if (!PicForm)
        return;
    // The figure window comes up first, then this one goes away.
    bringToFront(PicForm);
    hide();
}

} // namespace vel
