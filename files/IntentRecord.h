// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The intent record of a set of files (FileSet.h): the small file a set
// writes before its first rename and removes after its last, so that the
// next run completes or undoes a set cut short (Recovery.h). One item a
// line, each name relative to the record's folder and percent-encoded:
//
//   velmora file set 1
//   forward                          "undo" once the set is being undone
//   folder POOLS                     a folder the set made
//   write <target> <temporary name> <second name>
//   link <target> <temporary name> -
//   remove <target> - <second name>
//   end
//
// "-" stands for no name. The record is outside input when it is read: a
// record that names anything but the temporary names of its tag beside
// their own targets is refused.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::fileio {

// What the record says of one file of the set.
struct IntentEntry {
    enum class Kind { Write, Link, Remove };
    Kind kind = Kind::Write;
    QString target;
    QString temporary; // Write, Link: the new file's name until it is placed
    QString backup;    // the second name of the file replaced, if any
};

struct IntentRecord {
    bool undo = false;   // the set was being undone
    QStringList folders; // the folders the set made
    QList<IntentEntry> entries;
};

// The largest record read: a set of a few thousand files stays far below.
inline constexpr qint64 maxIntentRecordBytes = 1 << 20;

// Writes the record at path under a temporary name of the tag, synced, and
// renames it into place, so that a record is always whole. Returns 0 or the
// error.
int writeIntentRecord(const QString& path, const QString& tag, const IntentRecord& record);

// Reads a record's text in the form above, its names relative to base;
// sets why (and gives what was read before) where the text is no record
// of the tag's.
IntentRecord parseIntentRecord(const QByteArray& text, const QString& base, const QString& tag,
                               QString& why);

} // namespace vel::fileio
