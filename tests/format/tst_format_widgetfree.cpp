// SPDX-License-Identifier: GPL-3.0-or-later
// The file-format library needs no widgets: this program links all of it
// with Qt6::Core alone, and no library of Qt's GUI is loaded when it runs.

#include "format/Ansi.h"
#include "format/FigureName.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"

#include <QFile>
#include <QTest>

using namespace vel;

class TestFormatWidgetFree : public QObject {
    Q_OBJECT
private slots:
    void loadsNoGuiLibrary();
    void readsAPoolWithoutAWindow();
};

void TestFormatWidgetFree::loadsNoGuiLibrary() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    QVERIFY(loaded.contains("libQt6Core"));
    QVERIFY2(!loaded.contains("libQt6Gui"), "the file-format library loads Qt6::Gui");
    QVERIFY2(!loaded.contains("libQt6Widgets"), "the file-format library loads Qt6::Widgets");
}

void TestFormatWidgetFree::readsAPoolWithoutAWindow() {
    const QByteArray pool = "SUBELEMENT 1 Rules\r\n1\r\nGROUP 1A Basics\r\n01 See figure N-1\r\n"
                            "2\r\nA.one\r\nB.two\r\nC.three\r\nD.four\r\n";
    const StringList lines = poolLines(pool);
    QVERIFY(!checkPool(lines).has_value());
    QCOMPARE(findFigureStart(lines.view(3), poolTitleLetter(QStringLiteral("Novice")).toLatin1()),
             15);
    QCOMPARE(poolFileName(u'N'), QStringLiteral("NOVICE.TST"));
    QCOMPARE(toAnsi(fromAnsi("\x80\xe9")), QByteArray("\x80\xe9"));
}

QTEST_GUILESS_MAIN(TestFormatWidgetFree)
#include "tst_format_widgetfree.moc"
