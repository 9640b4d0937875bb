// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a question under its titles, and the enabling of the arrows.

#include "support/TestSupport.h"

#include <QtTest>

using namespace vel;
using namespace vel::test;

namespace {

// Opens small pools in the running program and checks what the form shows for a question: its
// titles, its texts and which arrows are enabled. Most tests get an Open from openPool, which
// writes the lines, makes the Program and activates it, so that question 1 is on show when it
// returns. They then click the arrows and compare captions and the SubIdx, GroupIdx, QuestionNo
// and LineIdx fields. The form belongs to the Program, so the Open has to stay alive for as long
// as a test uses the reference from f().
struct Open {
    // Declared before the program, so it is destroyed after it and the pool folder outlives the
    // form.
    ProgramFolder folder;
    std::unique_ptr<Program> program;
    TMainForm& f() { return program->form(); }
};

// Opens the lines as the pool of the given file.
std::unique_ptr<Open> openPool(const QStringList& lines,
                               const QString& file = QStringLiteral("NOVICE.TST")) {
    auto open = std::make_unique<Open>();
    open->folder.writePool(file, lines);
    open->program = std::make_unique<Program>(open->folder);
    open->program->activate();
    return open;
}

} // namespace

class TestReviewDisplay : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    void showsTitlesWithInsertedBlanks();
    void firstQuestionEnabling_data();
    void firstQuestionEnabling();
    void lastQuestionDisablesForwardArrows();
    void lastGroupOfAnEarlierSubelementKeepsNextGroup();
    void tenSubelementsAndElevenGroups();
    void questionPrefix_data();
    void questionPrefix();
    void shortLinesShowEmptyTexts();
    void textIsShownAsPlainWindows1252();
    void trailingEmptyLinesChangeNothing();
    void badKeyLineIsReportedByTheCommand();
};

void TestReviewDisplay::showsTitlesWithInsertedBlanks() {
    auto open = openPool(fourQuestionPool());
    TMainForm& f = open->f();
    QCOMPARE(f.SubEleText->caption(), QStringLiteral(" Sample topics:  two groups"));
    QCOMPARE(f.GroupText->caption(), QStringLiteral(" Lamps:  colours"));
    QCOMPARE(f.AText->caption(), QStringLiteral("Green"));
    QCOMPARE(f.DText->caption(), QStringLiteral("White"));
    // Goes from question 1 straight to the first question of sub-element 2, which brings new texts
    // for both titles.
    f.NSubBitBtn->click();
    // "GROUP 2A Plugs" has no colon: the two blanks go in front.
    QCOMPARE(f.GroupText->caption(), QStringLiteral("   Plugs"));
    QCOMPARE(f.SubEleText->caption(), QStringLiteral(" More topics:  one group"));
}

void TestReviewDisplay::firstQuestionEnabling_data() {
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("nextSub");
    QTest::addColumn<bool>("nextGroup");
    // The four pools shrink step by step, and each step takes away one more arrow: first next
    // sub-element, then next group, then next question.
    QTest::newRow("two sub-elements") << fourQuestionPool() << true << true << true;
    QTest::newRow("one sub-element, two groups") << generatedPool({2}, 1) << true << false << true;
    QTest::newRow("one group, two questions") << generatedPool({1}, 2) << true << false << false;
    QTest::newRow("one question") << generatedPool({1}, 1) << false << false << false;
}

void TestReviewDisplay::firstQuestionEnabling() {
    QFETCH(QStringList, pool);
    QFETCH(bool, next);
    QFETCH(bool, nextSub);
    QFETCH(bool, nextGroup);
    auto open = openPool(pool);
    TMainForm& f = open->f();
    QCOMPARE(f.QuestionNo, int16_t(1));
    QCOMPARE(f.LineIdx, int16_t(9));
    QVERIFY(!f.PrevBitBtn->isEnabled());
    QVERIFY(!f.PSubBitBtn->isEnabled());
    QVERIFY(!f.PGroupBitBtn->isEnabled());
    QCOMPARE(f.NextBitBtn->isEnabled(), next);
    QCOMPARE(f.NSubBitBtn->isEnabled(), nextSub);
    QCOMPARE(f.NGroupBitBtn->isEnabled(), nextGroup);
}

