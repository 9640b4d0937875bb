// SPDX-License-Identifier: GPL-3.0-or-later
// Faults while the importer writes a run of three files (a pool that
// replaces an old one, a new pool and a figure that replaces an old one):
// every operation of the file layer failing in turn, a full disk, the file
// size limit of the kernel, a folder that may not be written, the folder
// taken away half-way, and a symbolic link or a folder where a pool file
// goes. After each failure the program folder is byte for byte what it was,
// with nothing added, and the message names the file and the reason.
//
// The read-only folder needs the kernel to refuse something; run as root,
// the importer is started as user nobody through setpriv.

#include "files/FileIO.h"
#include "ImporterFixtures.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstring>
#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel::importertest;
using vel::fileio::FaultInjector;
using vel::fileio::Op;

namespace {

QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    for (const QString& name : entries(dir))
        files.insert(name, readFile(QDir(dir).filePath(name)));
    return files;
}

QStringList poolText(QChar letter, const QString& figure = QString()) {
    QStringList lines = generatedText(letter, 1, 1, 2);
    if (!figure.isEmpty())
        lines[lines.indexOf(
            QStringLiteral("What is asked in question %1?").arg(letter + QStringLiteral("1A01")))] =
            QStringLiteral("What does Figure %1 show?").arg(figure);
    return lines;
}

// A program folder with an old Technician pool, an old figure T-1 and a
// review file, and the inputs of a run that replaces the pool and the
// figure and adds a General pool.
struct Fixture {
    QTemporaryDir dir;
    QString program;
    ImportOptions options;
    QMap<QString, QByteArray> before;

    Fixture() {
        program = QDir(dir.path()).filePath(QStringLiteral("program"));
        writeFile(program, QStringLiteral("POOLS/TECH.TST"), "old Technician pool\r\n");
        writeFile(program, QStringLiteral("Bitmaps/T-1.bmp"), pictureBytes(3, 3, "BMP"));
        writeFile(program, QStringLiteral("review.tec"), QByteArray("\x00\x02\xff", 3));
        options.inputs = {
            inputWrittenOnce(QStringLiteral("tech.txt"),
                             utf8Text(poolText(u'T', QStringLiteral("T-1")))),
            inputWrittenOnce(QStringLiteral("general.txt"), utf8Text(poolText(u'G')))};
        options.figures = {{QStringLiteral("T-1"),
                            inputWrittenOnce(QStringLiteral("t1.png"), pictureBytes(40, 20))}};
        options.outputDir = program;
        options.readInProcess = &readOnce();
        before = snapshot(program);
    }
};

const QStringList runFiles{QStringLiteral("POOLS/GENERAL.TST"), QStringLiteral("POOLS/GENERAL.FCC"),
                           QStringLiteral("POOLS/TECH.TST"), QStringLiteral("POOLS/TECH.FCC"),
                           QStringLiteral("Bitmaps/T-1.bmp")};
// The names a run works on besides the files it writes: the folders, the
// lock file, the intent record of its renames and the review files it looks at.
const QStringList runNames{QStringLiteral("POOLS ("), QStringLiteral("Bitmaps ("),
                           QStringLiteral(".velmora-import.lock"),
                           QStringLiteral(".velmora-import.journal"), QStringLiteral("review.")};

// A failed run: its exit code, the folder as it was, a message naming one
// of the run's files (or a name it works on, the program folder itself
// among them) and the reason, and nothing reported written.
void checkFailed(const ImportReport& report, const Fixture& f, const QString& reason) {
    const QString text = errors(report);
    QCOMPARE(report.exitCode, int(ExitFailed));
    QVERIFY2(report.written.isEmpty(), qPrintable(report.written.join(u", ")));
    QVERIFY2(text.contains(reason), qPrintable(text));
    const QStringList names = runFiles + runNames;
    QVERIFY2(std::any_of(names.begin(), names.end(),
                         [&](const QString& file) {
                             return text.contains(QDir(f.program).filePath(file));
                         }) ||
                 text.contains(f.program + QStringLiteral(" (")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("nothing was written")), qPrintable(text));
    QCOMPARE(snapshot(f.program), f.before);
}

} // namespace

class TestImporterWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultInjector::reset(); }
    void everyOperationFailing_data();
    void everyOperationFailing();
    void fileSizeLimitOfTheKernel();
    void folderThatMayNotBeWritten();
    void whatLiesAtAPoolFile_data();
    void whatLiesAtAPoolFile();
    void foldersOnTheWay_data();
    void foldersOnTheWay();
    void whatLiesAtTheReviewFile_data();
    void whatLiesAtTheReviewFile();
};

