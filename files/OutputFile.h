// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rule of every output: a file the tools write for the learner (a
// picture, a report) goes over a regular file or nothing, by the link rule
// (UserFile.h), into a folder that is no link of another user's, and
// replaces the old one whole or not at all (FileSet.h).

#include <QByteArray>
#include <QString>

namespace vel::fileio {

// Writes bytes as the file at name by the rule of every output: only over a
// regular file or nothing, a link followed only by the link rule, into a
// folder that is no link of another user's (folderOnTheWay); the new file
// replaces the old one whole (keeping its mode) or not at all. Returns 0,
// or the error with what lies in the way where that is the reason.
int writeOutputFile(const QString& name, const QByteArray& bytes, QString& what);

} // namespace vel::fileio
