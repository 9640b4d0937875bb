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

// Checks that pool reading, figure lookup, pool naming and ANSI conversion work in a process with
// no Qt GUI or widgets library mapped. One test searches the process's own memory map, one passes
// a nine-line pool through the reader and its helpers, and a table-driven one compares names by
// class letter. The tests share no state.
class TestFormatWidgetFree : public QObject {
    Q_OBJECT
private slots:
    void loadsNoGuiLibrary();
    void readsAPoolWithoutAWindow();
    void namesPoolsByTodaysElements_data();
    void namesPoolsByTodaysElements();
};

void TestFormatWidgetFree::loadsNoGuiLibrary() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    // Finding Qt6Core first proves that the map was read and does name libraries; on an empty read
    // the two checks below would hold without meaning anything.
    QVERIFY(loaded.contains("libQt6Core"));
    QVERIFY2(!loaded.contains("libQt6Gui"), "the file-format library loads Qt6::Gui");
    QVERIFY2(!loaded.contains("libQt6Widgets"), "the file-format library loads Qt6::Widgets");
}

void TestFormatWidgetFree::readsAPoolWithoutAWindow() {
    const QByteArray pool = "SUBELEMENT 1 Rules\r\n1\r\nGROUP 1A Basics\r\n01 See figure N-1\r\n"
                            "2\r\nA.one\r\nB.two\r\nC.three\r\nD.four\r\n";
    const StringList lines = readPoolLines(pool);
    QVERIFY(!checkPool(lines).has_value());
    // The position counts from 1: in "01 See figure N-1" the N is character 15. Line index 3 is
    // the question text, after the sub-element header, its group count and the group header.
    QCOMPARE(findFigureStart(lines.view(3), poolTitleLetter(QStringLiteral("Novice")).toLatin1()),
             15);
    QCOMPARE(poolFileName(u'N'), QStringLiteral("NOVICE.TST"));
    QCOMPARE(toAnsi(fromAnsi("\x80\xe9")), QByteArray("\x80\xe9"));
}

void TestFormatWidgetFree::namesPoolsByTodaysElements_data() {
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("windowTitle");
    QTest::newRow("Technician") << QChar(u'T') << "Technician (Element 2)"
                                << "Technician - Element 3A";
    QTest::newRow("General") << QChar(u'G') << "General (Element 3)"
                             << "General - Element 3B";
    QTest::newRow("Extra") << QChar(u'E') << "Extra (Element 4)"
                           << "Extra - Element 4B";
    QTest::newRow("Novice, examined no more") << QChar(u'N') << "Novice"
                                              << "Novice - Element 2";
    QTest::newRow("Advanced, examined no more") << QChar(u'A') << "Advanced"
                                                << "Advanced - Element 4A";
    QTest::newRow("no class") << QChar(u'X') << ""
                              << "";
}

void TestFormatWidgetFree::namesPoolsByTodaysElements() {
    // The tools name today's element; the window keeps the titles of its time.
    QFETCH(QChar, letter);
    QFETCH(QString, today);
    QFETCH(QString, windowTitle);
    QCOMPARE(poolNameToday(letter), today);
    const PoolEntry* entry = poolOfLetter(letter);
    // A letter without a pool gives a null entry, which must not be dereferenced; the null title
    // then compares equal to the empty string of the X row.
    QCOMPARE(entry ? splitPoolArgument(QLatin1String(entry->argument)).title : QString(),
             windowTitle);
}

QTEST_GUILESS_MAIN(TestFormatWidgetFree)
#include "tst_format_widgetfree.moc"
