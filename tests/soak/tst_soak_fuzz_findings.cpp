// SPDX-License-Identifier: GPL-3.0-or-later
// The faults the fuzz targets found, each as the smallest input that shows
// it, checked where the learner meets it: through the window. The inputs are
// also kept in the fuzz corpora, so that the fuzzers start from them.

#include "format/PoolFile.h"
#include "soak/ReviewCheck.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace vel;
using namespace vel::test;

class TestSoakFuzzFindings : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    void poolWithoutQuestionsIsRefused_data();
    void poolWithoutQuestionsIsRefused();
    void nulAfterTheEndOfTheTextIsIgnored();
};

void TestSoakFuzzFindings::poolWithoutQuestionsIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one empty line, LF") << QByteArray("\n");
    QTest::newRow("one empty line, CR LF") << QByteArray("\r\n");
    QTest::newRow("two empty lines") << QByteArray("\r\n\r\n");
    QTest::newRow("a line of blanks") << QByteArray("   ");
    QTest::newRow("blanks, then Ctrl-Z") << QByteArray(" \t\r\n\x1A"
                                                       "SUBELEMENT");
}

// A pool file of nothing but one or two blank lines holds no question. It
// must be refused like an empty file, and the review under way goes on.
// (Taken as a pool it would give a question count of 0, and the first step
// would read past its last line: the general error report, with the previous
// pool's review gone.)
void TestSoakFuzzFindings::poolWithoutQuestionsIsRefused() {
    QFETCH(QByteArray, bytes);
    QVERIFY(checkPool(readPoolLines(bytes)).has_value());

    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    folder.write(QStringLiteral("POOLS/TECH.TST"), bytes);
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    f.ABitBtn->click(); // question 1, key A: right
    MessageBox::clear();
    MessageBox::setNextAnswer(mrCancel); // the save question of the pool left
    f.Technician1->click();

    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("Do you want to save this review?"));
    QVERIFY2(boxes[1].kind == MsgKind::Information &&
                 boxes[1].text.startsWith(
                     QStringLiteral("Sorry--this question pool file doesn't follow the pool "
                                    "layout:\r") +
                     folder.path() + QStringLiteral("POOLS/TECH.TST\r")),
             qPrintable(describe(boxes[1])));
    // The Novice review goes on as it was.
    QCOMPARE(f.windowTitle(), QStringLiteral("Novice - Element 2"));
    QVERIFY(f.Novice1->checked());
    QVERIFY(!f.Technician1->checked());
    QCOMPARE(f.AnswerStatus[1], stRight);
    QCOMPARE(checkReview(f, PoolShape::read(splitPoolText(poolText(fourQuestionPool())))),
             QString());
}

// A NUL byte after the Ctrl-Z that ends the text is no part of the pool: the
// pool opens as it does without it.
void TestSoakFuzzFindings::nulAfterTheEndOfTheTextIsIgnored() {
    const QByteArray bytes = poolText(fourQuestionPool()) + QByteArray("\x1A\0\x02", 3);
    QVERIFY(!checkPool(readPoolLines(bytes)).has_value());
    ProgramFolder folder;
    folder.write(QStringLiteral("POOLS/NOVICE.TST"), bytes);
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    QCOMPARE(takeMessageTexts().size(), 1); // the About box only
    QCOMPARE(f.windowTitle(), QStringLiteral("Novice - Element 2"));
    QCOMPARE(checkReview(f, PoolShape::read(splitPoolText(bytes))), QString());
}

QTEST_MAIN(TestSoakFuzzFindings)
#include "tst_soak_fuzz_findings.moc"
