// SPDX-License-Identifier: GPL-3.0-or-later
// The program folder as one transaction: an import killed at any moment,
// and two imports at once. A learner has studied the first edition of a
// pool (POOLS/TECH.TST and review.Tec); the run under test imports a second
// edition with pictures. Whatever moment a kill strikes, the next run of
// the importer leaves the folder as it was before the killed run or as the
// killed run would have left it, never a mix, with the learner's statuses
// under the name the program reads and no file of the importer's own left.

#include "files/FileIO.h"
#include "files/FolderLock.h"
#include "ImporterFixtures.h"

#include <csignal>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <sys/wait.h>
#include <unistd.h>

using namespace vel::importertest;
using vel::fileio::FaultInjector;

namespace {

QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    for (const QString& name : entries(dir))
        files.insert(name, readFile(QDir(dir).filePath(name)));
    return files;
}

// The names the importer makes for its own use: temporary files, second
// names, the intent record and the lock file.
QStringList importerNames(const QString& dir) {
    return entries(dir).filter(QStringLiteral(".velmora-import"));
}

// The picture given for figure T-i, written once for the whole test.
QString pictureFile(int i) {
    return inputWrittenOnce(QStringLiteral("t%1.png").arg(i), pictureBytes(160 + i, 100));
}

// A program folder where the learner studied the first edition, and the
// inputs of a second edition with its pictures.
struct Studied {
    QTemporaryDir dir;
    QString program;
    ImportOptions options;
    QByteArray review;

    explicit Studied(int pictures, bool carried = true) {
        program = QDir(dir.path()).filePath(QStringLiteral("program"));
        // The editions' texts and the pictures are the same for every run,
        // and read once: what is tried here is the writing. The program
        // itself, run by some of the tests, reads in its reader processes.
        const QString first =
            inputWrittenOnce(QStringLiteral("first.txt"), utf8Text(generatedText(u'T', 2, 2, 3)));
        ImportOptions once;
        once.readInProcess = &readOnce();
        const ImportReport made = importInto(program, {first}, once);
        QVERIFY2(made.exitCode == ExitWritten, qPrintable(errors(made)));
        // Twelve questions: right, wrong, unanswered in turn (one byte short
        // where the review cannot be carried and is set aside).
        for (int q = 0; q < (carried ? 12 : 11); ++q)
            review += char(q % 3 == 0 ? 0 : q % 3 == 1 ? 2 : 255);
        writeFile(program, QStringLiteral("review.Tec"), review);
        options.inputs = {
            inputWrittenOnce(QStringLiteral("second.txt"), utf8Text(generatedText(u'T', 2, 2, 4)))};
        for (int i = 1; i <= pictures; ++i)
            options.figures.append({QStringLiteral("T-%1").arg(i), pictureFile(i)});
        options.outputDir = program;
        options.readInProcess = &readOnce();
    }

    QStringList arguments() const {
        QStringList a{QStringLiteral("-o"), program};
        for (const FigureOption& f : options.figures)
            a << QStringLiteral("--figure") << f.name + u'=' + f.path;
        return a + options.inputs;
    }
};

// The folder before the run and after it, as a run that is not cut short
// leaves it.
struct States {
    QMap<QString, QByteArray> before, after;
};

States states(int pictures, bool carried) {
    States s;
    Studied study(pictures, carried);
    s.before = snapshot(study.program);
    const ImportReport report = runImport(study.options);
    if (report.exitCode != ExitWritten)
        qWarning("%s", qPrintable(errors(report)));
    s.after = snapshot(study.program);
    return s;
}

