// SPDX-License-Identifier: GPL-3.0-or-later
// The command velmora itself: --help says how it is used and ends it before
// any window is made, so that it needs no display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

class TestAppCli : public QObject {
    Q_OBJECT
private slots:
    void showsHelpWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("after another") << QStringList{"-x", "--help"};
    }
    void showsHelpWithoutADisplay() {
        QFETCH(QStringList, arguments);
        // No display and no platform named: a window could not be made.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMORA_EXE), arguments);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QVERIFY2(out.startsWith(QStringLiteral("Usage: velmora [--help]\n")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("velmora-practice")));
        QVERIFY(out.contains(QStringLiteral("  -h, --help   show this help and exit\n")));
        QVERIFY(p.readAllStandardError().isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestAppCli)
#include "tst_app_cli.moc"
