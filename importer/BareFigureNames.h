// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures named by their name alone. The program shows a question's figure
// only where the question says "Figure" (or "Diagram") before the name; a
// question that writes "the circuit in E7-3" would show no Figure button,
// though its pool has the figure. Such a name gets the word in front.

#include "format/Pool.h"
#include "importer/Finding.h"

namespace vel::importer {

// In every question where the program finds no figure reference, the first
// name of a figure that other questions of the pool refer to ("Figure
// E7-3"), standing alone as a word, gets "Figure " in front of it, with a
// warning naming the question. When strict (long lines are refused, not
// shortened), a question that the word would make longer than a line is
// left as it is, with a warning that the program will show no figure.
// Returns how many questions were changed.
int nameBareFigures(Pool& pool, bool strict, QList<Finding>& warnings);

} // namespace vel::importer
