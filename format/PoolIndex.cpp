// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/PoolIndex.h"

#include "format/Convert.h"
#include "format/PoolFile.h"

namespace vel {

// Fills the review state's tables of header lines, from a parsed pool or by walking PoolLines.
// Both routes first set the start lines to -1, so that none of an earlier pool remain, and count
// from 1. computeQuestionNo runs last, on the finished tables and LineIdx.
void scanPool(ReviewState& s, const Pool& pool) {
    s.SubStartLine.fill(-1);
    for (int k = 1; k <= maxSubelements; ++k)
        s.GroupStartLine[k].fill(-1);
    s.SubIdx = 0;
    for (const Subelement& sub : pool.subelements) {
        ++s.SubIdx;
        s.SubStartLine[s.SubIdx] = static_cast<int16_t>(sub.line);
        s.GroupCount[s.SubIdx] = static_cast<int8_t>(sub.groups.size());
        for (int j = 1; j <= int(sub.groups.size()); ++j) {
            s.GroupIdx = static_cast<int16_t>(j);
            s.GroupStartLine[s.SubIdx][j] = static_cast<int16_t>(sub.groups[j - 1].line);
        }
    }
    // With 0 to 2 blank lines at the end, this is the second to fourth line of the last question's
    // block.
    s.LineIdx = static_cast<int16_t>(s.PoolLines.count() - 5);
    computeQuestionNo(s);
    s.QuestionCount = s.QuestionNo;
}

void scanPool(ReviewState& s) {
    s.SubStartLine.fill(-1);
    for (int k = 1; k <= maxSubelements; ++k)
        s.GroupStartLine[k].fill(-1);
    const int n = s.PoolLines.count();
    int i = 0;
    s.SubIdx = 0;
    while (i < n - 4) {
        ++s.SubIdx;
        s.SubStartLine[s.SubIdx] = static_cast<int16_t>(i);
        const int8_t groups = static_cast<int8_t>(strToInt(s.PoolLines.view(i + 1)));
        s.GroupCount[s.SubIdx] = groups;
        for (int j = 1; j <= groups; ++j) {
            // Passes the sub-element's two header lines or the previous group's questions.
            while (!beginsWith(s.PoolLines.view(i), "GROUP"))
                ++i;
            s.GroupIdx = static_cast<int16_t>(j);
            s.GroupStartLine[s.SubIdx][j] = static_cast<int16_t>(i);
            ++i;
        }
        for (;;) {
            if (beginsWith(s.PoolLines.view(i), "SUBELEMENT"))
                break;
            // Stopping at n - 2 also ends the outer loop, which needs i below n - 4.
            if (i >= n - 2)
                break;
            ++i;
        }
    }
    s.LineIdx = static_cast<int16_t>(n - 5);
    computeQuestionNo(s);
    s.QuestionCount = s.QuestionNo;
}

} // namespace vel
