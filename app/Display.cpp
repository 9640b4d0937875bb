// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping through the pool and showing a question under its titles.

#include "app/MainForm.h"
#include "format/Ansi.h"
#include "format/Convert.h"
#include "format/FigureName.h"
#include "format/HeaderTitle.h"
#include "format/PoolFile.h"

namespace vel {
namespace {

// Changing a control's enabling costs a walk over its children; most steps
// leave it as it was.
void setEnabledState(QWidget* control, bool enabled) {
    if (control->isEnabled() != enabled)
        control->setEnabled(enabled);
}

} // namespace

void TMainForm::StepForward() {
    if (beginsWith(PoolLines[LineIdx], "SUBELEMENT")) {
        ++SubIdx;
        GroupIdx = 0;
        ShowSubelementHeader();
    }
    if (beginsWith(PoolLines[LineIdx], "GROUP")) {
        ++GroupIdx;
        ShowGroupHeader();
    }
    ShowQuestion();
}

void TMainForm::ShowSubelementHeader() {
    if (Quiet)
        m_quietSubTitleLine = LineIdx;
    else
        SubEleText->setCaption(subelementTitle(PoolLines[LineIdx]));
    LineIdx += 2;
    setEnabledState(PSubBitBtn, SubIdx != 1);
    setEnabledState(NSubBitBtn, SubStartLine[SubIdx + 1] != -1);
}

void TMainForm::ShowGroupHeader() {
    if (Quiet)
        m_quietGroupTitleLine = LineIdx;
    else
        GroupText->setCaption(groupTitle(PoolLines[LineIdx]));
    LineIdx += 1;
    setEnabledState(PGroupBitBtn, !(SubIdx == 1 && GroupIdx == 1));
    // Disabled only in the last group of the last sub-element.
    setEnabledState(NGroupBitBtn, NSubBitBtn->isEnabled() || GroupIdx != GroupCount[SubIdx]);
}

void TMainForm::ShowQuietTitles() {
    if (m_quietSubTitleLine >= 0)
        SubEleText->setCaption(subelementTitle(PoolLines[m_quietSubTitleLine]));
    if (m_quietGroupTitleLine >= 0)
        GroupText->setCaption(groupTitle(PoolLines[m_quietGroupTitleLine]));
    m_quietSubTitleLine = -1;
    m_quietGroupTitleLine = -1;
}

void TMainForm::ShowQuestion() {
    ComputeQuestionNo();
    QByteArray question;
    const char letter = Quiet ? '\0' : titleLetter().toLatin1();
    if (!Quiet) {
        ResetAnswerButtons();
        // Only the Extra pool has no prefix on its question lines.
        question = letter == 'E' ? PoolLines[LineIdx] : PoolLines[LineIdx].mid(3);
        QText->setCaption(fromAnsi(question));
    }
    ++LineIdx;
    if (!Quiet)
        CorrectAnswer = static_cast<int16_t>(strToInt(PoolLines[LineIdx]));
    ++LineIdx;
    if (!Quiet) {
        const int start = findFigureStart(question, letter);
        if (start > 0) {
            FigButton->setVisible(true);
            LoadFigure(fromAnsi(question), start);
        } else {
            FigButton->setVisible(false);
        }
        AText->setCaption(fromAnsi(PoolLines[LineIdx].mid(2)));
    }
    ++LineIdx;
    if (!Quiet)
        BText->setCaption(fromAnsi(PoolLines[LineIdx].mid(2)));
    ++LineIdx;
    if (!Quiet)
        CText->setCaption(fromAnsi(PoolLines[LineIdx].mid(2)));
    ++LineIdx;
    if (!Quiet)
        DText->setCaption(fromAnsi(PoolLines[LineIdx].mid(2)));
    ++LineIdx;
    if (questionStepped)
        questionStepped(QuestionNo, Quiet);
    if (Quiet)
        return;
    if (AnswerStatus[QuestionNo] != stUnanswered)
        SetNavigationButtons();
    // A cursor at 9 stands behind the first question of the pool.
    setEnabledState(PrevBitBtn, LineIdx != 9);
    setEnabledState(NextBitBtn, LineIdx <= PoolLines.count() - 3);
}

} // namespace vel
