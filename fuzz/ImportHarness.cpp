// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/ImportHarness.h"

#include "format/PoolFile.h"
#include "fuzz/FuzzCheck.h"
#include "importer/Figures.h"
#include "reader/InProcess.h"

#include <cstdlib>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

namespace vel::fuzz {
namespace {

using namespace vel::importer;

// Runs the importer on one input at a time in a scratch folder and ends the process at the first
// broken promise. importAndCheck writes the input, imports it into an empty program folder, then
// compares what the report claims with what lies on disk: first the list of files, then the
// content of pools and figures, then the message lines. The one Workspace, made on first use and
// kept between runs, holds the folder, the last input's path and the last report. Its application
// is declared first and so destroyed last, after the temporary folder.
struct Workspace {
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> dir;
    QString input;
    QString program;
    ImportReport report;
};

Workspace* g_workspace = nullptr;

// Runs at normal exit, where deleting the workspace also removes the temporary folder. An abort
// skips exit handlers, so after a fault the input file is still there to replay.
void tearDown() {
    delete g_workspace;
    g_workspace = nullptr;
}

Workspace& workspace() {
    if (g_workspace != nullptr)
        return *g_workspace;
    g_workspace = new Workspace;
    // QCoreApplication keeps a reference to argc and uses argv as long as it lives, so these must
    // outlast this call.
    static int argc = 1;
    static char name[] = "velmora_fuzz_import";
    static char* argv[] = {name, nullptr};
    // An application made elsewhere is used as it is and not owned here, since a process may hold
    // only one.
    if (QCoreApplication::instance() == nullptr)
        g_workspace->app = std::make_unique<QCoreApplication>(argc, argv);
    const QString shm = QStringLiteral("/dev/shm");
    // isWritable is also false where the folder does not exist, which then gives the system's
    // temporary folder.
    g_workspace->dir =
        QFileInfo(shm).isWritable()
            ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/velmora-XXXXXX"))
            : std::make_unique<QTemporaryDir>();
    require(g_workspace->dir->isValid(), QStringLiteral("no temporary folder for the importer"));
    g_workspace->program = g_workspace->dir->filePath(QStringLiteral("program"));
    std::atexit(tearDown);
    return *g_workspace;
}

// Every file below the folder, relative to it, sorted.
QStringList filesBelow(const QString& dir) {
    QStringList files;
    // Hidden and system entries are listed too, so a stray dot file or broken link counts as
    // something left behind. Folders are walked but not returned: an empty folder alone does not
    // count as output.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isDir())
            files.append(QDir(dir).relativeFilePath(it.filePath()));
    }
    files.sort();
    return files;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), QStringLiteral("cannot read back %1").arg(path));
    return file.readAll();
}

void checkPoolFile(const QString& path, const Pool& pool) {
    const QByteArray bytes = readAll(path);
    const StringList lines = vel::readPoolLines(bytes);
    const std::optional<PoolProblem> problem = checkPool(lines);
    // The message is built even when the check passes, hence the guards against reading an empty
    // problem.
    require(!problem, QStringLiteral("the program refuses the pool the importer wrote, %1, at "
                                     "line %2: %3")
                          .arg(path)
                          .arg(problem ? problem->line : 0)
                          .arg(problem ? problem->what : QString()));
    // Two lines for each sub-element, one for each group and six for each question: 1 sub-element
    // with 2 groups and 3 questions gives 2 + 2 + 18 = 22.
    const int expected =
        2 * int(pool.subelements.size()) + pool.groupCount() + 6 * pool.questionCount();
    require(lines.count() == expected, QStringLiteral("%1 holds %2 lines, its pool %3")
                                           .arg(path)
                                           .arg(lines.count())
                                           .arg(expected));
}

// A figure's picture at its source's resolution: a PNG file, beside the
// figure's BMP.
void checkSourcePicture(const QString& path) {
    const QByteArray png = readAll(path);
    require(png.startsWith("\x89PNG\r\n\x1a\n"), QStringLiteral("%1 is no PNG file").arg(path));
    QString bmp = path;
    // Drops ".png", so the path must end in it; the caller picks only such files.
    bmp.chop(4);
    require(QFileInfo::exists(bmp + QStringLiteral(".bmp")),
            QStringLiteral("%1 stands without its BMP").arg(path));
}

