// SPDX-License-Identifier: GPL-3.0-or-later
// Moving through the pool: back a question, by group and sub-element, and
// the quiet jumps to unanswered questions.

#include "support/TestSupport.h"

#include <QtTest>

using namespace vel;
using namespace vel::test;

namespace {

// Every question step, in order: the question stepped onto and whether the
// step was quiet.
struct Step {
    int question;
    bool quiet;
    // QCOMPARE on two Steps lists compares them element by element through this operator, so a
    // step differing in its quiet flag alone is a mismatch.
    bool operator==(const Step&) const = default;
};

// Gives QCOMPARE a readable form of a step: a quiet step onto question 3 prints as 3q, a visible
// one as 3. The returned array is allocated by QTest::toString and freed by the test framework.
char* toString(const Step& step) {
    return QTest::toString(QStringLiteral("%1%2").arg(step.question).arg(step.quiet ? "q" : ""));
}

using Steps = QList<Step>;

class Fixture {
public:
    // The pool is written before the program is built on the folder. The hook goes in after
    // activate(), so steps made while the program starts are not recorded.
    explicit Fixture(const QStringList& pool) {
        folder.writePool(QStringLiteral("NOVICE.TST"), pool);
        program = std::make_unique<Program>(folder);
        program->activate();
        f().questionStepped = [this](int16_t q, bool quiet) { steps.append({q, quiet}); };
    }
    TMainForm& f() { return program->form(); }
    // Moves to question n with Next, forgetting the steps on the way.
    void showQuestion(int n) {
        // Moves forward only: for a question at or before the shown one the loop does nothing. n
        // must exist in the pool, as the loop ends only when QuestionNo reaches it.
        while (f().QuestionNo < n)
            f().NextBitBtn->click();
        steps.clear();
    }
    // Marks every question but the given ones answered (right).
    void leaveUnanswered(const QList<int>& open) {
        // Writes the statuses straight into the form, without clicks, so the display stays as it
        // was until a question is shown again. AnswerStatus is indexed from 1, like the questions.
        for (int q = 1; q <= f().QuestionCount; ++q)
            f().AnswerStatus[q] = open.contains(q) ? stUnanswered : stRight;
        // Both bounds are taken from the ends of the list, so it must be in ascending order: {2,
        // 6} gives 2 and 6. With nothing open both are 0, which is no question's number.
        f().FirstUnanswered = static_cast<int16_t>(open.isEmpty() ? 0 : open.first());
        f().LastUnanswered = static_cast<int16_t>(open.isEmpty() ? 0 : open.last());
    }
    // A failing QCOMPARE returns from this helper alone, so the calling test runs on; it is best
    // kept as the last check. LineIdx is expected one line past the shown question's block.
    void checkCursor(int line, int sub, int group, int question) {
        QCOMPARE(f().LineIdx, int16_t(line));
        QCOMPARE(f().SubIdx, int16_t(sub));
        QCOMPARE(f().GroupIdx, int16_t(group));
        QCOMPARE(f().QuestionNo, int16_t(question));
    }

    // Declared before the program, so the folder outlives it when the fixture is destroyed.
    ProgramFolder folder;
    std::unique_ptr<Program> program;
    Steps steps;
};

// The text line of each question of the four-question pool, and its block's end.
const int questionLine[] = {0, 3, 9, 16, 25};

} // namespace

// Makes Step known to Qt's meta-type system, through which the data tables carry their Steps
// columns. The macro has to stand outside the namespaces and after the complete type.
Q_DECLARE_METATYPE(Step)

class TestReviewNavigation : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    void stepBack_data();
    void stepBack();
    void groupAndSubelementMoves_data();
    void groupAndSubelementMoves();
    void searchesForUnanswered();
    void jumps_data();
    void jumps();
    void jumpAcrossHeadersShowsTheTargetsTitles();
    void everyMoveKeepsTheCursorInvariant();
    void longJumpMakesOneVisibleStep();
};

