// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which pool of a program folder a practice session works on, and how the
// practice program says that it cannot. The pool itself is read and refused
// by study/StudyPool.h, as every study tool reads it.

#include "study/StudyPool.h"

#include <optional>
#include <QChar>
#include <QString>

namespace vel::practice {

// The catalogue entry of the pool to practise in dir (ending with its
// separator): the one of the title letter named, when it is present; else
// the lowest pool in force present (Technician, General, Extra), then the
// Advanced pool, and the sample Novice pool only when there is no other.
// None when no pool (or not the one named) is present.
std::optional<int> choosePool(const QString& dir, QChar named);

// Why the pool of a load cannot be practised: the program's refusal of its
// layout as it stands, or "Sorry--" and the pool reader's report.
QString refusalText(const StudyPoolLoad& load);

} // namespace vel::practice
