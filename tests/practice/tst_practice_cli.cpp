// SPDX-License-Identifier: GPL-3.0-or-later
// The command velmora-practice itself: its help and its refusals of a wrong
// command line, which end it before any window is made.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built program as a child process and judges it only by its exit code, standard error
// and standard output. Qt Test pairs a slot with the one of the same name ending in _data and runs
// it once for each row, so a new case needs only a row. One table holds command lines that are
// wrong in themselves and need no pool; the other holds scopes that can be refused only after a
// pool is read, so its test first builds a program folder.
class TestPracticeCli : public QObject {
    Q_OBJECT
private slots:
    void refusesBadArguments_data();
    void refusesBadArguments();
    void showsHelp();
    void refusesAScopeThePoolHasNot_data();
    void refusesAScopeThePoolHasNot();
};

void TestPracticeCli::refusesBadArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{"--fast"} << "velmora-practice: unknown option '--fast'";
    // The message names --drill first though --exam is given first: its wording does not follow
    // the order of the arguments.
    QTest::newRow("both sessions") << QStringList{"--exam", "--drill"}
                                   << "velmora-practice: --drill and --exam cannot both be given";
    QTest::newRow("bad count") << QStringList{"--count", "x"}
                               << "velmora-practice: --count takes a whole number from 1 to 700, "
                                  "not 'x'";
    QTest::newRow("bad pool") << QStringList{"--pool", "Q"}
                              << "velmora-practice: --pool takes one of the letters N, T, G, A or "
                                 "E, not 'Q'";
    QTest::newRow("seed without value")
        << QStringList{"--seed"} << "velmora-practice: option --seed needs a value";
}

void TestPracticeCli::refusesBadArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess p;
    p.start(QStringLiteral(VELMORA_PRACTICE_EXE), arguments);
    // False after 20 seconds or if the program cannot start; the test then returns and the
    // destructor of p kills a child still running.
    QVERIFY(p.waitForFinished(20000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    // Split into lines because contains() on a list compares whole elements: the message must be a
    // line by itself.
    const QStringList err =
        QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'));
    QVERIFY2(err.contains(message), qPrintable(err.join(QLatin1Char('|'))));
    QVERIFY(err.contains(QStringLiteral("Try 'velmora-practice --help' for more information.")));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

void TestPracticeCli::showsHelp() {
    QProcess p;
    p.start(QStringLiteral(VELMORA_PRACTICE_EXE), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // The closing \n makes this match the complete first line, with nothing printed before it.
    QVERIFY(out.startsWith(QStringLiteral("Usage: velmora-practice [--pool LETTER] [--drill | "
                                          "--exam] [--group ID | --subelement ID]\n")));
    QVERIFY(out.contains(QStringLiteral("Exit codes: 0 done, 1 no pool or a pool refused,")));
}

void TestPracticeCli::refusesAScopeThePoolHasNot_data() {
    QTest::addColumn<QStringList>("arguments");
    // Both rows expect 2; the help keeps 1 for a missing or refused pool, so a 1 here points to
    // the pool, not the scope.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The shipped sample pool: sub-elements N1 and N2.
    QTest::newRow("no such group")
        << QStringList{"--group", "N1Z"} << 2
        << "velmora-practice: the Novice pool has no group N1Z; its groups run from N1A to N2";
    QTest::newRow("no such sub-element")
        << QStringList{"--subelement", "N7"} << 2
        << "velmora-practice: the Novice pool has no sub-element N7; its sub-elements run from N1 "
           "to N2";
}

void TestPracticeCli::refusesAScopeThePoolHasNot() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // QFile::copy makes no folders, so POOLS must exist first.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("POOLS")));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/pools/NOVICE.TST"),
                        dir.filePath(QStringLiteral("POOLS/NOVICE.TST"))));
    // Refused before any window is shown: no display is needed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    // The folder goes last, after the option and its value: --group N1Z, then the path.
    p.start(QStringLiteral(VELMORA_PRACTICE_EXE), arguments << dir.path());
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // A substring match, unlike the whole lines above: the group row ends at "N2" and accepts
    // whatever follows.
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_APPLESS_MAIN(TestPracticeCli)
#include "tst_practice_cli.moc"