// Questions 1 and 2 form the first group, 3 the second group of the same sub-element, and 4 opens
// the next sub-element. The expected line is the end of the target's six-line block: going back to
// question 3, whose text is at 16, gives 22.
void TestReviewNavigation::stepBack_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("group");
    // Crossing back over a sub-element header replays displays from the start of the previous
    // sub-element: question 1, then the start of its last group, 3, then the target, which here is
    // 3 again.
    QTest::newRow("first question of a sub-element")
        << 4 << Steps{{1, false}, {3, false}, {3, false}} << 22 << 1 << 2;
    QTest::newRow("first question of group 2")
        << 3 << Steps{{1, false}, {2, false}} << 15 << 1 << 1;
    QTest::newRow("inside a group") << 2 << Steps{{1, false}} << 9 << 1 << 1;
}

void TestReviewNavigation::stepBack() {
    QFETCH(int, from);
    QFETCH(Steps, steps);
    QFETCH(int, line);
    QFETCH(int, sub);
    QFETCH(int, group);
    Fixture fx(fourQuestionPool());
    fx.showQuestion(from);
    fx.f().PrevBitBtn->click();
    // The displays on the way end with the question before.
    QCOMPARE(fx.steps, steps);
    fx.checkCursor(line, sub, group, from - 1);
}

// The last step in each row is the destination. Backward moves land on the first question of the
// group or sub-element, not on its last, so PrevGroup from 3 goes to 1 and not to 2.
void TestReviewNavigation::groupAndSubelementMoves_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Steps>("steps");
    QTest::newRow("PrevGroup from 3") << 3 << "PGroupBitBtn" << Steps{{1, false}};
    // The previous group lies in another sub-element, so question 1 is displayed on the way to 3.
    QTest::newRow("PrevGroup from 4") << 4 << "PGroupBitBtn" << Steps{{1, false}, {3, false}};
    QTest::newRow("PrevSubelement from 4") << 4 << "PSubBitBtn" << Steps{{1, false}};
    QTest::newRow("NextGroup from 1") << 1 << "NGroupBitBtn" << Steps{{3, false}};
    QTest::newRow("NextGroup from 2") << 2 << "NGroupBitBtn" << Steps{{3, false}};
    // Question 3 is in the last group of its sub-element, so the next group is the first one of
    // the next sub-element, the same target as NextSubelement.
    QTest::newRow("NextGroup from 3") << 3 << "NGroupBitBtn" << Steps{{4, false}};
    QTest::newRow("NextSubelement from 1") << 1 << "NSubBitBtn" << Steps{{4, false}};
    QTest::newRow("NextSubelement from 2") << 2 << "NSubBitBtn" << Steps{{4, false}};
    QTest::newRow("NextSubelement from 3") << 3 << "NSubBitBtn" << Steps{{4, false}};
}

void TestReviewNavigation::groupAndSubelementMoves() {
    QFETCH(int, from);
    QFETCH(QString, button);
    QFETCH(Steps, steps);
    Fixture fx(fourQuestionPool());
    fx.showQuestion(from);
    auto* arrow = fx.f().findChild<BitBtn*>(button);
    // findChild gives null for a name that no child has, so a wrong button name in the table fails
    // here instead of crashing below.
    QVERIFY(arrow);
    QVERIFY(arrow->isEnabled());
    arrow->click();
    QCOMPARE(fx.steps, steps);
    const int to = steps.last().question;
    QCOMPARE(fx.f().LineIdx, int16_t(questionLine[to] + 6));
    if (to == 4) {
        QCOMPARE(fx.f().SubEleText->caption(), QStringLiteral(" More topics:  one group"));
        QCOMPARE(fx.f().GroupText->caption(), QStringLiteral("   Plugs"));
    }
}

// Both searches return a question number, or 0 when there is none in that direction. In the fresh
// review all four questions are open, so the neighbours are found first.
void TestReviewNavigation::searchesForUnanswered() {
    Fixture fx(fourQuestionPool());
    TMainForm& f = fx.f();
    QCOMPARE(f.FindPrevUnanswered(), int16_t(0)); // question 1 shown
    QCOMPARE(f.FindNextUnanswered(), int16_t(2));
    fx.showQuestion(4);
    QCOMPARE(f.FindNextUnanswered(), int16_t(0)); // the last question shown
    QCOMPARE(f.FindPrevUnanswered(), int16_t(3));
    // With 4 shown and 2 and 3 answered, the search has to pass over both to reach 1.
    fx.leaveUnanswered({1, 4});
    QCOMPARE(f.FindPrevUnanswered(), int16_t(1));
    // Only other questions count: the shown one is unanswered here.
    fx.leaveUnanswered({4});
    QCOMPARE(f.FindPrevUnanswered(), int16_t(0));
}

