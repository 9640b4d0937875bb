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
#include "format/FolderTransaction.h"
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
        // Twelve questions studied (one byte short where the review cannot
        // be carried and is set aside).
        importStudiedFirstEdition(program, carried ? 12 : 11, review);
        options.inputs = {secondEditionInput()};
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

// The folder without the names of the importer's own that nothing reads.
QMap<QString, QByteArray> withoutImporterNames(QMap<QString, QByteArray> files) {
    for (const QString& name : files.keys())
        if (name.contains(QStringLiteral(".velmora-import")))
            files.remove(name);
    return files;
}

// What the next run finds and leaves: old or new as a whole, the
// learner's statuses at review.Tec (or set aside under the kept name), and
// nothing of the importer's own.
void checkNextRun(Studied& study, const States& s, const QString& at, int& old, int& fresh) {
    // A check of the new edition alone writes nothing, and says whether an
    // import was cut short.
    const bool record =
        QFileInfo::exists(QDir(study.program).filePath(QStringLiteral(".velmora-import.journal")));
    ImportOptions check = study.options;
    check.figures.clear();
    check.checkOnly = true;
    const QMap<QString, QByteArray> killed = snapshot(study.program);
    const ImportReport next = runImport(check);
    QVERIFY2(next.exitCode == ExitWritten, qPrintable(at + u' ' + errors(next)));
    QCOMPARE(errors(next).contains(
                 QStringLiteral("was cut short (%1 records it): the next import, "
                                "or the first of the program and its tools to "
                                "read the folder, completes it")
                     .arg(QDir(study.program).filePath(QStringLiteral(".velmora-import.journal")))),
             record);
    QCOMPARE(snapshot(study.program), killed);
    // The first program to read the folder finishes the import, as the
    // next import would.
    {
        vel::FolderReading reading;
        QCOMPARE(reading.take(study.program + u'/'), vel::FolderReading::State::Whole);
        QCOMPARE(reading.told().join(u' ').contains(QStringLiteral("it is now completed")), record);
    }
    const QMap<QString, QByteArray> now = withoutImporterNames(snapshot(study.program));
    QVERIFY2(now == s.before || now == s.after,
             qPrintable(at + QStringLiteral(": ") + entries(study.program).join(u' ')));
    // The next import removes what the killed one left.
    ImportOptions again = study.options;
    const ImportReport tidy = runImport(again);
    QVERIFY2(tidy.exitCode == ExitWritten, qPrintable(at + u' ' + errors(tidy)));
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
    void plantedRecord_data();
    void plantedRecord();
    void recordOfFilesBesidePoolsAndFigures_data();
    void recordOfFilesBesidePoolsAndFigures();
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
        QVERIFY2(importKilledAt(n, study.options),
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

void TestImporterTransaction::plantedRecord_data() {
    QTest::addColumn<QByteArray>("record"); // %1: the home folder beside the program folder
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("link"); // made in the program folder, to the home folder
    QTest::newRow("undo: a key file outside, by its full path")
        << QByteArray("undo\nwrite %1/.ssh/id_ed25519 %1/.ssh/.id_ed25519.velmora-import-1-0 -\n")
        << "none of the program's files"
        << "";
    QTest::newRow("undo: a thesis, up and out of the folder")
        << QByteArray("undo\nlink ../home/thesis.tex ../home/.thesis.tex.velmora-import-1-0 -\n")
        << "none of the program's files"
        << "";
    QTest::newRow("undo: a folder outside")
        << QByteArray("undo\nfolder ../home/empty\nwrite POOLS/TECH.TST "
                      "POOLS/.TECH.TST.velmora-import-1-0 -\n")
        << "none of the program's files"
        << "";
    QTest::newRow("forward: a login script replaced by a planted file")
        << QByteArray("forward\nwrite %1/.profile %1/..profile.velmora-import-1-0 -\n")
        << "none of the program's files"
        << "";
    QTest::newRow("forward: a login script by a name of the program's through a link")
        << QByteArray("forward\nwrite POOLS/TECH.TST POOLS/.TECH.TST.velmora-import-1-0 -\n")
        << "goes through"
        << "POOLS";
    QTest::newRow("undo: a figure's name through a link")
        << QByteArray("undo\nwrite Bitmaps/thesis.bmp Bitmaps/.thesis.bmp.velmora-import-1-0 -\n")
        << "goes through"
        << "Bitmaps";
    QTest::newRow("undo: the file a review link leads to, without its second name")
        << QByteArray("undo\nwrite %1/thesis.tex %1/.thesis.tex.velmora-import-1-0 -\n")
        << "none of the program's files"
        << "review.Tec";
}

// A program folder someone hands over, holding an intent record of its
// own making: a check, an import and every program that reads the folder
// follow it in nothing; each says so, and nothing outside the folder (nor
// in it) changes.
void TestImporterTransaction::plantedRecord() {
    QFETCH(QByteArray, record);
    QFETCH(QString, why);
    QFETCH(QString, link);
    Studied study(0);
    const QString home = QDir(study.dir.path()).filePath(QStringLiteral("home"));
    writeFile(home, QStringLiteral(".ssh/id_ed25519"), "a key");
    writeFile(home, QStringLiteral(".ssh/.id_ed25519.velmora-import-1-0"), "planted");
    writeFile(home, QStringLiteral("thesis.tex"), "three years of work");
    writeFile(home, QStringLiteral(".thesis.tex.velmora-import-1-0"), "planted");
    writeFile(home, QStringLiteral("thesis.bmp"), "a picture of the learner's");
    writeFile(home, QStringLiteral(".thesis.bmp.velmora-import-1-0"), "planted");
    writeFile(home, QStringLiteral(".profile"), "the login script");
    writeFile(home, QStringLiteral("..profile.velmora-import-1-0"), "planted");
    writeFile(home, QStringLiteral("TECH.TST"), "the learner's own");
    writeFile(home, QStringLiteral(".TECH.TST.velmora-import-1-0"), "planted");
    QVERIFY(QDir().mkpath(QDir(home).filePath(QStringLiteral("empty"))));
    if (!link.isEmpty()) {
        const QString name = QDir(study.program).filePath(link);
        QVERIFY(QFile::remove(name) || QDir(name).removeRecursively());
        QVERIFY(QFile::link(link == QLatin1String("review.Tec")
                                ? QDir(home).filePath(QStringLiteral("thesis.tex"))
                                : home,
                            name));
    }
    writeFile(study.program, QStringLiteral(".velmora-import.journal"),
              "velmora file set 1\n" + QString::fromLatin1(record).arg(home).toLocal8Bit() +
                  "end\n");
    auto hidden = [](const QString& dir) {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::System))
            files.insert(name, readFile(QDir(dir).filePath(name)));
        return files;
    };
    const QMap<QString, QByteArray> homeBefore = hidden(home), sshBefore = hidden(home + "/.ssh"),
                                    programBefore = hidden(study.program);
    const QMap<QString, QByteArray> before = snapshot(study.program);
    auto unchanged = [&] {
        QCOMPARE(hidden(home), homeBefore);
        QCOMPARE(hidden(home + "/.ssh"), sshBefore);
        QVERIFY(QFileInfo(QDir(home).filePath(QStringLiteral("empty"))).isDir());
        QCOMPARE(snapshot(study.program), before);
    };
    const QString journal = QDir(study.program).filePath(".velmora-import.journal");

    // The check says so and writes nothing at all, no lock file either.
    ImportOptions check = study.options;
    check.checkOnly = true;
    const ImportReport checked = runImport(check);
    QVERIFY2(errors(checked).contains(journal + QStringLiteral(" cannot be followed")) &&
                 errors(checked).contains(why),
             qPrintable(errors(checked)));
    unchanged();
    QCOMPARE(hidden(study.program), programBefore);
    // The import refuses, and every program reading the folder reads none of it.
    const ImportReport imported = runImport(study.options);
    QCOMPARE(imported.exitCode, int(ExitFailed));
    QVERIFY2(errors(imported).contains(why), qPrintable(errors(imported)));
    unchanged();
    vel::FolderReading reading;
    QCOMPARE(reading.take(study.program + u'/'), vel::FolderReading::State::CutShort);
    QVERIFY2(reading.told().join(u' ').contains(why), qPrintable(reading.told().join(u' ')));
    unchanged();
}

