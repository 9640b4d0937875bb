// SPDX-License-Identifier: GPL-3.0-or-later
// Moving through the pool: back one question, by group and sub-element, and
// the jumps to unanswered questions. Every move ends in StepForward at a line
// it has worked out; moves backwards lower SubIdx or GroupIdx by two and put
// the cursor on a header, which the forward step counts back up.

#include "app/MainForm.h"

#include <algorithm>

namespace vel {
namespace {

// Quiet is on only for the quiet steps of a jump, also when one of them
// fails; the titles they crossed are shown as they end.
class QuietSteps {
public:
    explicit QuietSteps(TMainForm& form) : m_form(form) { m_form.Quiet = true; }
    ~QuietSteps() {
        m_form.Quiet = false;
        try {
            m_form.ShowQuietTitles();
        } catch (...) {
            // The lines noted were read once already; nothing to report.
        }
    }
    QuietSteps(const QuietSteps&) = delete;
    QuietSteps& operator=(const QuietSteps&) = delete;

private:
    TMainForm& m_form;
};

// A jump to question target: quiet steps over every question in between, the
// number fixed before the first, then one visible step onto the target.
void jump(TMainForm& form, int16_t target, void (TMainForm::*step)(), int direction) {
    const int between = std::max(0, direction * (target - form.QuestionNo) - 1);
    {
        QuietSteps quiet(form);
        for (int k = 0; k < between; ++k)
            (form.*step)();
    }
    (form.*step)();
}

} // namespace

void TMainForm::NextBitBtnClick() {
    StepForward();
}

void TMainForm::PrevBitBtnClick() {
    StepBack();
}

void TMainForm::NGroupBitBtnClick() {
    NextGroup();
}

void TMainForm::PGroupBitBtnClick() {
    PrevGroup();
}

void TMainForm::NSubBitBtnClick() {
    NextSubelement();
}

void TMainForm::PSubBitBtnClick() {
    PrevSubelement();
}

void TMainForm::NextSubelement() {
    LineIdx = SubStartLine[SubIdx + 1];
    StepForward();
}

void TMainForm::PrevSubelement() {
    SubIdx -= 2;
    LineIdx = SubStartLine[SubIdx + 1];
    StepForward();
}

void TMainForm::NextGroup() {
    const int16_t next = GroupStartLine[SubIdx][GroupIdx + 1];
    if (next == -1) {
        NextSubelement();
        return;
    }
    LineIdx = next;
    StepForward();
}

void TMainForm::PrevGroup() {
    GroupIdx -= 2;
    if (GroupIdx == -1) {
        // From group 1: into the previous sub-element, then its last group.
        PrevSubelement();
        GroupIdx = static_cast<int16_t>(GroupCount[SubIdx] - 1);
    }
    LineIdx = GroupStartLine[SubIdx][GroupIdx + 1];
    StepForward();
}

void TMainForm::StepBack() {
    const int16_t start = static_cast<int16_t>(LineIdx - 6);
    int16_t target;
    if (start - 1 == GroupStartLine[SubIdx][GroupIdx]) {
        // The first question of its group: a group header lies before it,
        // and in group 1 the two lines of the sub-element header too.
        target = static_cast<int16_t>(GroupIdx == 1 ? start - 3 - 6 : start - 1 - 6);
        PrevGroup();
    } else {
        target = static_cast<int16_t>(start - 6);
    }
    LineIdx = target;
    StepForward();
}

void TMainForm::JumpToNextUnanswered() {
    jump(*this, FindNextUnanswered(), &TMainForm::StepForward, +1);
}

void TMainForm::JumpToLastUnanswered() {
    jump(*this, LastUnanswered, &TMainForm::StepForward, +1);
}

void TMainForm::JumpToPrevUnanswered() {
    jump(*this, FindPrevUnanswered(), &TMainForm::StepBack, -1);
}

void TMainForm::JumpToFirstUnanswered() {
    jump(*this, FirstUnanswered, &TMainForm::StepBack, -1);
}

} // namespace vel
