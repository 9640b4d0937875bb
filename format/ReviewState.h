// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The review state: the open pool with its index of sub-elements and groups,
// the cursor, the answer status of every question and the first and last
// unanswered question. It is one record, held by the main window; the pure
// routines that work on it take it by reference so that tests can call them
// without a window.

#include "files/BoundedArray.h"
#include "files/StringList.h"
#include "format/PoolLimits.h"

#include <cstdint>
#include <QString>

namespace vel {

// Answer status values.
constexpr uint8_t stUnanswered = 255;
constexpr uint8_t stRight = 0; // 1..4: the first answer was wrong and was A..D

struct ReviewState {
    StringList PoolLines;
    // Header line of sub-element k, or -1. The entry after the tenth is
    // always -1, so that the lookup of "the next sub-element" at the tenth
    // yields -1 like any other missing one.
    BoundedArray<int16_t, 1, maxSubelements + 1> SubStartLine;
    BoundedArray<int8_t, 1, maxSubelements> GroupCount;
    // Header line of group j of sub-element i, or -1; column 12 is always -1
    // for the same reason.
    BoundedArray<BoundedArray<int16_t, 1, maxGroups + 1>, 1, maxSubelements> GroupStartLine;
    BoundedArray<uint8_t, 1, maxQuestions> AnswerStatus;
    int16_t SubIdx = 0;
    int16_t GroupIdx = 0;
    int16_t LineIdx = 0;
    int16_t CorrectAnswer = 0;
    int16_t QuestionNo = 0;
    int16_t FirstUnanswered = 0;
    int16_t LastUnanswered = 0;
    int16_t QuestionCount = 0;
    bool Quiet = false;
    QString ProgramDir;

    ReviewState();
};

// Sets QuestionNo from LineIdx, SubIdx, GroupIdx and GroupCount: every
// sub-element before the cursor, the current one included, contributes its
// two header lines, every group one header line, every question six lines.
void computeQuestionNo(ReviewState& s);

// The next unanswered question after QuestionNo, or 0.
int16_t findNextUnanswered(const ReviewState& s);
// The previous unanswered question before QuestionNo, or 0.
int16_t findPrevUnanswered(const ReviewState& s);

} // namespace vel
