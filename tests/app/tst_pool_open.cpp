// SPDX-License-Identifier: GPL-3.0-or-later
// Opening pools from the File menu: caption, check marks, tables, counters,
// and what a pool that cannot be opened or used leaves behind.

#include "files/FileIO.h"
#include "format/PoolFile.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;
using namespace vel::test;

// Runs the program against a folder of pool files and checks what opening a pool does to the form,
// its menu marks and its counters. Each test writes its pools before it makes and activates the
// Program, then clicks as a user would and reads the form's fields and the recorded message boxes.
// Two kinds of failure are kept apart: a pool that can be read but not used leaves the form and
// any running review as they were, while one that cannot be opened ends the program. Where a save
// offer is due, its answer is set before the click.
class TestPoolOpen : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function and each data row. Tests that count the message
    // boxes from start-up on, without clearing them first, depend on starting with none recorded.
    void init() { recordPlatform(); }
    void opensLowestPoolAndShowsQuestionOne();
    void choosingTheOpenPoolDoesNothing();
    void switchingPoolsMovesTheCheckMark();
    void brokenPoolAtStartupKeepsTheEmptyWindow();
    void brokenPoolKeepsThePreviousReview_data();
    void brokenPoolKeepsThePreviousReview();
    void missingPoolFileEndsTheProgram();
    void poolSwappedForWhatCannotBeReadEndsTheProgram_data();
    void poolSwappedForWhatCannotBeReadEndsTheProgram();
    void namesAreMatchedWithoutRegardToCase();
};

void TestPoolOpen::opensLowestPoolAndShowsQuestionOne() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("TECH.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    QCOMPARE(f.windowTitle(), QStringLiteral("Technician - Element 3A"));
    QVERIFY(f.Technician1->checked());
    QCOMPARE(f.QuestionCount, int16_t(4));
    QCOMPARE(f.RightLabel->caption(), QStringLiteral("0"));
    QCOMPARE(f.WrongLabel->caption(), QStringLiteral("0"));
    QCOMPARE(f.UnAnsLabel->caption(), QStringLiteral("4"));
    QCOMPARE(f.FirstUnanswered, int16_t(1));
    QCOMPARE(f.LastUnanswered, int16_t(4));
    // Statuses are indexed by question number, from 1. The loop goes on to the upper bound, so the
    // entries beyond the four loaded questions must read unanswered too.
    for (int q = 1; q <= maxQuestions; ++q)
        QCOMPARE(f.AnswerStatus[q], stUnanswered);
    QCOMPARE(f.QuestionNo, int16_t(1));
    QCOMPARE(f.LineIdx, int16_t(9));
    QCOMPARE(f.QText->caption(), QStringLiteral("Which colour is the test lamp?"));
    // The About box only; no save offer, no saved review.
    QCOMPARE(MessageBox::records().size(), 1);
}

void TestPoolOpen::choosingTheOpenPoolDoesNothing() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    f.NextBitBtn->click();
    f.BBitBtn->click(); // question 2 answered right: its key is 2
    QCOMPARE(f.RightLabel->caption(), QStringLiteral("1"));
    MessageBox::clear();
    // One question is answered by now, so a real switch would bring the save offer, and a reload
    // would go back to question 1 with nothing right. No message and unchanged values show that
    // the click stops before either.
    f.Novice1->click();
    QVERIFY(MessageBox::records().isEmpty());
    QCOMPARE(f.QuestionNo, int16_t(2));
    QCOMPARE(f.RightLabel->caption(), QStringLiteral("1"));
}

void TestPoolOpen::switchingPoolsMovesTheCheckMark() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    // Two groups and then one, with two questions each: (2 + 1) x 2 gives the 6 questions expected
    // below.
    folder.writePool(QStringLiteral("EXTRA.TST"), generatedPool({2, 1}, 2));
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    QVERIFY(f.Novice1->checked());
    QVERIFY(f.Extra1->isEnabled());
    // An entry without a pool file stays disabled, so only pools found at start-up can be chosen.
    QVERIFY(!f.General1->isEnabled());
    f.Extra1->click();
    QCOMPARE(f.windowTitle(), QStringLiteral("Extra - Element 4B"));
    QVERIFY(f.Extra1->checked());
    QVERIFY(!f.Novice1->checked());
    QCOMPARE(f.QuestionCount, int16_t(6));
    // The Extra pool shows its whole question line.
    QCOMPARE(f.QText->caption(), QStringLiteral("01 Question 1 of sub-element 1, group 1?"));
}

