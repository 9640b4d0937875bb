// SPDX-License-Identifier: GPL-3.0-or-later
// The velmora-progress command: exit codes, its messages and the default
// folder.

#include "ProgressFixtures.h"

#include <QImage>
#include <QProcess>
#include <QtTest>

using progress_test::makePool;
using progress_test::writeFile;

namespace {

// Runs the built command as a separate process and checks it from outside: exit code, printed text
// and the picture files it leaves. A test fills a temporary folder with pools, starts the command
// through one shared helper, and compares the outcome held in this struct. The exit code cases are
// a table, where a setup word picks the files to create and the arguments are completed with the
// folder's path. The later tests copy the executable into such a folder, or have it write pictures
// there.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Negative codes keep failures of the process apart from the codes the table expects: -1 stays
// when the command does not start or is still running after 60 seconds, and -2 means it crashed.
// In the -1 case both texts stay empty.
Run run(const QString& exe, const QStringList& arguments) {
    QProcess p;
    p.start(exe, arguments);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class TestProgressCli : public QObject {
    Q_OBJECT

private slots:
    // The rows expect 0 for a report or help, 1 when no pool can be reported on, 2 for a bad
    // argument and 3 for a missing folder or a picture that cannot be written. Messages are
    // matched as substrings, so those that would go on with the temporary path stop just before
    // it.
    void exitCodes_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("arguments"); // %D stands for the folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // on stdout or stderr
        QTest::newRow("help") << "" << QStringList{"--help"} << 0
                              << "Usage: velmora-progress [OPTION]... [DIR]";
        QTest::newRow("unknown option")
            << "" << QStringList{"--bogus"} << 2 << "velmora-progress: unknown option '--bogus'";
        QTest::newRow("missing folder")
            << "" << QStringList{"%D/nowhere"} << 3 << "velmora-progress: there is no folder ";
        QTest::newRow("no pool") << "" << QStringList{"%D"} << 1
                                 << "velmora-progress: no question pool files in ";
        // Five groups of one unanswered question need 4 hits at 1/4 each: 15/1024 + 1/1024 = 1/64,
        // or 1.5625%, shown as 1.6%.
        QTest::newRow("a pool") << "pool" << QStringList{"%D"} << 0 << "Chance of passing: 1.6%";
        QTest::newRow("refused pool") << "refused" << QStringList{"%D"} << 1
                                      << "Sorry--this question pool file doesn't follow";
        // The sample pool that ships with Velmora is shown only when named.
        QTest::newRow("sample left out") << "sample" << QStringList{"%D"} << 0
                                         << "Only the sample Novice pool that ships with Velmora";
        QTest::newRow("sample named")
            << "sample" << QStringList{"%D", "--pool", "n"} << 0 << "Novice\nReview file: ";
        // A Novice pool of the learner's own is no sample.
        QTest::newRow("sample changed, same size")
            << "sample changed" << QStringList{"%D"} << 0 << "Novice\nReview file: ";
        QTest::newRow("own Novice pool")
            << "pool" << QStringList{"%D"} << 0 << "Novice\nReview file: ";
        // T is a valid letter with no pool in this folder, hence 1; the X of the next row is no
        // pool letter at all, hence 2.
        QTest::newRow("pool not there") << "pool" << QStringList{"%D", "--pool=T"} << 1
                                        << "velmora-progress: no Technician pool in ";
        QTest::newRow("bad pool letter")
            << "pool" << QStringList{"%D", "--pool", "X"} << 2 << "needs one of the letters";
        // Five guesses at 1/4 give 1.25, which rounds half up to 1.3.
        QTest::newRow("on a day") << "pool" << QStringList{"%D", "--on", "2030-01-02"} << 0
                                  << "\nOn 2030-01-02 (UTC):\nExpected score: 1.3 of 5\n";
        QTest::newRow("no such day")
            << "pool" << QStringList{"%D", "--on", "2030-02-30"} << 2 << "needs a date YYYY-MM-DD";
        QTest::newRow("questions") << "pool" << QStringList{"%D", "--questions"} << 0
                                   << "id\treviews\tlast\tstability\tdifficulty\tdue\tchance\n"
                                      "N1A01\t0\t-\t0.0000\t0.0000\t-\t25.00\n";
        QTest::newRow("picture not writable")
            << "pool" << QStringList{"%D", "--png", "%D/no/such/x.png"} << 3
            << "velmora-progress: cannot write ";
    }
    void exitCodes() {
        QFETCH(QString, setup);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // A new folder for each row, removed when the row ends, so no row sees another's pools. An
        // empty setup word leaves it without files.
        QTemporaryDir dir;
        if (setup == QLatin1String("pool"))
            QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{1, 1, 1}, {1, 1}})));
        if (setup == QLatin1String("sample")) {
            // QFile::copy does not create folders, so POOLS must exist first; writeFile makes its
            // own.
            QVERIFY(QDir().mkpath(dir.filePath("POOLS")));
            QVERIFY(
                QFile::copy(QStringLiteral(VELMORA_SAMPLE_POOL), dir.filePath("POOLS/NOVICE.TST")));
        }
        if (setup == QLatin1String("sample changed")) {
            // One letter of the last answer: the sample's size, not its bytes.
            QFile sample(QStringLiteral(VELMORA_SAMPLE_POOL));
            QVERIFY(sample.open(QIODevice::ReadOnly));
            QByteArray bytes = sample.readAll();
            qsizetype at = bytes.size() - 1;
            // Steps back over line ends and other characters to the last lowercase letter. The
            // swap below then always changes it: an 'a' becomes 'b', any other letter 'a'.
            while (at > 0 && (bytes[at] < 'a' || bytes[at] > 'z'))
                --at;
            bytes[at] = bytes[at] == 'a' ? 'b' : 'a';
            QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), bytes));
        }
        // The line after the heading is "x" where makePool writes the number of groups.
        if (setup == QLatin1String("refused"))
            QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), "SUBELEMENT 1 X\r\nx\r\n"));
        for (QString& a : arguments)
            a.replace(QLatin1String("%D"), dir.path());
        const Run r = run(QStringLiteral(VELMORA_PROGRESS_EXE), arguments);
        QCOMPARE(r.exitCode, exitCode);
        // Either stream may hold the message; on failure both are printed, split by '|'.
        QVERIFY2(r.out.contains(message) || r.err.contains(message),
                 qPrintable(r.out + QLatin1Char('|') + r.err));
    }

    void defaultFolderIsTheCommandsOwn() {
        // Installed beside the pools, it reads the folder it lies in.
        QTemporaryDir dir;
        // One group of two unanswered questions has pass mark 1, so the chance is 25.0% and the
        // expected score 0.25, shown as 0.3. The lowercase file name must still be recognised as
        // the Extra pool.
        QVERIFY(writeFile(dir.filePath("POOLS/extra.tst"), makePool({{2}})));
        const QString exe = dir.filePath(QStringLiteral("velmora-progress"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRESS_EXE), exe));
        const Run r = run(exe, {});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Extra (Element 4)\n")));
        QVERIFY(r.out.contains(QStringLiteral("\nExpected score: 0.3 of 1\nChance of passing: "
                                              "25.0%\n")));
    }

    void pictures() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{1, 1}})));
        const Run r =
            run(QStringLiteral(VELMORA_PROGRESS_EXE),
                {dir.path(), "--png", dir.filePath("p.png"), "--svg", dir.filePath("p.svg")});
        QCOMPARE(r.exitCode, 0);
        // An image that is missing or unreadable loads as a null QImage of width 0, so this also
        // proves that the file was written.
        QCOMPARE(QImage(dir.filePath("p.png")).width(), 960);
        QVERIFY(QFileInfo(dir.filePath("p.svg")).size() > 0);
    }

    // The pictures' module is looked for beside the command's own file:
    // without it a text report is made all the same, and a picture is
    // refused with the reason, nothing written.
    void picturesModuleBesideTheCommand() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{1, 1}})));
        const QString exe = dir.filePath(QStringLiteral("velmora-progress"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRESS_EXE), exe));
        // The order matters: the runs before the module is copied show what works without it, and
        // the last one repeats the refused arguments, so the module alone makes the difference.
        QCOMPARE(run(exe, {dir.path()}).exitCode, 0);
        const QString png = dir.filePath("p.png");
        Run r = run(exe, {dir.path(), "--png", png});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(
            r.err.startsWith(QStringLiteral("velmora-progress: the pictures cannot be drawn: ")),
            qPrintable(r.err));
        // Must be checked before the last run, which writes this same path.
        QVERIFY(!QFileInfo::exists(png));
        const QString module = QFileInfo(QStringLiteral(VELMORA_PROGRESS_EXE)).absolutePath() +
                               QStringLiteral("/libvelmora-progress-pictures.so");
        QVERIFY(QFile::copy(module, dir.filePath("libvelmora-progress-pictures.so")));
        r = run(exe, {dir.path(), "--png", png});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QImage(png).width(), 960);
    }
};

// No GUI application is needed here: the command draws in its own process, and QImage can load a
// file without one.
QTEST_GUILESS_MAIN(TestProgressCli)
#include "tst_progress_cli.moc"