void TestImporterTransaction::recordOfFilesBesidePoolsAndFigures_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("after"); // at the target once followed; empty: none there
    QTest::addColumn<bool>("followed");
    QTest::newRow("forward: the rule citations beside a pool")
        << QByteArray("forward\nwrite POOLS/TECH.FCC POOLS/.TECH.FCC.velmora-import-1-0 -\n")
        << "POOLS/TECH.FCC" << QByteArray("citations") << true;
    QTest::newRow("forward: a figure's picture of its source")
        << QByteArray("forward\nwrite Bitmaps/T-1.png Bitmaps/.T-1.png.velmora-import-1-0 -\n")
        << "Bitmaps/T-1.png" << QByteArray("picture") << true;
    QTest::newRow("forward: an earlier picture of its source removed")
        << QByteArray("forward\nremove Bitmaps/T-2.png - Bitmaps/.T-2.png.velmora-import-1-1-old\n")
        << "Bitmaps/T-2.png" << QByteArray() << true;
    QTest::newRow("undo: an earlier picture of its source put back")
        << QByteArray("undo\nremove Bitmaps/T-2.png - Bitmaps/.T-2.png.velmora-import-1-1-old\n")
        << "Bitmaps/T-2.png" << QByteArray("earlier picture") << true;
    QTest::newRow("the explanations beside a pool, which only the install writes")
        << QByteArray("forward\nwrite POOLS/TECH.WHY POOLS/.TECH.WHY.velmora-import-1-0 -\n")
        << "POOLS/TECH.WHY" << QByteArray() << false;
    QTest::newRow("a figure's picture of another kind")
        << QByteArray("forward\nwrite Bitmaps/T-1.jpg Bitmaps/.T-1.jpg.velmora-import-1-0 -\n")
        << "Bitmaps/T-1.jpg" << QByteArray() << false;
    QTest::newRow("citations beside no pool of the catalogue")
        << QByteArray("forward\nwrite POOLS/NOTES.FCC POOLS/.NOTES.FCC.velmora-import-1-0 -\n")
        << "POOLS/NOTES.FCC" << QByteArray() << false;
}

