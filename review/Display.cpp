// Stepping through the pool and showing a question under its titles.

#include "app/MainForm.h"
#include "figures/FigureName.h"
#include "platform/Ansi.h"
#include "platform/Convert.h"
#include "pool/PoolFile.h"

namespace vel {
namespace {

// A header's title: the line after its keyword and designator, with two
// blanks inserted after its first colon, or in front where it has none.
QString headerTitle(const QByteArray& line, int dropped) {
    QByteArray title = line.mid(dropped);
    const qsizetype colon = title.indexOf(':');
    title.insert(colon < 0 ? 0 : colon + 1, "  ");
    return fromAnsi(title);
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
    SubEleText->setCaption(headerTitle(PoolLines[LineIdx], 12));
    LineIdx += 2;
    PSubBitBtn->setEnabled(SubIdx != 1);
    NSubBitBtn->setEnabled(SubStartLine[SubIdx + 1] != -1);
}

void TMainForm::ShowGroupHeader() {
    GroupText->setCaption(headerTitle(PoolLines[LineIdx], 8));
    LineIdx += 1;
    PGroupBitBtn->setEnabled(!(SubIdx == 1 && GroupIdx == 1));
    // Disabled only in the last group of the last sub-element.
    NGroupBitBtn->setEnabled(NSubBitBtn->isEnabled() || GroupIdx != GroupCount[SubIdx]);
}

void TMainForm::ShowQuestion() {
    ComputeQuestionNo();
    // Only the Extra pool has no prefix on its question lines.
    const bool wholeLine = titleLetter() == QLatin1Char('E');
    QByteArray question;
    if (!Quiet) {
        ResetAnswerButtons();
        question = wholeLine ? PoolLines[LineIdx] : PoolLines[LineIdx].mid(3);
        QText->setCaption(fromAnsi(question));
    }
    ++LineIdx;
    if (!Quiet)
        CorrectAnswer = static_cast<int16_t>(strToInt(PoolLines[LineIdx]));
    ++LineIdx;
    if (!Quiet) {
        const int start = findFigureStart(question, titleLetter().toLatin1());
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
    PrevBitBtn->setEnabled(LineIdx != 9);
    NextBitBtn->setEnabled(LineIdx <= PoolLines.count() - 3);
}

} // namespace vel
