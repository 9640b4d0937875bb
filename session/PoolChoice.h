// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which pool of a program folder a practice session works on, and how the
// practice program says that it cannot. The pool itself is read and refused
// by study/StudyPool.h, as every study tool reads it.

#include "session/JournalStudy.h"
#include "study/StudyPool.h"

#include <memory>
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

// What velmora-practice reads of a program folder, read whole: while no
// import writes the folder (one under way is waited for), after an import
// cut short there is completed or undone as the next import would
// (format/FolderTransaction.h), so that the pool and the review file read
// belong together.
struct PracticeFolder {
    // An import held the folder past the wait, or was cut short and could
    // not be finished: nothing was read, and told says why.
    bool readable = true;
    QStringList told;         // what was found of an import and done about it, a sentence each
    std::optional<int> entry; // the pool chosen (choosePool), none when there is none
    StudyPoolLoad load;       // its reading
    std::unique_ptr<JournalStudy> study; // once the pool is read: its journal and review file
};
PracticeFolder readPracticeFolder(const QString& dir, QChar named);

} // namespace vel::practice