// The files an import writes beside the pools and the figures (the rule
// citations, the pictures of the figures' sources, and the removal of one
// an earlier import left) are among the names its recovery follows, and
// the same kinds of name for files it never writes are not.
void TestImporterTransaction::recordOfFilesBesidePoolsAndFigures() {
    QFETCH(QByteArray, record);
    QFETCH(QString, target);
    QFETCH(QByteArray, after);
    QFETCH(bool, followed);
    Studied study(0);
    for (const char* name :
         {"POOLS/.TECH.WHY.velmora-import-1-0", "Bitmaps/.T-1.jpg.velmora-import-1-0",
          "POOLS/.NOTES.FCC.velmora-import-1-0"})
        writeFile(study.program, QString::fromLatin1(name), "planted");
    writeFile(study.program, QStringLiteral("POOLS/.TECH.FCC.velmora-import-1-0"), "citations");
    writeFile(study.program, QStringLiteral("Bitmaps/.T-1.png.velmora-import-1-0"), "picture");
    // For a removal, the earlier picture and its second name as the commit
    // leaves them: both names before the removal, the second alone after it.
    const QString second =
        QDir(study.program).filePath(QStringLiteral("Bitmaps/.T-2.png.velmora-import-1-1-old"));
    if (record.contains("remove")) {
        const QString earlier =
            writeFile(study.program, QStringLiteral("Bitmaps/T-2.png"), "earlier picture");
        if (record.startsWith("undo"))
            QVERIFY(QFile::rename(earlier, second));
        else
            QVERIFY(::link(QFile::encodeName(earlier).constData(),
                           QFile::encodeName(second).constData()) == 0);
    }
    writeFile(study.program, QStringLiteral(".velmora-import.journal"),
              "velmora file set 1\n" + record + "end\n");
    const QMap<QString, QByteArray> before = snapshot(study.program);
    vel::FolderReading reading;
    const vel::FolderReading::State state = reading.take(study.program + u'/');
    const QString told = reading.told().join(u' ');
    const QString path = QDir(study.program).filePath(target);
    if (!followed) {
        QCOMPARE(state, vel::FolderReading::State::CutShort);
        QVERIFY2(told.contains(QStringLiteral("none of the program's files")), qPrintable(told));
        QCOMPARE(snapshot(study.program), before);
        QVERIFY(vel::importCutShort(study.program + u'/'));
        return;
    }
    QCOMPARE(state, vel::FolderReading::State::Whole);
    QVERIFY2(told.contains(record.startsWith("undo") ? QStringLiteral("it is now undone")
                                                     : QStringLiteral("it is now completed")),
             qPrintable(told));
    QVERIFY(!vel::importCutShort(study.program + u'/'));
    QCOMPARE(QFileInfo::exists(path), !after.isEmpty());
    if (!after.isEmpty())
        QCOMPARE(readFile(path), after);
    QVERIFY(!QFileInfo::exists(second));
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
    // A check leaves it; the next import removes it, where it is one of a
    // run that is gone.
    ImportOptions check = study.options;
    check.checkOnly = true;
    ImportReport report = runImport(check);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QVERIFY(QFileInfo::exists(path));
    report = runImport(study.options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(!QFileInfo::exists(path), removed);
}

QTEST_GUILESS_MAIN(TestImporterTransaction)
#include "tst_importer_transaction.moc"
