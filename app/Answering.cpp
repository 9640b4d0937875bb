// SPDX-License-Identifier: GPL-3.0-or-later
// Answering: the answer buttons' three roles, grading and the counters.

#include "app/MainForm.h"
#include "platform/Sound.h"

namespace vel {
namespace {

const char* const answerCaptions[] = {"&A", "&B", "&C", "&D"};
const char* const answerNames[] = {"Answer A", "Answer B", "Answer C", "Answer D"};
const char* const jumpNames[] = {
    "Jump to the next unanswered question", "Jump to the last unanswered question",
    "Jump to the previous unanswered question", "Jump to the first unanswered question"};

} // namespace

void TMainForm::ABitBtnClick() {
    AnswerButtonClick(1);
}

void TMainForm::BBitBtnClick() {
    AnswerButtonClick(2);
}

void TMainForm::CBitBtnClick() {
    AnswerButtonClick(3);
}

void TMainForm::DBitBtnClick() {
    AnswerButtonClick(4);
}

// What a click on answer button n does in its role: grade answer n, show the
// next question, or jump (A to the next, B to the last, C to the previous and
// D to the first unanswered question).
void TMainForm::AnswerButtonClick(int16_t n) {
    switch (answerButton(n)->tag()) {
    case bmAnswer:
        AnswerQuestion(n);
        break;
    case bmNextQuestion:
        StepForward();
        break;
    case bmJump:
        if (n == 1)
            JumpToNextUnanswered();
        else if (n == 2)
            JumpToLastUnanswered();
        else if (n == 3)
            JumpToPrevUnanswered();
        else if (n == 4)
            JumpToFirstUnanswered();
        break;
    default:
        break;
    }
}

void TMainForm::AnswerQuestion(int16_t n) {
    const QColor marked = answerLabel(n)->fontColor();
    // Both searches look only at other questions, so the shown one's status
    // may still be unanswered here.
    if (QuestionNo == FirstUnanswered)
        FirstUnanswered = FindNextUnanswered();
    if (QuestionNo == LastUnanswered)
        LastUnanswered = FindPrevUnanswered();
    // An answer already marked in this display does nothing more.
    if (marked != colors::black)
        return;
    if (n != CorrectAnswer) {
        ColorAnswer(n, colors::gray);
        messageBeep(MB_ICONEXCLAMATION);
        if (AnswerStatus[QuestionNo] == stUnanswered) {
            AnswerStatus[QuestionNo] = static_cast<uint8_t>(n);
            addToCounter(WrongLabel, +1);
            addToCounter(UnAnsLabel, -1);
        }
        return;
    }
    if (AnswerStatus[QuestionNo] == stUnanswered) {
        AnswerStatus[QuestionNo] = stRight;
        addToCounter(RightLabel, +1);
        addToCounter(UnAnsLabel, -1);
    }
    ColorAnswer(n, colors::red);
    messageBeep(MB_OK);
    if (NextBitBtn->isEnabled()) {
        BitBtn* button = answerButton(n);
        button->copyGlyphFrom(*NextBitBtn);
        button->setText(QString());
        button->setHint(QStringLiteral("Next question"));
        button->setTag(bmNextQuestion);
    }
}

void TMainForm::ColorAnswer(int16_t n, const QColor& color) {
    if (Label* label = answerLabel(n))
        label->setFontColor(color);
}

void TMainForm::ResetAnswerButtons() {
    for (int n = 1; n <= 4; ++n)
        answerLabel(n)->setFontColor(colors::black);
    // An answered question keeps the buttons as they are; SetNavigationButtons
    // settles them at the end of the same display.
    if (AnswerStatus[QuestionNo] != stUnanswered)
        return;
    for (int n = 1; n <= 4; ++n) {
        BitBtn* button = answerButton(n);
        button->clearGlyph();
        button->setText(QLatin1String(answerCaptions[n - 1]));
        button->setHint(QLatin1String(answerNames[n - 1]));
        button->setEnabled(true);
        button->setTag(bmAnswer);
    }
}

void TMainForm::SetNavigationButtons() {
    ColorAnswer(CorrectAnswer, colors::red);
    if (ABitBtn->tag() < bmJump) {
        BitBtn* const holders[] = {FFBitBtn, LastBitBtn, RewBitBtn, FirstBitBtn};
        for (int n = 1; n <= 4; ++n) {
            BitBtn* button = answerButton(n);
            button->copyGlyphFrom(*holders[n - 1]);
            button->setText(QString());
            button->setHint(QLatin1String(jumpNames[n - 1]));
            button->setTag(bmJump);
        }
    }
    // A jump button is enabled only while its target exists.
    const bool after = QuestionNo < LastUnanswered;
    const bool before = FirstUnanswered != 0 && FirstUnanswered < QuestionNo;
    ABitBtn->setEnabled(after);
    BBitBtn->setEnabled(after);
    CBitBtn->setEnabled(before);
    DBitBtn->setEnabled(before);
}

} // namespace vel
