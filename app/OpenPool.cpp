// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a question pool: the five pool commands of the File menu.

#include "app/MainForm.h"
#include "files/Exceptions.h"
#include "files/FileNames.h"
#include "format/Pool.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/PoolIndex.h"
#include "platform/MessageBox.h"

namespace vel {

void TMainForm::Novice1Click() {
    PoolItemClick(Novice1, poolEntries[0].argument);
}

void TMainForm::Technician1Click() {
    PoolItemClick(Technician1, poolEntries[1].argument);
}

void TMainForm::General1Click() {
    PoolItemClick(General1, poolEntries[2].argument);
}

void TMainForm::Advanced1Click() {
    PoolItemClick(Advanced1, poolEntries[3].argument);
}

void TMainForm::Extra1Click() {
    PoolItemClick(Extra1, poolEntries[4].argument);
}

void TMainForm::PoolItemClick(MenuItem* item, const char* argument) {
    // Choosing the pool that is open neither reloads it nor offers to save.
    if (item->checked())
        return;
    if (OpenPool(QLatin1String(argument)))
        item->setItemChecked(true);
}

bool TMainForm::OpenPool(const QString& argument) {
    // A pool has been open before: offer to save its review first. The open
    // goes on whatever the answer.
    if (windowTitle() != QLatin1String("Velmora"))
        AskToSaveReview();

    const PoolArgument pool = splitPoolArgument(argument);
    // An import cut short is finished before anything of the folder is
    // read; where it cannot be, the pool is not opened.
    if (importCutShort(ProgramDir)) {
        FolderReading folder;
        if (!HoldFolder(folder, QStringLiteral("The question pool is not opened.")))
            return false;
    }
    const QString path = matchCase(ProgramDir, QStringLiteral("POOLS/") + pool.fileName);
    StringList lines;
    struct stat found {};
    try {
        lines = loadPoolFile(path, &found);
    } catch (const FileOpenError& error) {
        setWindowTitle(pool.title);
        for (MenuItem* item : {Novice1, Technician1, General1, Advanced1, Extra1})
            item->setItemChecked(false);
        messageBox(QStringLiteral("Sorry--") + error.text() +
                       QStringLiteral("\rIf the question pool files aren't in the POOLS "
                                      "subdirectory") +
                       QStringLiteral("\rof the program directory, the program can't run."),
                   MsgKind::Information, MsgButtons::OK);
        // Give up: the window closes without a save offer.
        Tag = 0;
        close();
        return false;
    }
    // The whole file is read and checked before anything of the open pool
    // changes, so that a broken pool is refused and the review under way
    // goes on.
    const PoolParse parse =
        parsePool(lines, pool.title.isEmpty() ? QChar() : pool.title.front(), PoolParts::Index);
    if (parse.problem) {
        messageBox(poolProblemText(path, *parse.problem), MsgKind::Information, MsgButtons::OK);
        return false;
    }

    setWindowTitle(pool.title);
    for (MenuItem* item : {Novice1, Technician1, General1, Advanced1, Extra1})
        item->setItemChecked(false);
    PoolLines = std::move(lines);
    PoolPath = path;
    PoolFound = found;
    KeptReview.clear();
    scanPool(*this, parse.pool);

    // A fresh review.
    Quiet = false;
    UnAnsLabel->setCaption(QString::number(QuestionCount));
    RightLabel->setCaption(QStringLiteral("0"));
    WrongLabel->setCaption(QStringLiteral("0"));
    FirstUnanswered = 1;
    LastUnanswered = QuestionCount;
    AnswerStatus.fill(stUnanswered);

    SubIdx = 0;
    LineIdx = 0;
    StepForward();
    OfferSavedReview(pool.fileName);
    return true;
}

void TMainForm::ComputeQuestionNo() {
    computeQuestionNo(*this);
}

} // namespace vel
