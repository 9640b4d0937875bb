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

#include <functional>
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

// The names a record may name, as the program whose record it is decides
// them: its files and folders inside the record's folder, each given as
// the path below it ('/' between the parts, none of them empty, "." or
// ".."), and a file outside it that a write may replace, given by its
// path (a file one of the program's names leads to); a record of any other
// name is followed in nothing (Recovery.h). Where outside is empty, no
// name outside the folder is.
struct RecordNames {
    std::function<bool(const QString& relative)> file;
    std::function<bool(const QString& relative)> folder;
    std::function<bool(const QString& path)> outside;
};

// Why a record of the folder base names what the names do not allow:
// a name outside them, a name outside the folder (other than a write of a
// file outside whose earlier file keeps a second name beside it, so that
// nothing there is ever removed), or with ways, a folder on the way to a
// name inside the folder that is a symbolic link or no folder at all.
// Empty where it names nothing else.
QString recordBeyondNames(const IntentRecord& record, const QString& base, const RecordNames& names,
                          bool ways);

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