// What the next run finds and leaves: old or new as a whole, the
// learner's statuses at review.Tec (or set aside under the kept name), and
// nothing of the importer's own.
void checkNextRun(Studied& study, const States& s, const QString& at, int& old, int& fresh) {
    // A check of the new edition alone: it finishes what it finds first,
    // and says so.
    const bool record =
        QFileInfo::exists(QDir(study.program).filePath(QStringLiteral(".velmora-import.journal")));
    ImportOptions check = study.options;
    check.figures.clear();
    check.checkOnly = true;
    const ImportReport next = runImport(check);
    QVERIFY2(next.exitCode == ExitWritten, qPrintable(at + u' ' + errors(next)));
    QCOMPARE(errors(next).contains(QStringLiteral("was cut short after it had begun to put its "
                                                  "files in place; it is now completed")),
             record);
    const QMap<QString, QByteArray> now = snapshot(study.program);
    QVERIFY2(now == s.before || now == s.after,
             qPrintable(at + QStringLiteral(": ") + entries(study.program).join(u' ')));
    QVERIFY2(importerNames(study.program).isEmpty(), qPrintable(at));
    const QString kept =
        QStringLiteral("review.Tec.kept-") + QDate::currentDate().toString(Qt::ISODate);
    if (now == s.before) {
        ++old;
        QCOMPARE(now.value(QStringLiteral("review.Tec")), study.review);
    } else {
        ++fresh;
        QCOMPARE(now.value(kept), study.review);
        if (s.after.contains(QStringLiteral("review.Tec")))
            QVERIFY(now.contains(QStringLiteral("review.Tec")));
    }
}

} // namespace

class TestImporterTransaction : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultInjector::reset(); }
    void killedAtEveryOperation_data();
    void killedAtEveryOperation();
    void killedAtRandomMoments();
    void twoImportsAtOnce_data();
    void twoImportsAtOnce();
    void intentRecordOfAnotherProgram_data();
    void intentRecordOfAnotherProgram();
    void leftoversOfKilledRuns_data();
    void leftoversOfKilledRuns();
};

void TestImporterTransaction::killedAtEveryOperation_data() {
    QTest::addColumn<bool>("carried");
    QTest::addColumn<int>("pictures");
    QTest::newRow("statuses carried over, with pictures") << true << 3;
    QTest::newRow("the review set aside") << false << 0;
}

// The run is killed, in a child process, just before each operation of
// the file layer in turn: every moment at which the folder can change.
void TestImporterTransaction::killedAtEveryOperation() {
    QFETCH(bool, carried);
    QFETCH(int, pictures);
    const States s = states(pictures, carried);
    QVERIFY(s.after != s.before);
    int operations = 0;
    {
        Studied study(pictures, carried);
        FaultInjector::reset();
        const ImportReport report = runImport(study.options);
        operations = FaultInjector::operations();
        QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    }
    QVERIFY(operations > 20);
    int old = 0, fresh = 0;
    for (int n = 1; n <= operations; ++n) {
        Studied study(pictures, carried);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FaultInjector::reset();
            FaultInjector::killAtNth(n);
            runImport(study.options);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QStringLiteral("operation %1").arg(n)));
        checkNextRun(study, s, QStringLiteral("killed at operation %1").arg(n), old, fresh);
        if (QTest::currentTestFailed())
            return;
    }
    // Kills before the intent record leave the old folder, kills after it the new.
    QVERIFY(old > 0 && fresh > 0);
}

