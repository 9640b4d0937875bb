// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names. The program writes its names in mixed case ("pools/extra.tst",
// "POOLS/EXTRA.TST", "review.Nov") and they are matched without regard to
// letter case, component by component, so that every spelling reaches the
// one file that lies on disk. Where a folder holds several names that differ
// only by case, all spellings reach the same one of them: the first in the
// byte order of the names.

#include <QString>
#include <QStringList>

namespace vel {

constexpr QChar pathDelim = QLatin1Char('/');

// The full path of the running executable.
QString exeName();

// The directory part of a path, up to and including its last separator.
QString extractFilePath(const QString& path);
// The file-name part of a path, after its last separator.
QString extractFileName(const QString& path);

// The path of dir + relative as it lies on disk: each component of the
// relative name (separated by '/') is replaced by the entry of its folder
// that matches it without regard to case. A component with no match, and all
// after it, are kept as written. dir itself is taken as it stands.
QString matchCase(const QString& dir, const QString& relative);

// The names of the entries of dir that match name without regard to case,
// all of them, in the byte order of the names; none where dir cannot be
// listed.
QStringList matchingEntries(const QString& dir, const QString& name);

// Whether dir + relative, matched as above, names an existing file (not a
// folder).
bool fileExists(const QString& dir, const QString& relative);

} // namespace vel
