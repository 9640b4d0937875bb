// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading outside documents in a process of their own. The importer starts
// velmora-import-reader (installed beside it) for each input and each picture
// given by name, with hard limits set before the program runs: address space,
// processor time, no core file, a process group of its own; a wall-clock
// deadline the importer enforces in its own wait by killing that group;
// and the reader's own filter, which lets it make only the system calls
// its reading needs (Sandbox.h). The importer cannot be traced while a
// reader runs. It takes back only the parsed reading over a
// pipe of bounded size (ReaderProtocol.h). A reader that dies, passes a limit
// or gives back anything malformed is a refusal naming the file and why.
// Poppler, QPDF, libzip, the XML reader and the picture decoders never run
// on outside bytes in the importer's own process.

#include "importer/Inputs.h"

#include <optional>
#include <QString>

namespace vel::importer {

// The limits of one reader process.
struct ReaderLimits {
    qint64 memoryBytes = 0; // address space; resident memory in sanitizer builds
    int seconds = 0;        // wall clock, from the start of the process
    int cpuSeconds = 0;
    qint64 resultBytes = 0; // what it may give back
};

// The limits of Limits.h, scaled in sanitizer builds.
ReaderLimits defaultReaderLimits();

// Puts other limits in place while it lives (for tests).
class ReaderLimitsOverride {
public:
    explicit ReaderLimitsOverride(const ReaderLimits& limits);
    ~ReaderLimitsOverride();
    ReaderLimitsOverride(const ReaderLimitsOverride&) = delete;
    ReaderLimitsOverride& operator=(const ReaderLimitsOverride&) = delete;

private:
    std::optional<ReaderLimits> m_previous;
};

// The reader program: velmora-import-reader in the folder of the running
// program, or the one a ReaderProgramOverride gives (for tests).
QString readerProgram();
class ReaderProgramOverride {
public:
    explicit ReaderProgramOverride(const QString& program);
    ~ReaderProgramOverride();
    ReaderProgramOverride(const ReaderProgramOverride&) = delete;
    ReaderProgramOverride& operator=(const ReaderProgramOverride&) = delete;

private:
    QString m_previous;
};

// What becomes of an input where its reader cannot put its filter of
// system calls in place (a kernel without seccomp): it is refused, or,
// where the learner said --no-sandbox, read without the filter.
enum class Unfiltered { Refuse, Read };

// Whether a reading keeps each picture's PNG at its source's resolution
// (DocumentPicture::sourcePng): a check writes no file and does without.
enum class SourcePngs { Made, Left };

// Reads an input in a reader process: what readInput gives, but with the
// pictures after each pool's text decoded and fitted to the figure area
// (DocumentPicture::picture) or with their problem, and without their bytes.
InputRead readInputApart(const QString& path, const QString& letters = QString(),
                         Unfiltered unfiltered = Unfiltered::Refuse,
                         SourcePngs sourcePngs = SourcePngs::Made);

// Reads a picture file in a reader process: the picture fitted to the
// figure area, or a null one with the message of the run's error.
FittedPicture readPictureApart(const QString& path, QString& error,
                               Unfiltered unfiltered = Unfiltered::Refuse);

// The largest resident memory a reader process has reached so far, in bytes
// (for the benchmark of hostile documents).
qint64 readerPeakMemory();

} // namespace vel::importer