void TestReviewDisplay::lastQuestionDisablesForwardArrows() {
    auto open = openPool(fourQuestionPool());
    TMainForm& f = open->f();
    for (int k = 0; k < 3; ++k)
        f.NextBitBtn->click();
    QCOMPARE(f.QuestionNo, int16_t(4));
    QVERIFY(!f.NextBitBtn->isEnabled());
    QVERIFY(!f.NSubBitBtn->isEnabled());
    QVERIFY(!f.NGroupBitBtn->isEnabled());
    QVERIFY(f.PrevBitBtn->isEnabled());
    QVERIFY(f.PSubBitBtn->isEnabled());
    QVERIFY(f.PGroupBitBtn->isEnabled());
}

void TestReviewDisplay::lastGroupOfAnEarlierSubelementKeepsNextGroup() {
    auto open = openPool(fourQuestionPool());
    TMainForm& f = open->f();
    // Skips question 2, which is in the same group as question 1, and lands on question 3, the
    // first of group 2.
    f.NGroupBitBtn->click();
    QCOMPARE(f.QuestionNo, int16_t(3));
    QCOMPARE(f.GroupIdx, int16_t(2));
    QVERIFY(f.NGroupBitBtn->isEnabled());
    QVERIFY(f.PGroupBitBtn->isEnabled());
    // Still in sub-element 1, so there is none to go back to even though an earlier group exists.
    QVERIFY(!f.PSubBitBtn->isEnabled());
}

void TestReviewDisplay::tenSubelementsAndElevenGroups() {
    auto ten = openPool(generatedPool(QList<int>(10, 1), 1));
    TMainForm& f = ten->f();
    // Nine clicks lead from sub-element 1 to 10, and the arrow must be enabled before each of
    // them.
    for (int k = 1; k < 10; ++k) {
        QVERIFY(f.NSubBitBtn->isEnabled());
        f.NSubBitBtn->click();
    }
    QCOMPARE(f.SubIdx, int16_t(10));
    QVERIFY(!f.NSubBitBtn->isEnabled());
    QVERIFY(!f.NGroupBitBtn->isEnabled());
    QVERIFY(!f.NextBitBtn->isEnabled());

    // Eleven groups and then one, with one question each: question numbers equal the count of
    // groups passed, so the second sub-element starts at question 12.
    auto eleven = openPool(generatedPool({11, 1}, 1));
    TMainForm& g = eleven->f();
    for (int k = 1; k < 11; ++k)
        g.NGroupBitBtn->click();
    QCOMPARE(g.GroupIdx, int16_t(11));
    QCOMPARE(g.QuestionNo, int16_t(11));
    // The next group is the first of sub-element 2.
    QVERIFY(g.NGroupBitBtn->isEnabled());
    g.NGroupBitBtn->click();
    QCOMPARE(g.SubIdx, int16_t(2));
    // Group numbers start again at 1 in each sub-element, while question numbers run on through
    // the pool.
    QCOMPARE(g.GroupIdx, int16_t(1));
    QCOMPARE(g.QuestionNo, int16_t(12));
    QVERIFY(!g.NGroupBitBtn->isEnabled());
}

void TestReviewDisplay::questionPrefix_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    const QString prefixCut = QStringLiteral("Which colour is the test lamp?");
    QTest::newRow("Novice") << "NOVICE.TST" << prefixCut;
    QTest::newRow("Technician") << "TECH.TST" << prefixCut;
    QTest::newRow("General") << "GENERAL.TST" << prefixCut;
    QTest::newRow("Advanced") << "ADVANCED.TST" << prefixCut;
    // Only Extra keeps the whole line; for the others the first three characters, "1. " here, are
    // cut.
    QTest::newRow("Extra") << "EXTRA.TST"
                           << "1. Which colour is the test lamp?";
}

