// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/ReviewState.h"

namespace vel {

// Resets the tables of the review record, turns its cursor into a question number and searches
// AnswerStatus from that number in either direction. The searches start from QuestionNo as it
// stands, so it must be current before they are called.
ReviewState::ReviewState() {
    SubStartLine.fill(0);
    GroupCount.fill(0);
    for (int i = 1; i <= maxSubelements; ++i)
        GroupStartLine[i].fill(0);
    AnswerStatus.fill(0);
}

void computeQuestionNo(ReviewState& s) {
    int16_t groupsBefore = 0;
    for (int k = 1; k <= s.SubIdx - 1; ++k)
        groupsBefore = static_cast<int16_t>(groupsBefore + s.GroupCount[k]);
    const int16_t lines =
        static_cast<int16_t>(s.LineIdx - 2 * s.SubIdx - groupsBefore - s.GroupIdx);
    s.QuestionNo = static_cast<int16_t>(lines / 6 + 1);
}

int16_t findNextUnanswered(const ReviewState& s) {
    for (int q = s.QuestionNo + 1; q <= s.QuestionCount; ++q) {
        if (s.AnswerStatus[q] == stUnanswered)
            return static_cast<int16_t>(q);
    }
    return 0;
}

int16_t findPrevUnanswered(const ReviewState& s) {
    for (int q = s.QuestionNo - 1; q >= 1; --q) {
        if (s.AnswerStatus[q] == stUnanswered)
            return static_cast<int16_t>(q);
    }
    return 0;
}

} // namespace vel
