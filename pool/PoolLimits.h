// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a pool may hold: the program's tables have room for this many
// sub-elements, groups in a sub-element and questions, and the reader keeps
// this many bytes of a line. The importer writes pools within the same
// bounds.

namespace vel {

constexpr int maxSubelements = 10;
constexpr int maxGroups = 11;
constexpr int maxQuestions = 700;
constexpr int maxLineLength = 255;

} // namespace vel