void checkBitmap(const QString& path) {
    const QByteArray bmp = readAll(path);
    // The 14-byte file header and 40-byte info header make 54 bytes; this must come before the
    // reads below, which reach byte 29.
    require(bmp.size() >= 54 && bmp.startsWith("BM"),
            QStringLiteral("%1 is no BMP file").arg(path));
    const auto* header = reinterpret_cast<const uchar*>(bmp.constData());
    const qint32 width = qFromLittleEndian<qint32>(header + 18);
    const qint32 height = qFromLittleEndian<qint32>(header + 22);
    const quint16 bits = qFromLittleEndian<quint16>(header + 28);
    // A negative height is valid in a BMP and means rows stored from the top down, so only its
    // magnitude is bounded.
    require(bits == 24 && width >= 1 && width <= figureAreaWidth && std::abs(height) >= 1 &&
                std::abs(height) <= figureAreaHeight,
            QStringLiteral("%1 is %2 x %3 at %4 bits").arg(path).arg(width).arg(height).arg(bits));
    require(isFigureFileName(QFileInfo(path).completeBaseName()),
            QStringLiteral("%1 cannot be a figure file").arg(path));
}

} // namespace

// Empty before the first run; asking then still creates the workspace.
QString lastInputPath() {
    return workspace().input;
}

const ImportReport& importAndCheck(QByteArrayView input, const QString& fileName) {
    Workspace& w = workspace();
    w.input = w.dir->filePath(fileName);
    {
        // The inner scope closes the file, and so flushes it, before the importer opens it.
        QFile file(w.input);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(input.data(), input.size()) == input.size(),
                QStringLiteral("cannot write the input %1").arg(w.input));
    }
    QDir(w.program).removeRecursively();
    require(QDir().mkpath(w.program), QStringLiteral("cannot make %1").arg(w.program));

    ImportOptions options;
    options.inputs = {w.input};
    options.outputDir = w.program;
    // The reading itself is what is fuzzed: in this process.
    options.readInProcess = &inProcessReading();
    // Kept in the workspace because the caller gets a reference to it.
    w.report = runImport(options);
    const ImportReport& report = w.report;

    const QStringList files = filesBelow(w.program);
    if (report.exitCode != ExitWritten) {
        require(files.isEmpty(), QStringLiteral("a run ending in %1 left %2")
                                     .arg(report.exitCode)
                                     .arg(files.join(u", ")));
        require(report.written.isEmpty(),
                QStringLiteral("a run ending in %1 reports files written").arg(report.exitCode));
    } else {
        // Sorted as a copy to match the sorted listing. A file reported twice fails as well: a, a,
        // b is not equal to a, b.
        QStringList written = report.written;
        written.sort();
        require(written == files, QStringLiteral("the run reports %1 written, the folder holds %2")
                                      .arg(written.join(u", "), files.join(u", ")));
        require(!files.isEmpty(), QStringLiteral("a run that wrote nothing reports success"));
    }
    // A pool missing from the written list is passed over; after a run that did not end in
    // ExitWritten that is each of them, as the list was found empty above.
    for (const PoolReport& pool : report.pools) {
        const QString relative = QStringLiteral("POOLS/") + pool.fileName();
        if (report.written.contains(relative))
            checkPoolFile(QDir(w.program).filePath(relative), pool.pool);
    }
    // Whatever lies under Bitmaps/ without the ending .png must pass as a BMP, so a file of
    // another kind there is a fault.
    for (const QString& file : files) {
        if (file.startsWith(QLatin1String("Bitmaps/")) && file.endsWith(QLatin1String(".png")))
            checkSourcePicture(QDir(w.program).filePath(file));
        else if (file.startsWith(QLatin1String("Bitmaps/")))
            checkBitmap(QDir(w.program).filePath(file));
    }
    for (const QString& line : outputLines(report) + errorLines(report))
        require(!line.isEmpty(), QStringLiteral("an empty message line"));
    // Only the error lines must carry the prefix; ordinary output lines need only not be empty.
    for (const QString& line : errorLines(report))
        require(line.startsWith(QLatin1String("velmora-import: ")),
                QStringLiteral("a message line without the program's name: %1").arg(line));
    QDir(w.program).removeRecursively();
    return report;
}

} // namespace vel::fuzz
