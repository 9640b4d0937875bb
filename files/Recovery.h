// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the next run does with a set of files cut short (FileSet.h): the
// set its intent record names is completed or undone, and the temporary
// names of sets that died before their record are removed.

#include "files/IntentRecord.h"

#include <QString>
#include <QStringList>

namespace vel::fileio {

// What the next run found of a set cut short.
struct Recovery {
    enum class Kind {
        None,      // no intent record
        Completed, // every file is now in place
        Undone,    // every file is back as it was
        Refused,   // the record is not one this program wrote: left as it is
    };
    Kind kind = Kind::None;
    QStringList problems; // what could not be done, one sentence each
    QString why;          // Refused: why
};

// Completes a set whose intent record says it was being put in place, or
// undoes one that was being undone, then removes the record. The record is
// outside input: only a regular file of the user's of at most 1 MB, in the
// form the set writes, naming only the names the program gives
// (IntentRecord.h: its files in the record's folder, reached through no
// symbolic link, and the one kind of file outside it) and temporary names of
// the tag beside them, is followed; any other leaves the record and every
// file as they are (Refused, with why). With LookOnly nothing is done: the
// kind says what would be (Completed or Undone), or why the record would be
// refused.
enum class RecoveryMode { CarryOut, LookOnly };
Recovery recoverFileSet(const QString& intentRecord, const QString& tag, const RecordNames& names,
                        RecoveryMode mode = RecoveryMode::CarryOut);

// Removes the temporary names of the tag in a folder (of sets whose intent
// record was never written: nothing of the folder depends on them).
// Returns what could not be removed, one sentence each. With deadOnly, only
// the names of processes that no longer run go (for the names of a program
// that takes no lock: a review save of the program).
QStringList removeTemporaries(const QString& folder, const QString& tag, bool deadOnly = false);

} // namespace vel::fileio
