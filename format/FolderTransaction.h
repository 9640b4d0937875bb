// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The imports of the program folder, as every program meets them. An import
// replaces pools, figures and review files as one set of files
// (files/FileSet.h), holding the folder's writer's lock (files/FolderLock.h)
// while it reads what it replaces and commits; its intent record lies in the
// folder until the set is whole. Here: the names it writes under and holds
// the folder by, the files its record may name, the kept names of review
// files, and what every reader of the folder (the window, velmora-practice,
// velmora-progress) does about an import under way or cut short: it waits
// for the one, and completes or undoes the other by the recovery the next
// import would make, or reads nothing of the folder.

#include "files/FolderLock.h"
#include "files/IntentRecord.h"
#include "files/Recovery.h"

#include <QString>
#include <QStringList>

namespace vel {

// The mark of an import's temporary names, ".TECH.TST.velmora-import-<pid>-<n>",
// its intent record in the program folder (named ".journal" on disk since
// the first releases: folders in use may hold one), its lock file, and how
// long a run waits for another program to finish with the folder.
inline const QString importTemporaryTag = QStringLiteral("velmora-import");
inline const QString importIntentRecordName = QStringLiteral(".velmora-import.journal");
inline const QString importLockName = QStringLiteral(".velmora-import.lock");
constexpr int importLockWaitMs = 5000;

// How many kept review files of one day may lie beside the program, and the
// n-th name (from 1) the review file reviewName is kept under:
// "review.Tec.kept-2026-12-23", then "-2", "-3" ... Being longer than any
// "review.Xxx", it can never be the file the program reads.
constexpr int maxKeptNames = 100;
QString keptReviewName(const QString& reviewName, int n);

// Whether a name below the program folder ('/' between its parts, letter
// case aside) is one an import writes: a pool file of the catalogue, the
// rule citations beside it or the ids beside the Extra pool in POOLS, a
// figure's BMP or the picture of its source beside it in Bitmaps, a review
// file of the catalogue's letters or one of its kept names; and the two
// folders it makes.
bool isImportedFile(const QString& relative);
bool isImportedFolder(const QString& relative);

// The names an import's intent record in the folder dir (ending with its
// separator) may name: those above, and outside the folder only the file a
// review file's name of the folder leads to by the link rule (a carried
// review is saved there, as the window saves it).
fileio::RecordNames importRecordNames(const QString& dir);

// Whether an import into dir was cut short: its intent record lies there.
// Found by the folder's listing, which looks at nothing else.
bool importCutShort(const QString& dir);

// Completes or undoes the import cut short in dir by its intent record, as
// the next import would (the caller holds the writer's lock); with LookOnly
// only says what would be done.
fileio::Recovery recoverImport(const QString& dir,
                               fileio::RecoveryMode mode = fileio::RecoveryMode::CarryOut);

// The sentences that say what was found of an import cut short in dir and
// what became of it, as every program tells it: "an import into ... was cut
// short ...; it is now completed", or why its record is not followed and
// the folder is left as it is. Empty for Kind::None.
QString recoveryText(const QString& dir, const fileio::Recovery& recovery);
// A problem of a recovery (Recovery::problems), as a sentence.
QString recoveryProblemText(const QString& dir, const QString& problem);
// "the folder ... is being written by an import (process N)".
QString importBusyText(const QString& dir, qint64 holder);
// Those sentences as a window's box or a report says them: each begun with
// a capital and ended with a full stop, joined by between.
QString toldSentences(const QStringList& told, QChar between);

// A reader's hold of the program folder: while it is held no import
// commits there. take waits for an import under way (up to waitMs); where
// one was cut short, it completes or undoes it first, holding the writer's
// lock, as the next import would. A reader goes on as before where the
// folder cannot be locked at all (it is missing or cannot be opened): its
// own reading then says what is wrong.
class FolderReading {
public:
    enum class State {
        Whole,    // held: nothing of an import is under way or cut short
        Unlocked, // the folder could not be locked; nothing of an import was found
        Busy,     // an import held the folder past the wait: read nothing
        CutShort, // an import was cut short and could not be finished: read nothing
    };
    State take(const QString& dir, int waitMs = importLockWaitMs);
    void release() { lock_.release(); }
    // Whether the folder may be read: Whole or Unlocked.
    static bool readable(State state) { return state == State::Whole || state == State::Unlocked; }
    // What was done about an import cut short (a completion or an undo),
    // and for Busy and CutShort why nothing may be read, a sentence each.
    const QStringList& told() const { return told_; }
    // For Unlocked and Busy, the host error of the lock.
    int error() const { return error_; }

private:
    fileio::FolderLock lock_;
    QStringList told_;
    int error_ = 0;
};

} // namespace vel