void TestReviewDisplay::questionPrefix() {
    QFETCH(QString, file);
    QFETCH(QString, shown);
    auto open = openPool(fourQuestionPool(), file);
    QCOMPARE(open->f().QText->caption(), shown);
}

void TestReviewDisplay::shortLinesShowEmptyTexts() {
    QStringList lines = generatedPool({1}, 2);
    // Exactly as long as the cut, so nothing remains. The answer lines below are just as short and
    // must also give empty texts, while answer C stays as generated.
    lines[3] = QStringLiteral("01.");
    lines[5] = QStringLiteral("A.");
    lines[6] = QStringLiteral("B");
    auto open = openPool(lines);
    TMainForm& f = open->f();
    QCOMPARE(f.QText->caption(), QString());
    QCOMPARE(f.AText->caption(), QString());
    QCOMPARE(f.BText->caption(), QString());
    QCOMPARE(f.CText->caption(), QStringLiteral("Answer C of question 1"));
}

void TestReviewDisplay::textIsShownAsPlainWindows1252() {
    QStringList lines = generatedPool({1}, 1);
    auto open = std::make_unique<Open>();
    QByteArray bytes = poolText(lines);
    // In Windows-1252 the bytes 93 and 94 are curly quotes and 80 is the euro sign; in Latin-1
    // they would be control characters. The tag and the ampersand must show as typed, not as
    // markup or a shortcut key.
    bytes.replace("Question 1 of", "\x93<b>Q&A\x94 \x80 caf\xE9 of");
    // Written as raw bytes because openPool takes only text lines.
    open->folder.write(QStringLiteral("POOLS/NOVICE.TST"), bytes);
    open->program = std::make_unique<Program>(open->folder);
    open->program->activate();
    TMainForm& f = open->f();
    QCOMPARE(f.QText->caption(), QString::fromUtf8("“<b>Q&A” € café of sub-element 1, group 1?"));
    QCOMPARE(f.QText->textFormat(), Qt::PlainText);
}

void TestReviewDisplay::trailingEmptyLinesChangeNothing() {
    // With 0, 1 and 2 empty lines at the end, none may be taken for the start of another block:
    // the count stays 4 and question 4 stays the last.
    for (int extra = 0; extra <= 2; ++extra) {
        QStringList lines = fourQuestionPool();
        for (int k = 0; k < extra; ++k)
            lines << QString();
        auto open = openPool(lines);
        TMainForm& f = open->f();
        QCOMPARE(f.QuestionCount, int16_t(4));
        for (int k = 0; k < 3; ++k)
            f.NextBitBtn->click();
        QCOMPARE(f.QuestionNo, int16_t(4));
        QVERIFY(!f.NextBitBtn->isEnabled());
    }
}

void TestReviewDisplay::badKeyLineIsReportedByTheCommand() {
    // A key line is checked when the pool opens; a key line that changes
    // afterwards in memory still fails only the step that reads it, with the
    // conversion's own message, and the program goes on.
    auto open = openPool(fourQuestionPool());
    TMainForm& f = open->f();
    QList<QByteArray> lines = linesOf(f.PoolLines);
    lines[10] = "two";
    f.PoolLines = stringListOf(lines);
    MessageBox::clear();
    f.NextBitBtn->click();
    const QStringList texts = takeMessageTexts();
    QCOMPARE(texts, QStringList{QStringLiteral("'two' is not a valid integer value")});
    QCOMPARE(f.QText->caption(), QStringLiteral("Which part is marked X?"));
    QCOMPARE(f.AText->caption(), QStringLiteral("Green"));
    QCOMPARE(f.LineIdx, int16_t(10));
}

QTEST_MAIN(TestReviewDisplay)
#include "tst_review_display.moc"
