// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files replaced as one: the one way the program and its tools replace a
// file. Every new file is written whole under a temporary name beside its
// target and synced before any name changes; the files a set replaces get a
// second name first, so that a failure half-way puts every one of them back.
// A set of more than one file may keep an intent record (IntentRecord.h):
// a small file that records what is about to be renamed before the first
// rename, and is removed after the last, so that a run cut short (a kill, a
// crash, a power cut) is completed or undone by the next one (Recovery.h).
// This is the order of an atomic commit as SQLite makes it: write, record
// the intent, rename, clear the record.
//
// Only a regular file or nothing is ever replaced, and the name is replaced
// itself: a rename never writes through a link. Every operation goes
// through the file layer (FileIO.h), so its fault injector reaches them all.

#include "files/IntentRecord.h"

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

namespace vel::fileio {

class FileSet {
public:
    // tag marks the temporary names of the set: ".TECH.TST.<tag>-<pid>-<n>",
    // and "-old" after that for the second name of the file replaced. With
    // the path of an intent record, commit records the renames there first.
    explicit FileSet(QString tag, QString intentRecord = QString());
    ~FileSet(); // a set never committed removes what it made
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    struct WriteOptions {
        // What the caller found at the target; the set looks itself when
        // not given. The target must still be that file (or still nothing)
        // when it is replaced.
        std::optional<struct ::stat> found;
        bool sameFile = false;         // refuse a target replaced since it was found
        bool keepOwnerAndMode = false; // the new file gets the old one's mode and owner
    };
    // The names the set's intent record may name, as the next run's
    // recovery follows them (Recovery.h): a set that would record any other
    // name is refused by prepare before anything is written (IntentRecord,
    // with what it names), so that every record the set writes is one the
    // recovery follows. A folder on the way that is a link is left to the
    // recovery, which refuses it: the program writes through a link of the
    // user's own, but no record can tell it from one planted.
    void setRecordNames(RecordNames names) { names_ = std::move(names); }
    // A file that gets the bytes.
    void write(const QString& target, const QByteArray& bytes, const WriteOptions& options);
    void write(const QString& target, const QByteArray& bytes) { write(target, bytes, {}); }
    // A second name for an existing file, at a name that must be free.
    void link(const QString& existing, const QString& target);
    // A file that goes.
    void remove(const QString& target);
    // Folders made where they are missing, before any file is written.
    void makeFolder(const QString& path);

    enum class Step {
        None,
        Check,        // a target is not a regular file or nothing
        Folder,       // a folder could not be made
        Write,        // a new file could not be written
        Keep,         // a second name could not be made
        IntentRecord, // the intent record could not be written
        Place,        // a file could not be put in place (or removed)
    };
    struct Failure {
        Step step = Step::None;
        qsizetype entry = -1; // the entry (in the order given), or -1
        QString path;         // the name it struck
        int error = 0;        // a host error number
        QString what;         // Check: what lies there
    };

    // Makes the folders, writes every new file and makes every second name;
    // nothing the program reads changes. On a failure all of it is removed.
    bool prepare();
    // Writes the intent record, puts every file in place in the order
    // given, and removes the intent record and the second names. On a failure every file
    // goes back as it was.
    bool commit();
    const Failure& failure() const { return failure_; }
    // What could not be tidied or put back: the name left, and a sentence
    // that says what it is and why it is left.
    struct Problem {
        QString path;
        QString text;
    };
    const QList<Problem>& problems() const { return problems_; }

private:
    struct Entry {
        using Kind = IntentEntry::Kind;
        Kind kind = Kind::Write;
        QString target;
        QByteArray bytes; // Write
        QString existing; // Link: the file it names again
        WriteOptions options;
        QString temporary; // Write, Link: the new file's name until it is placed
        QString backup;    // the second name of the file replaced
        bool hadTarget = false;
        struct ::stat found {};
        bool placed = false;
    };
    void leftOver(const QString& path);
    bool fail(Step step, qsizetype entry, const QString& path, int error,
              const QString& what = QString());
    bool stage(Entry& e, qsizetype index);
    bool place(Entry& e, qsizetype index);
    IntentRecord intent(bool undo) const;
    int recordIntent(bool undo);
    void discard();
    void undo();
    void finish();

    QString tag_;
    QString intentRecord_;
    std::optional<RecordNames> names_;
    QList<Entry> entries_;
    QStringList folders_;
    QStringList created_;
    Failure failure_;
    QList<Problem> problems_;
    bool prepared_ = false;
    bool committed_ = false;
};

} // namespace vel::fileio
