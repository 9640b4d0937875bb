// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four steps of one run of the importer, each in a file of its own:
// read the inputs (ImportRead.cpp), check each pool and place its figures
// (ImportCheck.cpp), plan what becomes of the program folder: the review
// files and the files to write (ImportPlan.cpp), and commit that plan
// (ImportCommit.cpp). runImport (Import.cpp) runs them in turn; only the
// last one writes.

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

// How many kept review files of one day may lie beside the program.
constexpr int maxKeptNames = 100;

// A file the commit writes.
struct PendingFile {
    QString relative; // for the report: "POOLS/TECH.TST"
    QString target;
    QString temporary;
    QByteArray bytes;
    QString backup;      // the file it replaces, kept until all are in place
    bool placed = false; // renamed into place
};

// The review files of the run, as they are put aside and replaced.
struct PendingReview {
    ReviewCarry* carry = nullptr;
    QString dir;      // the program folder, ending with its separator
    QString original; // the file the earlier review's bytes are in
    bool kept = false;
    bool replaced = false; // the review name now holds the new review, or nothing
};

struct WritePlan {
    QList<PendingFile> files;
    QStringList folders; // to be made where they are missing
    QList<PendingReview> reviews;
};

// Reads the pool a new edition replaces and the review file of its class,
// as the program reads them, and works out what becomes of the review.
void planReview(const QString& programDir, PoolReport& pool, ImportReport& report);

// The files of the pools and figures to write, leaving out those that
// already hold their bytes (reported unchanged), and the review files to
// keep or replace.
WritePlan planWrite(const QString& outputDir, const QString& programDir, ImportReport& report);

// The sample Novice pool of the program folder (SamplePool.h), to be moved
// aside when the run imports a pool of another class and no Novice pool of
// its own: the program would open the sample at start rather than the pool
// imported. Sets the report's samplePath and sampleKept.
void planSample(const QString& programDir, ImportReport& report);

// The n-th name (from 1) the earlier review file can be kept under.
QString keptName(const QString& reviewName, int n);

// Whether anything (a file, a folder, a link) lies at the name.
bool entryExists(const QString& path);

// ---- commit ----

// Writes the plan's files, keeping the earlier review files; on a failure
// everything is as it was.
void commitPlan(WritePlan& plan, ImportReport& report);

// Once the pools are written, moves the sample aside under its kept name,
// never replacing a file there; a failure is an error of the run.
void moveSampleAside(ImportReport& report);

} // namespace vel::importer::steps