void TestImporterWriteFaults::everyOperationFailing_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("reason");
    QTest::newRow("input/output error") << EIO << QString::fromLocal8Bit(std::strerror(EIO));
    QTest::newRow("disk full") << ENOSPC << QString::fromLocal8Bit(std::strerror(ENOSPC));
    // What the kernel says when the folder is taken away under the run.
    QTest::newRow("the folder removed half-way")
        << ENOENT << QString::fromLocal8Bit(std::strerror(ENOENT));
}

// The operations of a whole run are counted first; then each fails in turn,
// and each write is cut short once too, as a full disk does at its last
// block. A failure the run cannot ignore leaves the folder as it was; the
// only ones it can ignore come after every file is in place (the folder's
// sync, the removal of an old file kept aside, which is then reported).
void TestImporterWriteFaults::everyOperationFailing() {
    QFETCH(int, err);
    QFETCH(QString, reason);
    QMap<QString, QByteArray> after;
    int operations = 0;
    {
        Fixture f;
        FaultInjector::reset();
        const ImportReport report = runImport(f.options);
        operations = FaultInjector::operations();
        QCOMPARE(report.exitCode, int(ExitWritten));
        QStringList written = report.written;
        written.sort();
        QStringList expected = runFiles;
        expected.sort();
        QCOMPARE(written, expected);
        after = snapshot(f.program);
    }
    QVERIFY(operations >= 3 * 5);
    for (int n = 1; n <= operations; ++n) {
        for (const bool shortWrite : {false, true}) {
            Fixture f;
            FaultInjector::reset();
            if (shortWrite) {
                FaultInjector::shortNth(n, Op::Write);
                FaultInjector::alsoFailNth(n + 1, err, Op::Write);
            } else {
                FaultInjector::failNth(n, err);
            }
            const ImportReport report = runImport(f.options);
            FaultInjector::reset();
            const QString at =
                QStringLiteral("operation %1%2: %3")
                    .arg(n)
                    .arg(shortWrite ? QStringLiteral(" (short write)") : QString(), errors(report));
            if (report.exitCode == ExitWritten) {
                // Only the steps after the last file is in place may fail.
                QMap<QString, QByteArray> now = snapshot(f.program);
                for (const Finding& w : report.warnings) {
                    for (const QString& name : now.keys()) {
                        if (w.text.contains(QDir(f.program).filePath(name)))
                            now.remove(name);
                    }
                }
                QVERIFY2(now == after, qPrintable(at));
                continue;
            }
            checkFailed(report, f, reason);
            if (QTest::currentTestFailed())
                qWarning("%s", qPrintable(at));
            QVERIFY(!QTest::currentTestFailed());
        }
    }
}

void TestImporterWriteFaults::fileSizeLimitOfTheKernel() {
    Fixture f;
    ImportReport report;
    {
        vel::test::FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        report = runImport(f.options);
    }
    checkFailed(report, f, QString::fromLocal8Bit(std::strerror(EFBIG)));
}

// The POOLS folder may not be written: as root the importer runs as user
// nobody on a folder that is root's.
void TestImporterWriteFaults::folderThatMayNotBeWritten() {
    Fixture f;
    const QString pools = QDir(f.program).filePath(QStringLiteral("POOLS"));
    QStringList arguments{QStringLiteral("-o"), f.program, QStringLiteral("--figure"),
                          QStringLiteral("T-1=") + f.options.figures.first().path};
    arguments += f.options.inputs;
    QString program = QStringLiteral(VELMORA_IMPORT_EXE);
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        // Nobody may read the inputs and enter the folders, not write them.
        for (QString p = f.program; p.startsWith(f.dir.path()); p = QFileInfo(p).path())
            QVERIFY(::chmod(QFile::encodeName(p).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
        const QString inputs = QFileInfo(f.options.inputs.first()).path();
        QVERIFY(::chmod(QFile::encodeName(inputs).constData(), 0755) == 0);
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                    arguments;
        program = setpriv;
    } else {
        QVERIFY(::chmod(QFile::encodeName(pools).constData(), 0555) == 0);
    }
    QProcess process;
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(60000));
    ::chmod(QFile::encodeName(pools).constData(), 0755);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitCode(), int(ExitFailed));
    QVERIFY2(err.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("nothing was written")), qPrintable(err));
    QVERIFY2(err.contains(pools), qPrintable(err));
    QCOMPARE(snapshot(f.program), f.before);
}

void TestImporterWriteFaults::whatLiesAtAPoolFile_data() {
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a symbolic link") << true << "it is a symbolic link";
    QTest::newRow("a folder") << false << "it is a folder";
}

