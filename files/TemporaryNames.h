// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names a set of files writes under before its renames, beside each
// target: ".TECH.TST.<tag>-<pid>-<n>" for a new file, and "-old" after that
// for the second name of the file it replaces. The set, its intent record
// and the next run's recovery know the program's own names by this form
// alone.

#include <QString>

namespace vel::fileio {

// A fresh temporary name of the tag beside target, not yet made.
QString temporaryName(const QString& target, const QString& tag);

// Creates a file at a fresh temporary name of the tag beside target
// (fresh), never at one that exists: a name left by an earlier run is
// passed over. Returns the open descriptor, or -1 with errno set.
int createTemporary(const QString& target, const QString& tag, QString& fresh);

// Whether a file name is a temporary name of the tag, of any target.
bool isTemporaryName(const QString& fileName, const QString& tag);

// Whether path is a temporary name of the tag made for target: in its
// folder and named after it. An empty path is none and passes.
bool isTemporaryNameOf(const QString& path, const QString& target, const QString& tag);

} // namespace vel::fileio
