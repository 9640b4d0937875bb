// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link rules: which file a name of the learner's leads to, and which
// folder on the way to it may be a link. Every file the program and its
// tools read or write for the learner (a review file, a practice journal, an
// output of the tools) is found by them, so that a link planted by someone
// else leads nowhere.

#include "files/FileIO.h"

#include <QString>
#include <sys/stat.h>

namespace vel {

// The regular file that name leads to. The name may be the file itself, of
// whoever it is. A symbolic link there is followed only when it belongs to
// the user running the program, and so does every link after it (at most
// 8 in all) and the regular file it ends at. Anything else at the name (a
// folder, a FIFO, a device, a link of another user's, a link to another
// user's file, one that leads to anything but a regular file, to nothing or
// through more than 8 links) is refused with EACCES. Returns 0 with target
// and info set to the file; the error of the look at the name otherwise,
// ENOENT where nothing lies there.
int userFileTarget(const QString& name, QString& target, struct ::stat& info);

// Whether two looks found the same file, of the same kind: a file found
// before is still the one at its name, not replaced by another or by a link
// since.
bool sameFile(const struct ::stat& before, const struct ::stat& now);

// Whether a folder on the way to a file may be written into: a folder, or
// a symbolic link to one that the user or the system made. kind and info
// are what lies at path (fileio::entryKind). Returns 0, or the error with
// what it is.
int folderOnTheWay(const QString& path, fileio::EntryKind kind, const struct ::stat& info,
                   QString& what);

} // namespace vel
