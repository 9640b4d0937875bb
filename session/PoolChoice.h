// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which pool of a program folder a practice session works on, and how the
// practice program says that it cannot. The pool itself is read and refused
// by study/StudyPool.h, as every study tool reads it.

#include "session/JournalStudy.h"
#include "session/QuestionNotes.h"
#include "study/StudyPool.h"

#include <memory>
#include <optional>
#include <QChar>
#include <QList>
#include <QString>

namespace vel::practice {

// The catalogue entry of the pool to practise in dir (ending with its
// separator): the one of the title letter named, when it is present; else
// the lowest pool in force present (Technician, General, Extra), then the
// Advanced pool, and the sample Novice pool only when there is no other.
// None when no pool (or not the one named) is present.
std::optional<int> choosePool(const QString& dir, QChar named);

// Every pool present in dir, in the order choosePool takes them: what the
// start page offers to choose from.
QList<int> presentPools(const QString& dir);

// Why no pool can be practised: none in the folder, or not the one named
// ("Sorry--can't find the General pool's file GENERAL.TST in /dir/POOLS").
QString missingPoolText(const QString& dir, QChar named);

// Why the pool of a load cannot be practised: the program's refusal of its
// layout as it stands, or "Sorry--" and the pool reader's report.
QString refusalText(const StudyPoolLoad& load);

// A pool of the folder read and its study opened (the journal read, the
// review file as evidence) with the notes beside it, or the words of its
// refusal. All of it is read whole, holding the folder's reader's lock
// (FolderReading, format/FolderTransaction.h): an import under way is
// waited for, one cut short is completed or undone first as the next
// import would, so that the pool, its review file and its notes belong
// together; where the folder stays held or the import cannot be finished,
// nothing is read and the refusal says why.
struct OpenedPool {
    int entry = -1;
    StudyPool pool;
    std::unique_ptr<JournalStudy> study;
    PoolNotes notes; // the explanations and citations beside it
    // What was found of an import cut short and done about it, a sentence
    // each (also for a pool read).
    QStringList told;
    QString refusal;
    bool ok() const { return study != nullptr; }
};
OpenedPool openPool(const QString& dir, int entry);

// What velmora-practice reads of a program folder at its start, read whole
// as above under one hold of the folder: the pools present, the one chosen
// and its opening.
struct PracticeFolder {
    // An import held the folder past the wait, or was cut short and could
    // not be finished: nothing was read, and told says why.
    bool readable = true;
    QStringList told;         // what was found of an import and done about it, a sentence each
    QList<int> present;       // every pool present (presentPools)
    std::optional<int> entry; // the pool chosen (choosePool), none when there is none
    OpenedPool opened;        // its reading, once there is one
};
PracticeFolder readPracticeFolder(const QString& dir, QChar named);

// Why a --group or --subelement id names no part of the pool, with the
// first and last ids it has.
QString unknownScopeText(const StudyPool& pool, const QString& id);

} // namespace vel::practice
