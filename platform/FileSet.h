// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several files written all or nothing: every new file is first written
// whole beside its target and put on disk, and only then are they put in
// place, one after the other, each old file kept aside until the last is
// in place. A failure at any step puts back every old file and removes
// every new one, so the folder is byte for byte as it was. All calls go
// through the file layer (FileIO.h), whose fault injector reaches each step.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel {

struct FileToWrite {
    QString path; // the target, in its own folder, which must exist
    QByteArray bytes;
};

struct FileSetResult {
    bool written = false;
    QString failedPath; // the file whose write failed
    QString reason;     // why: "Disk full", "it is a symbolic link" ...
    int error = 0;      // the host error number, or 0 for a refusal of what lies there
    // Old files that could not be put back (only if the folder itself
    // failed during the undoing): each names where the old file is kept.
    QStringList undoFailures;
    // Files left behind after success (an old file kept aside that could
    // not be removed).
    QStringList leftOver;
};

// Writes the files. A target that exists must be a regular file that may
// be written: a symbolic link, a folder or anything else at a target
// refuses the whole set before anything is written. A replaced file keeps
// its permissions.
FileSetResult writeFileSet(const QList<FileToWrite>& files);

} // namespace vel