void TestPoolOpen::brokenPoolAtStartupKeepsTheEmptyWindow() {
    ProgramFolder folder;
    QStringList lines = fourQuestionPool();
    lines[1] = QStringLiteral("0");
    folder.writePool(QStringLiteral("NOVICE.TST"), lines);
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    const QStringList texts = takeMessageTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts[1].startsWith(QStringLiteral("Sorry--")));
    QVERIFY(texts[1].contains(folder.path() + QStringLiteral("POOLS/NOVICE.TST")));
    QVERIFY(texts[1].contains(QStringLiteral("Line 2: ")));
    QCOMPARE(f.windowTitle(), QStringLiteral("Velmora"));
    QVERIFY(!f.Novice1->checked());
    QVERIFY(f.Novice1->isEnabled());
    // Tag stays 1 and the window stays open, unlike after a pool that cannot be opened, where Tag
    // drops to 0 and the form closes.
    QCOMPARE(f.Tag, 1);
    QVERIFY(f.isVisible());
    QCOMPARE(f.UnAnsLabel->caption(), QStringLiteral("000"));
    QCOMPARE(f.PoolLines.count(), 0);
}

void TestPoolOpen::brokenPoolKeepsThePreviousReview_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what");
    const QStringList good = fourQuestionPool();
    // Copies the good pool on each call and changes a single line, so a row fails for that line
    // alone.
    auto with = [&good](int index, const QString& text) {
        QStringList lines = good;
        lines[index] = text;
        return poolText(lines);
    };
    QTest::newRow("empty") << QByteArray() << "The file is empty.";
    // The length is given because the bytes contain zeros; without it QByteArray would stop at the
    // first one and keep only 8 of the 16.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << "first line";
    QTest::newRow("count above eleven") << with(1, QStringLiteral("12")) << "Line 2:";
    // Index 23 is the group count of the second sub-element, so this row shows that the check goes
    // past the first one.
    QTest::newRow("count below one") << with(23, QStringLiteral("-1")) << "Line 24:";
    QTest::newRow("count not a number")
        << with(1, QStringLiteral("x")) << "'x' is not a valid integer value";
    QTest::newRow("key not a number")
        << with(4, QStringLiteral("A")) << "'A' is not a valid integer value";
    // The count promises two groups where the second sub-element holds one, so the fault shows
    // only when the following group is looked for.
    QTest::newRow("fewer groups") << with(23, QStringLiteral("2")) << "has only 1";
    QTest::newRow("ends inside a block") << poolText(good.mid(0, 27)) << "ends inside";
    QTest::newRow("eleven sub-elements")
        << poolText(generatedPool(QList<int>(11, 1), 1)) << "at most 10";
    // Ten sub-elements of 11 groups with 7 questions each make 770 questions. The sub-element and
    // group counts are both still within their limits, so only the bound of 700 is broken.
    QTest::newRow("701 questions")
        << poolText(generatedPool({11, 11, 11, 11, 11, 11, 11, 11, 11, 11}, 7)) << "at most 700";
}

void TestPoolOpen::brokenPoolKeepsThePreviousReview() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    folder.write(QStringLiteral("POOLS/TECH.TST"), bytes);
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    f.ABitBtn->click(); // question 1 right
    f.ABitBtn->click(); // next question
    QCOMPARE(f.QuestionNo, int16_t(2));
    MessageBox::clear();
    // Cancel turns down the saving, not the switch: the second message below comes from the
    // Technician pool being tried all the same.
    MessageBox::setNextAnswer(mrCancel); // the save offer for the Novice review
    f.Technician1->click();
    const QStringList texts = takeMessageTexts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QStringLiteral("Do you want to save this review?"));
    QVERIFY(texts[1].startsWith(QStringLiteral("Sorry--")));
    QVERIFY2(texts[1].contains(what), qPrintable(texts[1]));
    QVERIFY(texts[1].contains(QStringLiteral("TECH.TST")));
    // The Novice review goes on exactly as it was.
    QCOMPARE(f.windowTitle(), QStringLiteral("Novice - Element 2"));
    QVERIFY(f.Novice1->checked());
    QVERIFY(!f.Technician1->checked());
    QCOMPARE(f.QuestionCount, int16_t(4));
    QCOMPARE(f.QuestionNo, int16_t(2));
    // Question 2 shares its group with question 1, so it adds only six lines, 9 to 14, and leaves
    // the index at 15.
    QCOMPARE(f.LineIdx, int16_t(15));
    QCOMPARE(f.AnswerStatus[1], stRight);
    QCOMPARE(f.RightLabel->caption(), QStringLiteral("1"));
    QCOMPARE(f.UnAnsLabel->caption(), QStringLiteral("3"));
    QCOMPARE(f.QText->caption(), QStringLiteral("Which part is marked X?"));
    // Moving on proves that the Novice lines are still loaded, not just that the labels were left
    // alone.
    f.NextBitBtn->click();
    QCOMPARE(f.QuestionNo, int16_t(3));
}