// In jump mode the letter buttons search for unanswered questions: A the next, B the last, C the
// previous and D the first.
void TestReviewNavigation::jumps_data() {
    QTest::addColumn<QStringList>("pool");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("unanswered");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Steps>("steps");
    const QStringList four = fourQuestionPool();
    // The list gives the groups in each sub-element and the second argument the questions in each
    // group: (2 + 2) * 2 = 8.
    const QStringList eight = generatedPool({2, 2}, 2);
    QTest::newRow("last unanswered across two headers")
        << four << 1 << QList<int>{4} << "BBitBtn" << Steps{{2, true}, {3, true}, {4, false}};
    // Three single moves back, joined: 4 to 3 displays 1, 3, 3; 3 to 2 displays 1, 2; and 2 to 1
    // displays 1. Only the last move is visible.
    QTest::newRow("first unanswered across two headers")
        << four << 4 << QList<int>{1} << "DBitBtn"
        << Steps{{1, true}, {3, true}, {3, true}, {1, true}, {2, true}, {1, false}};
    QTest::newRow("next unanswered is the neighbour")
        << four << 1 << QList<int>{2, 4} << "ABitBtn" << Steps{{2, false}};
    // A single move is also the last one, so its intermediate displays are visible too, exactly as
    // with the Prev button.
    QTest::newRow("previous unanswered is the neighbour")
        << four << 4 << QList<int>{1, 3} << "CBitBtn" << Steps{{1, false}, {3, false}, {3, false}};
    QTest::newRow("next unanswered five from one")
        << eight << 1 << QList<int>{5} << "ABitBtn"
        << Steps{{2, true}, {3, true}, {4, true}, {5, false}};
    // The move from 8 to 7 is quiet. The one from 7 to 6 crosses a group header and is visible
    // throughout, including the display of 5, the first question of that group.
    QTest::newRow("previous unanswered skips answered")
        << eight << 8 << QList<int>{2, 6} << "CBitBtn" << Steps{{7, true}, {5, false}, {6, false}};
}

void TestReviewNavigation::jumps() {
    QFETCH(QStringList, pool);
    QFETCH(int, from);
    QFETCH(QList<int>, unanswered);
    QFETCH(QString, button);
    QFETCH(Steps, steps);
    Fixture fx(pool);
    fx.showQuestion(from);
    fx.leaveUnanswered(unanswered);
    // Showing the answered question again turns A-D into jump buttons.
    if (from > 1) {
        fx.f().PrevBitBtn->click();
        fx.f().NextBitBtn->click();
    } else {
        // Question 1 has no question before it, so the detour goes forward and back instead.
        fx.f().NextBitBtn->click();
        fx.f().PrevBitBtn->click();
    }
    // Drops the steps of the detour, leaving those of the jump itself.
    fx.steps.clear();
    QCOMPARE(fx.f().QuestionNo, int16_t(from));
    auto* jump = fx.f().findChild<BitBtn*>(button);
    QCOMPARE(jump->tag(), int(bmJump));
    QVERIFY(jump->isEnabled());
    jump->click();
    // Quiet steps only on the way, a visible step onto the target, whose
    // buttons are answer buttons again.
    QCOMPARE(fx.steps, steps);
    QCOMPARE(fx.f().QuestionNo, int16_t(steps.last().question));
    // The cursor stands just past the six-line block, so the question text is six lines back; its
    // first three characters are not part of the caption.
    QCOMPARE(fx.f().QText->caption(),
             QString::fromLatin1(fx.f().PoolLines[fx.f().LineIdx - 6].mid(3)));
    QVERIFY(!fx.f().Quiet);
    for (BitBtn* b : {fx.f().ABitBtn, fx.f().BBitBtn, fx.f().CBitBtn, fx.f().DBitBtn}) {
        QCOMPARE(b->tag(), int(bmAnswer));
        QVERIFY(b->isEnabled());
    }
}

