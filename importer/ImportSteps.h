// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four steps of one run of the importer, each in a file of its own:
// read the inputs (ImportRead.cpp), check each pool and place its figures
// (ImportCheck.cpp), plan what becomes of the program folder: the review
// files and the files to write (ImportPlan.cpp), and commit that plan
// (ImportCommit.cpp). runImport (Import.cpp) runs them in turn; only the
// last one writes.

#include "files/FileSet.h"
#include "files/FolderLock.h"
#include "format/FolderTransaction.h"
#include "importer/Import.h"
#include "importer/Inputs.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vel::importer::steps {

// A picture given on the command line.
struct GivenFigure {
    FigureOutput output;
    bool claimed = false;
};

// "1 picture", "2 pictures".
QString counted(qsizetype n, const QString& singular, const QString& plural);

// ---- read ----

// The pictures given by --figure, each read and made a BMP; a picture that
// cannot be read is an error of the run.
void loadGivenFigures(const ImportOptions& options, QList<GivenFigure>& given,
                      ImportReport& report);

// Every pool of every input; an input that cannot be read is an error of
// the run.
QList<PoolSource> readSources(const ImportOptions& options, ImportReport& report);

// ---- check ----

// Builds, fits and checks the pool of one source and places its figures,
// adding it to the report; a pool outside --pools is left out.
void checkSource(const PoolSource& source, const ImportOptions& options, QList<GivenFigure>& given,
                 ImportReport& report);

// Warns of the given pictures that no imported pool names; they are written
// all the same.
void claimGivenFigures(const QList<GivenFigure>& given, ImportReport& report);

// Sets the exit code of a run whose pools are all checked: refused when any
// pool is, or when there is none.
void decideChecked(const ImportOptions& options, ImportReport& report);

// ---- plan ----

// The names of the importer's own (its temporary names, intent record and
// lock file) and the kept names of review files are every program's:
// format/FolderTransaction.h.

// A file the commit writes.
struct PendingFile {
    QString relative; // for the report: "POOLS/TECH.TST"
    QString target;
    QByteArray bytes;
};

// A review file that is kept under its kept name, and replaced or set aside.
struct PendingReview {
    ReviewCarry* carry = nullptr;
    QString dir;      // the program folder, ending with its separator
    QString original; // the file the earlier review's bytes are in
};

struct WritePlan {
    QList<PendingFile> files;
    QStringList removals; // files that go: a figure's picture of its source that has none now
    QStringList folders;  // to be made where they are missing
    QList<PendingReview> reviews;
    QString intentRecord; // where the commit records what it is about to rename
};

// Reads the pool a new edition replaces and the review file of its class,
// as the program reads them, and works out what becomes of the review.
void planReview(const QString& programDir, PoolReport& pool, ImportReport& report);

// The files of the pools and figures to write, leaving out those that
// already hold their bytes (reported unchanged), and the review files to
// keep or replace.
WritePlan planWrite(const QString& programDir, ImportReport& report);

// The sample Novice pool of the program folder (SampleAside.h), to be moved
// aside when the run imports a pool of another class and no Novice pool of
// its own: the program would open the sample at start rather than the pool
// imported. Sets the report's samplePath and sampleKept.
void planSample(const QString& programDir, ImportReport& report);

// ---- the folder ----

// The program folder while a run holds it.
struct FolderSession {
    QString programDir;  // ending with its separator
    QStringList created; // folders made for the run
    fileio::FolderLock lock;
    QList<fileio::FileSet::Problem> problems; // what the commit left, to be tried again
};

// Makes the program folder where it is missing and locks it against a
// second import; then completes or undoes an import cut short there, and
// removes the temporary names that killed runs left. A check writes
// nothing: it holds a reader's lock (no lock file), and of an import cut
// short it only says what the next run will do; of a folder that is not
// there it reads nothing. Returns false with the error reported where the
// run cannot go on.
bool openFolder(const ImportOptions& options, FolderSession& session, ImportReport& report);

// Tries once more what the commit could not tidy, reports what is still
// left, and releases the lock; a folder made for a run that wrote nothing
// is removed.
void closeFolder(FolderSession& session, ImportReport& report);

// ---- commit ----

// Writes the plan's files, keeping the earlier review files; on a failure
// everything is as it was.
void commitPlan(WritePlan& plan, FolderSession& session, ImportReport& report);

// Once the pools are written, moves the sample aside under its kept name,
// never replacing a file there; a failure is an error of the run.
void moveSampleAside(ImportReport& report);

} // namespace vel::importer::steps
