// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the importer: read the inputs, build each pool, check it
// against what the program can read, place its figures, and write the pool
// files and BMP files into a program folder (POOLS/ and Bitmaps/). Every
// check comes before the first byte is written: on any refusal nothing is
// written, and the files that are written replace their old versions only
// once all of them are complete.

#include "format/Pool.h"
#include "format/PoolCatalog.h"
#include "importer/Finding.h"
#include "importer/Inputs.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::importer {

enum ExitCode : int {
    ExitWritten = 0, // everything was imported (warnings aside)
    ExitRefused = 1, // a pool breaks a rule the program needs: nothing was written
    ExitUsage = 2,   // the command line is wrong
    ExitFailed = 3,  // an input could not be read, or an output not written
};

// The reading of an input and of a picture file in this process: what the
// reader process does, without the process.
struct InProcessReading {
    InputRead (*input)(const QString& path, const QString& letters);
    FittedPicture (*picture)(const QString& path, QString& error);
};

// A picture given on the command line for a figure name.
struct FigureOption {
    QString name; // empty: the file's name without its extension
    QString path;
};

struct ImportOptions {
    QStringList inputs;
    QString outputDir = QStringLiteral(".");
    QString pools; // the letters of the pools to import (of a hamexam folder); empty: all
    QList<FigureOption> figures;
    bool strict = false;    // refuse a question or answer line that is too long
    bool checkOnly = false; // check and report, write nothing
    // Every input and picture is read in a reader process of its own
    // (ReaderChild.h). The fuzz targets, which fuzz the reading itself, and
    // the tests whose subject is not the reader process read in this process
    // instead, through the reader library's own reading
    // (reader/InProcess.h): the importer itself decodes nothing.
    const InProcessReading* readInProcess = nullptr;
    // Read where a reader cannot put its filter of system calls in place,
    // instead of refusing (--no-sandbox).
    bool noSandbox = false;
};

// A BMP file to write into Bitmaps/.
struct FigureOutput {
    QString name; // the file is name + ".bmp"
    QByteArray bmp;
    QString from;    // the picture it was made from
    QString aliasOf; // the figure it copies, when a reference lacks the hyphen
    // The picture at its source's resolution, written beside the BMP as
    // name + ".png"; empty where there is none (a stale one is removed).
    QByteArray png = {};
};

// What becomes of the review file of the pool's class when the pool is
// written over an earlier edition: the learner's statuses follow their
// questions into the new edition, and the earlier file is kept beside it
// under a name the program never reads.
struct ReviewCarry {
    enum class Kind {
        None,      // there is no review file for the pool's class
        Carried,   // a new review file follows the new edition
        Unchanged, // every status stays with its question: the file stays as it is
        SetAside,  // the review fits no pool there: it is kept under another name only
    };
    Kind kind = Kind::None;
    QString letters;     // the three letters of its name, "Tec"
    QString reviewName;  // the review file's name as it lies on disk, "review.Tec"
    QString reviewPath;  // and its path
    QString keptPath;    // where the earlier review file is (or would be) kept
    QByteArray statuses; // Carried: the new review file
    int carried = 0;     // answered statuses carried over
    int unanswered = 0;  // questions of the new edition that start unanswered
    QString why;         // SetAside: why nothing is carried over
};

struct PoolReport {
    QString source;
    QString note;
    QString edition; // as the document gives it ("2026-2030"), or empty
    QString errata;  // the errata in force, "4th errata of February 4, 2026", or empty
    Pool pool;       // as written
    // The rule each question cites, by its id, where its header line cites
    // one: written beside the pool (POOLS/TECH.FCC, format/RuleCitations.h).
    QHash<QString, QString> citations;
    QByteArray bytes; // the pool file, as checked and as written
    QList<Finding> refusals;
    QList<Finding> warnings;
    int deleted = 0;
    QList<FigureOutput> figures;
    ReviewCarry review;
    // The practice journal of the pool's class, when there is one: its name
    // and how many questions of the new edition have a history in it (the
    // unchanged ones, known by their identities).
    QString journalName;
    int withHistory = 0;
    // The explanations beside the pool (POOLS/TECH.WHY), when there are: found
    // by identity, they need no step of their own and are only counted: the
    // questions of the new edition that have one, the records that match
    // none of them, and each question without one as the first line of the
    // record to write for it ("T1A01<TAB>4a696b8b58440c55").
    QString explanationsName;    // as it lies on disk; empty when there is none
    QString explanationsProblem; // why none of it is read
    int explained = 0;
    int unmatchedExplanations = 0;
    QStringList unexplained;
    QStringList explanationProblems; // the records not used, told by their lines
    int explanationProblemCount = 0; // all of them
    QString fileName() const { return poolFileName(pool.letter); }
    bool refused() const { return !refusals.isEmpty(); }
    int figureCount() const;
};

struct ImportReport {
    QList<PoolReport> pools;
    QStringList errors;            // inputs that cannot be read, outputs not written
    QList<Finding> warnings;       // of the run as a whole
    QList<FigureOutput> unclaimed; // given pictures no imported pool names
    QStringList written;           // files written, relative to the output folder
    QStringList unchanged;         // files that already held what would be written
    bool checkOnly = false;        // the run wrote nothing by request
    QString folder;                // the program folder, in full
    // The sample Novice pool that came with Velmora, moved aside (or in a
    // check, to be moved) so that the program opens the published pool:
    // where it was and where it is kept.
    QString samplePath;
    QString sampleKept;
    int exitCode = ExitWritten;
};

ImportReport runImport(const ImportOptions& options);

// The pool and its edition in words: "Extra (Element 4) pool 2024-2028, 4th
// errata of February 4, 2026", the edition and errata only where the
// document gives them; "Technician (Element 2)" without them.
QString editionWords(const PoolReport& report);

// "TECH.TST from t.docx: Technician (Element 2) pool 2022-2026, errata of
// March 7, 2022, 411 questions, 10 sub-elements, 35 groups, 3 figures, 1
// warning", with the refusal before the counts and the deleted questions
// after them.
QString summaryLine(const PoolReport& report);

// "practice.Tec: 380 questions of the new edition have a history"; empty
// when the pool's class has no practice journal.
QString journalSummaryLine(const PoolReport& report);

// "TECH.WHY: 407 of 409 questions have an explanation; 1 record matches no
// question", or why the file is not read; empty when the pool has none
// beside it.
QString explanationSummaryLine(const PoolReport& report);

// "review.Tec: 120 statuses carried over, 291 questions start unanswered;
// the earlier review is kept as <path>", with "for <edition words>" after
// the file's name where the document names its edition; empty when the
// pool's class has no review file. In a check, what would be done.
QString reviewLine(const PoolReport& report, bool checkOnly);

// "NOVICE.TST: the sample Novice pool ... is moved aside as <path>, ..."; empty
// when no sample was (or in a check, would be) moved.
QString sampleLine(const ImportReport& report);

// The lines a run prints: summaries on standard output (in a check, after
// each pool's, the first lines of the records its explanations lack), and on
// standard error the refusals, warnings and errors, each beginning
// "velmora-import:".
QStringList outputLines(const ImportReport& report);
QStringList errorLines(const ImportReport& report);

} // namespace vel::importer
