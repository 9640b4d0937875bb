// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The index of an open pool: where its sub-elements and groups begin.

#include "format/Pool.h"
#include "format/ReviewState.h"

namespace vel {

// The index of an open, from the pool the parse of PoolLines gave: fills
// SubStartLine, GroupCount and GroupStartLine with the header lines (-1
// where there is none), leaves SubIdx and GroupIdx at the number of
// sub-elements and the groups of the last one, and sets QuestionCount from
// the number of lines, 2 per sub-element, 1 per group and 6 per question
// (ComputeQuestionNo with LineIdx on the fifth line from the end).
void scanPool(ReviewState& s, const Pool& pool);

// The same index scan by the window's definition, walking PoolLines
// themselves: it takes a line for what its place says, tests only the two
// keywords, and reads outside the lines with ListError where a pool breaks
// the layout. The program opens pools with the scan of the model; this one
// is kept as the oracle it is checked against: for every pool the check
// accepts the two fill the same values (the fuzz target fuzz_pool_fast and
// the tests check so).
void scanPool(ReviewState& s);

} // namespace vel