// Nothing is written, neither the pool nor the file a link leads to.
void TestImporterWriteFaults::whatLiesAtAPoolFile() {
    QFETCH(bool, link);
    QFETCH(QString, reason);
    Fixture f;
    const QString general = QDir(f.program).filePath(QStringLiteral("POOLS/GENERAL.TST"));
    if (link) {
        const QString elsewhere =
            writeFile(f.dir.path(), QStringLiteral("elsewhere.tst"), "the learner's own file");
        QVERIFY(QFile::link(elsewhere, general));
    } else {
        QVERIFY(QDir().mkpath(general + QStringLiteral("/inside")));
    }
    const QByteArray elsewhereBefore = readFile(QDir(f.dir.path()).filePath("elsewhere.tst"));
    f.before = snapshot(f.program);
    const ImportReport report = runImport(f.options);
    checkFailed(report, f, reason);
    QVERIFY(errors(report).contains(general));
    QCOMPARE(readFile(QDir(f.dir.path()).filePath("elsewhere.tst")), elsewhereBefore);
    QCOMPARE(QFileInfo(general).isSymLink(), link);
}

void TestImporterWriteFaults::foldersOnTheWay_data() {
    QTest::addColumn<QString>("folder"); // made a link to a folder elsewhere
    QTest::addColumn<bool>("another");   // the link is another user's
    QTest::newRow("POOLS, another user's link") << "POOLS" << true;
    QTest::newRow("Bitmaps, another user's link") << "Bitmaps" << true;
    QTest::newRow("the program folder, another user's link") << "" << true;
    QTest::newRow("POOLS, the user's own link") << "POOLS" << false;
}

// A folder on the way that is a link someone else could have planted
// refuses the run before anything is written, there or where it leads; the
// user's own link is followed.
void TestImporterWriteFaults::foldersOnTheWay() {
    QFETCH(QString, folder);
    QFETCH(bool, another);
    if (another && ::geteuid() != 0)
        QSKIP("giving a link to another user needs root");
    Fixture f;
    const QString elsewhere = QDir(f.dir.path()).filePath(QStringLiteral("elsewhere"));
    const QString moved = folder.isEmpty() ? f.program : QDir(f.program).filePath(folder);
    QVERIFY(QDir().rename(moved, elsewhere));
    QString link = moved;
    if (folder.isEmpty()) {
        link = QDir(f.dir.path()).filePath(QStringLiteral("via"));
        f.options.outputDir = link;
    }
    QVERIFY(QFile::link(elsewhere, link));
    if (another)
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);
    const QMap<QString, QByteArray> before = snapshot(elsewhere);
    const ImportReport report = runImport(f.options);
    if (!another) {
        QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(snapshot(elsewhere).contains(QStringLiteral("GENERAL.TST")));
        return;
    }
    QCOMPARE(report.exitCode, int(ExitFailed));
    QVERIFY2(errors(report).contains(QStringLiteral("cannot write into the folder %1 (it is a "
                                                    "symbolic link of another user's)")
                                         .arg(link)),
             qPrintable(errors(report)));
    QCOMPARE(snapshot(elsewhere), before);
    if (!folder.isEmpty()) {
        QFile::remove(link);
        QVERIFY(QDir().rename(elsewhere, moved));
        QCOMPARE(snapshot(f.program), f.before);
    }
}

void TestImporterWriteFaults::whatLiesAtTheReviewFile_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a FIFO") << true;
    QTest::newRow("a folder") << false;
}

// Something at the review file's name that the program cannot read is not
// taken for no review: the run refuses, without waiting on it, and writes
// nothing.
void TestImporterWriteFaults::whatLiesAtTheReviewFile() {
    QFETCH(bool, fifo);
    Fixture f;
    const QString review = QDir(f.program).filePath(QStringLiteral("review.tec"));
    QVERIFY(QFile::remove(review));
    const QByteArray name = QFile::encodeName(review);
    QVERIFY(fifo ? ::mkfifo(name.constData(), 0644) == 0 : ::mkdir(name.constData(), 0755) == 0);
    f.before = snapshot(f.program);
    const ImportReport report = runImport(f.options);
    QCOMPARE(report.exitCode, int(ExitFailed));
    QVERIFY2(errors(report).contains(QStringLiteral("%1 is no review file the program can read "
                                                    "(it is not a regular file)")
                                         .arg(review)),
             qPrintable(errors(report)));
    QVERIFY(errors(report).contains(QStringLiteral("nothing was written")));
    QCOMPARE(snapshot(f.program), f.before);
    struct stat info {};
    QVERIFY(::lstat(name.constData(), &info) == 0);
    QVERIFY(fifo ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
}

QTEST_GUILESS_MAIN(TestImporterWriteFaults)
#include "tst_importer_writefaults.moc"
