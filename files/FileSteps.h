// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small steps that a set of files, its intent record and the next
// run's recovery share, each through the file layer (FileIO.h): a new file
// written whole, a name removed, a second name made. For the file layer's
// own use.

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

namespace vel::fileio {

// A host error number as the C library words it ("No space left on
// device"), for the sentences of what a set or a recovery left.
QString errorText(int error);

// The folder a path lies in.
QString folderOf(const QString& path);

// Writes bytes as the new file open at fd, whole and synced, and closes it;
// with old, the file gets the old one's mode, and its owner where the
// program may set it. A file that cannot be written whole is removed.
// Returns 0 or the error.
int writeNewFile(int fd, const QString& path, const QByteArray& bytes, const struct ::stat* old);

// Removes a name that may be gone already; 0, or the error.
int removeName(const QString& path);

// A second name for a file, or where the file system has no hard links, a
// copy. Never replaces anything at the new name. 0, or the error.
int secondName(const QString& from, const QString& to);

} // namespace vel::fileio
