// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the review and taking a saved one up again.

#include "app/MainForm.h"
#include "format/FolderTransaction.h"
#include "format/PoolCatalog.h"
#include "format/ReviewFile.h"
#include "platform/MessageBox.h"

namespace vel {

void TMainForm::AskToSaveReview() {
    // Nothing to save before a pool is open, after the program gave up, or
    // while nothing has been answered.
    if (Tag != 1)
        return;
    if (counter(RightLabel) <= 0 && counter(WrongLabel) <= 0)
        return;
    if (messageBox(QStringLiteral("Do you want to save this review?"), MsgKind::Confirmation,
                   MsgButtons::OKCancel) != mrOk)
        return;
    // The letters come from the caption, which still names the pool being
    // left when a switch asks.
    const QString letters = reviewLetters(windowTitle());
    QByteArray statuses(QuestionCount, '\0');
    for (int q = 1; q <= QuestionCount; ++q)
        statuses[q - 1] = static_cast<char>(AnswerStatus[q]);
    // No import writes the folder while the review is saved.
    FolderReading folder;
    if (!ReviewFileTakesTheSave(folder, statuses))
        return;
    if (const int error = saveReviewFile(ProgramDir, letters, statuses))
        messageBox(saveFailureText(error, reviewFileName(ProgramDir, letters)),
                   MsgKind::Information, MsgButtons::OK);
}

void TMainForm::LoadSavedReview() {
    const QString letters = reviewLetters(windowTitle());
    // The review is loaded only while no import writes the folder, and only
    // onto the pool it was saved for: not after an import replaced the pool
    // opened (the review then belongs to the new one).
    FolderReading folder;
    if (!HoldFolder(folder, QStringLiteral("The saved review is not loaded.")))
        return;
    bool replaced = false;
    if (const int error = PoolReplaced(replaced)) {
        messageBox(loadFailureText(error, reviewFileName(ProgramDir, letters)),
                   MsgKind::Information, MsgButtons::OK);
        return;
    }
    if (replaced) {
        messageBox(QStringLiteral("The question pool file\r\r") + PoolPath +
                       QStringLiteral("\r\rwas replaced after it was opened, by an import of "
                                      "another\redition: the saved review belongs to the new one "
                                      "and is not loaded."),
                   MsgKind::Information, MsgButtons::OK);
        return;
    }
    QByteArray statuses;
    // All or nothing: the fresh review stands unless the whole file was read.
    if (const int error = loadReviewFile(ProgramDir, letters, QuestionCount, statuses)) {
        messageBox(loadFailureText(error, reviewFileName(ProgramDir, letters)),
                   MsgKind::Information, MsgButtons::OK);
        return;
    }
    for (int q = 1; q <= QuestionCount; ++q)
        AnswerStatus[q] = static_cast<uint8_t>(statuses[q - 1]);
    const ReviewCounts counts = countReview(statuses);
    RightLabel->setCaption(QString::number(counts.right));
    WrongLabel->setCaption(QString::number(counts.wrong));
    UnAnsLabel->setCaption(QString::number(counts.toGo));
    FirstUnanswered = counts.first;
    LastUnanswered = counts.last;
}

void TMainForm::OfferSavedReview(const QString& poolFileName) {
    if (!reviewFileExists(ProgramDir, reviewLetters(poolFileName)))
        return;
    if (messageBox(savedReviewOfferText(), MsgKind::Custom, MsgButtons::YesNo) != mrYes)
        return;
    LoadSavedReview();
    // Question 1 is on screen: the jump lands on the first unanswered one.
    if (FirstUnanswered > 1)
        JumpToNextUnanswered();
}

void TMainForm::FormCloseQuery(bool& canClose) {
    Q_UNUSED(canClose); // the window closes whatever the answer
    AskToSaveReview();
}

void TMainForm::Save1Click() {
    AskToSaveReview();
}

} // namespace vel