// The real program, killed with SIGKILL at random moments of its run: 80
// kills, at delays spread over the time a whole run takes, from a fixed
// seed so that a failure comes again.
void TestImporterTransaction::killedAtRandomMoments() {
    constexpr int kills = 80;
    constexpr int pictures = 12;
    States s = states(pictures, true);
    qint64 runTime = 0;
    {
        Studied study(pictures);
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(QStringLiteral(VELMORA_IMPORT_EXE), study.arguments());
        QVERIFY(process.waitForFinished(60000));
        runTime = timer.nsecsElapsed() / 1000;
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QCOMPARE(snapshot(study.program).keys(), s.after.keys());
        // The program's own run is what a killed run of it is measured by.
        s.after = snapshot(study.program);
    }
    QRandomGenerator random(20261224);
    int old = 0, fresh = 0;
    for (int k = 0; k < kills; ++k) {
        Studied study(pictures);
        const qint64 delay = random.bounded(runTime + runTime / 5);
        QProcess process;
        process.start(QStringLiteral(VELMORA_IMPORT_EXE), study.arguments());
        QVERIFY(process.waitForStarted());
        ::usleep(useconds_t(delay));
        ::kill(pid_t(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(60000));
        checkNextRun(study, s, QStringLiteral("kill %1 after %2 us").arg(k).arg(delay), old, fresh);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d kills left the folder as it was, %d as the run would have", old, fresh);
}

void TestImporterTransaction::twoImportsAtOnce_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("two runs started together") << false;
    QTest::newRow("a run while another process holds the folder") << true;
}

// One run writes; the other waits for it and then finds everything done,
// or, while the folder stays held, refuses after a few seconds, naming the
// process that holds it. The folder is whole either way.
void TestImporterTransaction::twoImportsAtOnce() {
    QFETCH(bool, held);
    States s = states(2, true);
    Studied study(2);
    vel::fileio::FolderLock lock;
    if (held) {
        qint64 holder = 0;
        QCOMPARE(lock.take(study.program, QDir(study.program).filePath(".velmora-import.lock"), 0,
                           holder),
                 0);
    }
    if (!held) {
        // What the program's own run leaves, to measure the two by.
        Studied alone(2);
        QProcess run;
        run.start(QStringLiteral(VELMORA_IMPORT_EXE), alone.arguments());
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(snapshot(alone.program).keys(), s.after.keys());
        s.after = snapshot(alone.program);
    }
    QProcess first, second;
    QElapsedTimer timer;
    timer.start();
    first.start(QStringLiteral(VELMORA_IMPORT_EXE), study.arguments());
    second.start(QStringLiteral(VELMORA_IMPORT_EXE), study.arguments());
    QVERIFY(first.waitForStarted() && second.waitForStarted());
    const qint64 pids[] = {first.processId(), second.processId()};
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(first.readAllStandardError()) +
                        QString::fromLocal8Bit(second.readAllStandardError());
    if (held) {
        QVERIFY2(timer.elapsed() >= 4500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(first.exitCode(), int(ExitFailed));
        QCOMPARE(second.exitCode(), int(ExitFailed));
        QVERIFY2(err.count(QStringLiteral("is being written by another import (process %1)")
                               .arg(::getpid())) == 2,
                 qPrintable(err));
        QCOMPARE(lock.release(), 0);
        QCOMPARE(snapshot(study.program), s.before);
        return;
    }
    // One writes. The other waited for it and found the new edition in
    // place with its review carried, changing nothing; or, on a machine so
    // busy that the first took longer than the wait, it refused, naming the
    // first.
    const QString out1 = QString::fromLocal8Bit(first.readAllStandardOutput());
    const QString out2 = QString::fromLocal8Bit(second.readAllStandardOutput());
    const bool firstWrote = out1.contains(QStringLiteral("Written: "));
    QVERIFY2(firstWrote != out2.contains(QStringLiteral("Written: ")), qPrintable(out1 + out2));
    const QProcess& writer = firstWrote ? first : second;
    const QProcess& waiter = firstWrote ? second : first;
    QCOMPARE(writer.exitCode(), 0);
    const QString waited = firstWrote ? out2 : out1;
    if (waiter.exitCode() == 0) {
        QVERIFY2(waited.contains(QStringLiteral("Unchanged: POOLS/TECH.TST")), qPrintable(waited));
        QVERIFY2(waited.contains(QStringLiteral("every status stays with its question")),
                 qPrintable(waited));
    } else {
        QCOMPARE(waiter.exitCode(), int(ExitFailed));
        QVERIFY2(err.contains(QStringLiteral("is being written by another import (process %1)")
                                  .arg(pids[firstWrote ? 0 : 1])),
                 qPrintable(err));
    }
    QCOMPARE(snapshot(study.program), s.after);
    QVERIFY(importerNames(study.program).isEmpty());
}

void TestImporterTransaction::intentRecordOfAnotherProgram_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("why");
    QTest::newRow("not an intent record")
        << QByteArray("rename POOLS/TECH.TST /etc/passwd\n") << "not in the form of a journal";
    QTest::newRow("a rename onto a file of another name")
        << QByteArray("velmora file set 1\nforward\nwrite POOLS/TECH.TST "
                      "POOLS/.GENERAL.TST.velmora-import-1-0 -\nend\n")
        << "names a file the program never writes";
    QTest::newRow("a rename from another folder")
        << QByteArray("velmora file set 1\nforward\nwrite POOLS/TECH.TST "
                      "Bitmaps/.TECH.TST.velmora-import-1-0 -\nend\n")
        << "names a file the program never writes";
    QTest::newRow("too large") << QByteArray(2 << 20, 'x') << "larger than 1024 KB";
    // Where the run may give a file away (as root), a new file of another
    // user's that an intent record names is not put in place.
    if (::geteuid() == 0)
        QTest::newRow("a new file of another user's")
            << QByteArray("velmora file set 1\nforward\nwrite POOLS/GENERAL.TST "
                          "POOLS/.GENERAL.TST.velmora-import-1-0 -\nend\n")
            << "is not a file this program wrote";
}

// An intent record the importer did not write is followed in nothing: the run
// refuses, names it and leaves the folder as it is.
void TestImporterTransaction::intentRecordOfAnotherProgram() {
    QFETCH(QByteArray, record);
    QFETCH(QString, why);
    Studied study(0);
    writeFile(study.program, QStringLiteral("POOLS/.GENERAL.TST.velmora-import-1-0"), "planted");
    QVERIFY(::chown(QFile::encodeName(
                        QDir(study.program)
                            .filePath(QStringLiteral("POOLS/.GENERAL.TST.velmora-import-1-0")))
                        .constData(),
                    65534, 65534) == 0 ||
            ::geteuid() != 0);
    writeFile(study.program, QStringLiteral("Bitmaps/.TECH.TST.velmora-import-1-0"), "planted");
    writeFile(study.program, QStringLiteral(".velmora-import.journal"), record);
    const QMap<QString, QByteArray> before = snapshot(study.program);
    const ImportReport report = runImport(study.options);
    QCOMPARE(report.exitCode, int(ExitFailed));
    QVERIFY2(errors(report).contains(why), qPrintable(errors(report)));
    QVERIFY2(errors(report).contains(QDir(study.program).filePath(".velmora-import.journal")),
             qPrintable(errors(report)));
    QCOMPARE(snapshot(study.program), before);
}

void TestImporterTransaction::leftoversOfKilledRuns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("live"); // the process that made it still runs
    QTest::addColumn<bool>("removed");
    QTest::newRow("a new pool of a killed import")
        << "POOLS/.TECH.TST.velmora-import-%1-3" << false << true;
    QTest::newRow("a second name of a killed import")
        << "Bitmaps/.T-1.bmp.velmora-import-%1-4-old" << false << true;
    QTest::newRow("a review save of a killed program") << ".review.Tec.new-%1-0" << false << true;
    QTest::newRow("a review save on its way") << ".review.Tec.new-%1-0" << true << false;
    QTest::newRow("a file of the learner's of a like name")
        << "review.Tec.new-%1-0" << false << false;
}

// The next import removes what killed runs left, before anything else, and
// leaves a review save of a program that still runs alone.
void TestImporterTransaction::leftoversOfKilledRuns() {
    QFETCH(QString, name);
    QFETCH(bool, live);
    QFETCH(bool, removed);
    Studied study(0);
    writeFile(study.program, QStringLiteral("Bitmaps/T-1.bmp"), "a figure");
    qint64 pid = ::getpid();
    if (!live) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0);
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        pid = child;
    }
    const QString path = QDir(study.program).filePath(name.arg(pid));
    // A second name is one of a file still in place, as a run killed
    // before its intent record leaves it.
    const QString figure = QDir(study.program).filePath(QStringLiteral("Bitmaps/T-1.bmp"));
    if (name.endsWith(QStringLiteral("-old")))
        QVERIFY(::link(QFile::encodeName(figure).constData(),
                       QFile::encodeName(path).constData()) == 0);
    else
        writeFile(path, "left behind");
    ImportOptions check = study.options;
    check.checkOnly = true;
    const ImportReport report = runImport(check);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(!QFileInfo::exists(path), removed);
}

QTEST_GUILESS_MAIN(TestImporterTransaction)
#include "tst_importer_transaction.moc"