void TestReviewNavigation::jumpAcrossHeadersShowsTheTargetsTitles() {
    Fixture fx(generatedPool({2, 3}, 2));
    TMainForm& f = fx.f();
    f.ABitBtn->click(); // question 1 right (key 1)
    // Question 1 is already answered, so leaving and re-entering it brings up the jump buttons,
    // and B then has question 10 as its last unanswered one.
    fx.leaveUnanswered({10});
    f.NextBitBtn->click();
    f.PrevBitBtn->click();
    QCOMPARE(f.BBitBtn->tag(), int(bmJump));
    f.BBitBtn->click();
    QCOMPARE(f.QuestionNo, int16_t(10));
    QCOMPARE(f.SubIdx, int16_t(2));
    QCOMPARE(f.GroupIdx, int16_t(3));
    QCOMPARE(f.SubEleText->caption(), QStringLiteral(" Topic 2:  generated"));
    QCOMPARE(f.GroupText->caption(), QStringLiteral(" Group 2C:  generated"));
    QCOMPARE(f.QText->caption(), QStringLiteral("Question 10 of sub-element 2, group 3?"));
    // Question 10 is the last of the pool, in its last group and sub-element: the forward arrows
    // are off while the backward ones checked below stay on.
    QVERIFY(!f.NextBitBtn->isEnabled());
    QVERIFY(!f.NSubBitBtn->isEnabled());
    QVERIFY(!f.NGroupBitBtn->isEnabled());
    QVERIFY(f.PSubBitBtn->isEnabled());
    QVERIFY(f.PGroupBitBtn->isEnabled());
}

void TestReviewNavigation::everyMoveKeepsTheCursorInvariant() {
    // From every question of a pool with one- and many-group sub-elements,
    // every enabled arrow lands on a question whose block ends at the cursor.
    const QStringList pool = generatedPool({1, 3, 2}, 2);
    // (1 + 3 + 2) groups of two questions each.
    const int count = 12;
    for (int q = 1; q <= count; ++q) {
        for (const char* name : {"NextBitBtn", "PrevBitBtn", "NGroupBitBtn", "PGroupBitBtn",
                                 "NSubBitBtn", "PSubBitBtn"}) {
            // A new program for each pair of question and arrow, so no move depends on what an
            // earlier one left behind.
            Fixture local(pool);
            local.showQuestion(q);
            auto* arrow = local.f().findChild<BitBtn*>(QLatin1String(name));
            if (!arrow->isEnabled())
                continue;
            arrow->click();
            TMainForm& g = local.f();
            const QByteArray text = g.PoolLines[g.LineIdx - 6];
            // The generated text names its own question, sub-element and group, which ties all
            // three counters to the line under the cursor. The words around the numbers keep
            // question 1 from matching 11 or 12.
            QVERIFY2(text.contains(QByteArray("Question ") + QByteArray::number(g.QuestionNo) +
                                   " of sub-element " + QByteArray::number(g.SubIdx) + ", group " +
                                   QByteArray::number(g.GroupIdx) + "?"),
                     qPrintable(QStringLiteral("%1 from %2: %3").arg(name).arg(q).arg(text)));
        }
    }
}

void TestReviewNavigation::longJumpMakesOneVisibleStep() {
    // Parentheses matter: ten sub-elements of seven groups, 10 * 7 * 10 = 700 questions. Braces
    // would make a list of the two values 10 and 7.
    Fixture fx(generatedPool(QList<int>(10, 7), 10));
    TMainForm& f = fx.f();
    QCOMPARE(f.QuestionCount, int16_t(700));
    f.ABitBtn->click(); // question 1 right
    fx.leaveUnanswered({700});
    f.NextBitBtn->click();
    f.PrevBitBtn->click();
    fx.steps.clear();
    f.BBitBtn->click();
    // Going forward takes one step per question, headers or not: 2 to 700 makes 699, of which the
    // last alone is visible.
    QCOMPARE(fx.steps.size(), 699);
    QCOMPARE(
        std::count_if(fx.steps.begin(), fx.steps.end(), [](const Step& s) { return !s.quiet; }), 1);
    QCOMPARE(f.QuestionNo, int16_t(700));
    // The last question's block ends the pool, so the cursor equals the line count.
    QCOMPARE(f.LineIdx, int16_t(f.PoolLines.count()));
}

QTEST_MAIN(TestReviewNavigation)
#include "tst_review_navigation.moc"
