// SPDX-License-Identifier: GPL-3.0-or-later
// The command velmora-practice itself: its help and its refusals of a wrong
// command line, which end it before any window is made.

#include <QProcess>
#include <QtTest>

class TestPracticeCli : public QObject {
    Q_OBJECT
private slots:
    void refusesBadArguments_data();
    void refusesBadArguments();
    void showsHelp();
};

void TestPracticeCli::refusesBadArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{"--fast"} << "velmora-practice: unknown option '--fast'";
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
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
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
    QVERIFY(out.startsWith(QStringLiteral("Usage: velmora-practice [--pool LETTER] [--drill | "
                                          "--exam] [--group ID | --subelement ID]\n")));
    QVERIFY(out.contains(QStringLiteral("Exit codes: 0 done, 1 no pool or a pool refused,")));
}

QTEST_APPLESS_MAIN(TestPracticeCli)
#include "tst_practice_cli.moc"
