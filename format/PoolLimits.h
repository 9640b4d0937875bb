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
// The largest pool file read. A pool holds at most 4,332 lines (700
// six-line questions, 10 sub-element headers with their count lines, 110
// group headers and two blank lines), which at 255 characters and a line end
// each come to 1.1 MB; the bound leaves room for longer lines, which are cut
// to 255 characters. A larger file is refused from its size before it is read.
constexpr long long maxPoolFileBytes = 16 * 1024 * 1024;

} // namespace vel