void TestPoolOpen::missingPoolFileEndsTheProgram() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    folder.writePool(QStringLiteral("GENERAL.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    f.ABitBtn->click(); // an answer, so that a save offer would be made
    // Removed only after start-up, so the General entry is still enabled and can be clicked.
    QVERIFY(QFile::remove(folder.path() + QStringLiteral("POOLS/GENERAL.TST")));
    QSignalSpy closed(&f, &TMainForm::closed);
    MessageBox::clear();
    MessageBox::setNextAnswer(mrCancel); // the save offer before the switch
    f.General1->click();
    const QStringList texts = takeMessageTexts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[1], QStringLiteral("Sorry--Cannot open file ") + folder.path() +
                           QStringLiteral("POOLS/GENERAL.TST") +
                           QStringLiteral("\rIf the question pool files aren't in the POOLS "
                                          "subdirectory\rof the program directory, the "
                                          "program can't run."));
    QCOMPARE(f.Tag, 0);
    QCOMPARE(closed.size(), 1);
    // The title already names the new pool when the open fails, while the check mark is set only
    // after a successful one.
    QCOMPARE(f.windowTitle(), QStringLiteral("General - Element 3B"));
    QVERIFY(!f.General1->checked());
}

void TestPoolOpen::poolSwappedForWhatCannotBeReadEndsTheProgram_data() {
    QTest::addColumn<QString>("swap");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to /dev/zero") << "device";
    QTest::newRow("a sparse file of 1 GB") << "huge";
    QTest::newRow("a file one byte past the bound") << "bound";
}

// A pool found at start-up that has become something else by the time it is
// chosen: at once, and without reading it, the report of a pool file that
// cannot be opened, and the program ends, as for a folder at its name.
void TestPoolOpen::poolSwappedForWhatCannotBeReadEndsTheProgram() {
    QFETCH(QString, swap);
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    folder.writePool(QStringLiteral("TECH.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    f.ABitBtn->click(); // an answer, so that a save offer is made

    const QString path = folder.path() + QStringLiteral("POOLS/TECH.TST");
    const QByteArray name = QFile::encodeName(path);
    // The name has to be free first: mkdir, mkfifo and link all fail on an existing entry.
    QVERIFY(QFile::remove(path));
    if (swap == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (swap == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here. That is the wait the alarm below guards against.
        QCOMPARE(::mkfifo(name.constData(), 0666), 0);
    } else if (swap == QLatin1String("device")) {
        // Reading this device never reaches an end, so a loader that read until end of file would
        // not return.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // Sparse: a valid pool at its start, then a hole.
        folder.writePool(QStringLiteral("TECH.TST"), fourQuestionPool());
        // Growing the file leaves the valid pool at its start, so only the size can be the ground
        // for refusal. The second size is the smallest one above the bound.
        QVERIFY(QFile::resize(path, swap == QLatin1String("huge") ? qint64(1) << 30
                                                                  : maxPoolFileBytes + 1));
    }

    QSignalSpy closed(&f, &TMainForm::closed);
    MessageBox::clear();
    MessageBox::setNextAnswer(mrCancel); // the save offer before the switch
    // Reset right before the click, so that the count of 3 below covers this open alone and not
    // the start-up reads.
    fileio::FaultInjector::reset();
    ::alarm(30); // ends the test program, should the open wait after all
    f.Technician1->click();
    ::alarm(0);
    // Opened, looked at (fstat) and closed, never read.
    QCOMPARE(fileio::FaultInjector::operations(), 3);
    const QStringList texts = takeMessageTexts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[1], QStringLiteral("Sorry--Cannot open file ") + path +
                           QStringLiteral("\rIf the question pool files aren't in the POOLS "
                                          "subdirectory\rof the program directory, the "
                                          "program can't run."));
    QCOMPARE(f.Tag, 0);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(f.windowTitle(), QStringLiteral("Technician - Element 3A"));
    QVERIFY(!f.Technician1->checked());
    // The old mark is gone as well, whereas a pool that is merely broken leaves Novice checked.
    QVERIFY(!f.Novice1->checked());
    // What lay there is as it was.
    if (swap == QLatin1String("huge"))
        QCOMPARE(QFileInfo(path).size(), qint64(1) << 30);
}

void TestPoolOpen::namesAreMatchedWithoutRegardToCase() {
    ProgramFolder folder;
    // Both the folder and the file name differ in case from the names used elsewhere, which
    // matters on a file system that tells case apart.
    folder.write(QStringLiteral("pools/General.tst"), poolText(fourQuestionPool()));
    Program program(folder);
    program.activate();
    QCOMPARE(program->windowTitle(), QStringLiteral("General - Element 3B"));
    QCOMPARE(program->QuestionCount, int16_t(4));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
QTEST_MAIN(TestPoolOpen)
#include "tst_pool_open.moc"
