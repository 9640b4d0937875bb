// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the program will open a pool the importer is about to write. The
// importer's own rule is the Extra pool's keyword check; every other rule is
// the program's own whole-file check (format/PoolFile.h), run on the exact
// bytes that are to be written, so that a pool the program would refuse is
// never written. A refusal names the id of what breaks the rule.

#include "format/Pool.h"
#include "importer/Finding.h"

#include <QByteArray>
#include <QList>

namespace vel::importer {

// The refusals of a pool whose file is bytes, in file order: an Extra
// question whose text (the whole line there) begins with SUBELEMENT or GROUP,
// which the program would take for a header; and the rule the program's
// check finds broken: more than 10 sub-elements, 11 groups in a sub-element
// or 700 questions (named by the first id past the limit), or any other
// breach of the layout (named by the id of the line it is found on). A
// breach of the layout that follows from a refusal found before (refused)
// is not reported again.
QList<Finding> checkPoolFile(const Pool& pool, const QByteArray& bytes, bool refused = false);

} // namespace vel::importer
