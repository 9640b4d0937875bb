// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The index of an open pool: where its sub-elements and groups begin.

#include "format/ReviewState.h"

namespace vel {

// The index scan of an open: fills SubStartLine, GroupCount, GroupStartLine,
// SubIdx and GroupIdx from PoolLines and sets QuestionCount from the number
// of lines. Reads outside the lines raise ListError.
void scanPool(ReviewState& s);

} // namespace vel
