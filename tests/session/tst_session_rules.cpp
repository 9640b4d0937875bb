// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions' rules without a window: the drill choice, the return of a
// missed question, the exam draw, the pass mark, the grading and the
// command line.

#include "session/CommandLine.h"
#include "session/PageLayout.h"
#include "session/PoolChoice.h"
#include "session/Session.h"
#include "session/StudyChoice.h"
#include "SessionFixtures.h"
#include "study/Readiness.h"

#include <QtTest>

using namespace vel::practice;

namespace {

// A fixed day, so that the expected lists below do not depend on when the tests run. The memories
// and the drill choices both count from it.
const QDate today(2026, 12, 24);

// A memory from a compact text: one letter per question. "n" never
// reviewed; "dK" due K days ago (K may be 0); "fK" right, due in K days;
// "mK" missed, due in K days; "xK" missed and due K days ago.
QList<DrillInput> memoryOf(const QString& text) {
    // One entry per letter group, in text order, so an entry's index in this list is the
    // question's number in the expected results.
    QList<DrillInput> out;
    // Skipping empty parts makes the text "" an empty list, which is the empty pool; without it
    // the split would give one empty part and part[0] would read past its end.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A fresh entry has no due day set here. The letter "n" matches none of the branches below
        // and so keeps these defaults, which stand for a question never reviewed.
        DrillInput m;
        const QChar kind = part[0];
        // For "n" nothing follows the letter, so toInt gives 0; no branch uses it then.
        const int days = part.mid(1).toInt();
        // Due days are counted back from today and coming ones forward: "d5" is 19 December 2026,
        // "f2" is 26 December. The kinds "x" and "m" do the same but also set the second member to
        // true, the mark of a missed question.
        if (kind == QLatin1Char('d'))
            m.due = today.addDays(-days);
        else if (kind == QLatin1Char('x'))
            m = {today.addDays(-days), true};
        else if (kind == QLatin1Char('f'))
            m.due = today.addDays(days);
        else if (kind == QLatin1Char('m'))
            m = {today.addDays(days), true};
        out.append(m);
    }
    return out;
}

} // namespace

// Qt Test calls the private slots in the order declared. Where a slot has a partner ending in
// _data, that one runs first to fill a table, and the slot then runs once per row; a slot without
// a partner runs once. A new table test therefore needs both declarations with matching names.
class TestSessionRules : public QObject {
    Q_OBJECT
private slots:
    void choosesDrill_data();
    void choosesDrill();
    void missedQuestionsComeBack_data();
    void missedQuestionsComeBack();
    void drawsOnePerGroup();
    void drawIsUniformWithinGroups();
    void passMarks_data();
    void passMarks();
    void gradesExams_data();
    void gradesExams();
    void examAnswersChangeAndClear();
    void parsesCommandLine_data();
    void parsesCommandLine();
    void parsesScopes_data();
    void parsesScopes();
    void choosesWithinAScope_data();
    void choosesWithinAScope();
    void studiesAhead_data();
    void studiesAhead();
    void findsScopes_data();
    void findsScopes();
    void searchesQuestions_data();
    void searchesQuestions();
    void namesGroupsToStudyNext();
    void namesAMissingPoolsFile();
    void stepsTheZoom_data();
    void stepsTheZoom();
    void placesTheFigure_data();
    void placesTheFigure();
};

// The numbers in chosen are places in the memory text, counted from 0, in the order in which the
// drill asks them.
void TestSessionRules::choosesDrill_data() {
    QTest::addColumn<QString>("memory");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("chosen");
    using L = QList<int>;
    QTest::newRow("all new: pool order") << "n n n n" << 20 << L{0, 1, 2, 3};
    QTest::newRow("all new: cut at the count") << "n n n n" << 2 << L{0, 1};
    // Questions 1, 2 and 3 are due by 1, 5 and 0 days, so they come as 2, 1, 3; the new ones, 0
    // and 4, follow in pool order.
    QTest::newRow("due first, most overdue first") << "n d1 d5 d0 n" << 20 << L{2, 1, 3, 0, 4};
    // Questions 1 and 3 are both three days overdue and 0 and 2 both two days, so the sort must be
    // stable or break ties by index.
    QTest::newRow("equally overdue keep pool order") << "d2 d3 d2 d3" << 20 << L{1, 3, 0, 2};
    // The due question 2 leads, then the missed 1 and 4, then the new 0; question 3 is right and
    // not due, so it is absent. The missed ones stand in pool order: "m3" comes before "m1"
    // although "m1" falls due sooner.
    QTest::newRow("missed not due after due, before new") << "n m3 d1 f2 m1" << 20 << L{2, 1, 4, 0};
    // Question 1 is both missed and overdue. It is listed once, among the due ones, and so comes
    // before question 0, which is missed but not due.
    QTest::newRow("missed and due counts as due") << "m3 x1 n" << 20 << L{1, 0, 2};
    QTest::newRow("right and not due is left out") << "f1 f9 n" << 20 << L{2};
    QTest::newRow("due today is due") << "f1 d0" << 20 << L{1};
    // Questions 1, 3 and 4 are new, and the count of 2 cuts off the last of them.
    QTest::newRow("nothing due: new questions") << "f1 n f3 n n" << 2 << L{1, 3};
    // The cut falls after the ordering: the two most overdue stay, while question 1, due by one
    // day, and the new question 0 are dropped.
    QTest::newRow("due fills the count alone") << "n d1 d2 d3" << 2 << L{3, 2};
    QTest::newRow("everything known and not due") << "f1 f2" << 20 << L{};
    QTest::newRow("empty pool") << "" << 20 << L{};
}

void TestSessionRules::choosesDrill() {
    QFETCH(QString, memory);
    QFETCH(int, count);
    QFETCH(QList<int>, chosen);
    // Without a span the choice runs over the whole memory; choosesWithinAScope covers the call
    // that takes one.
    QCOMPARE(chooseDrill(memoryOf(memory), today, count), chosen);
}

void TestSessionRules::missedQuestionsComeBack_data() {
    // The questions 10, 11, ... are drilled; answers is the sequence of
    // first answers given, R right or W wrong, one per presentation.
    QTest::addColumn<int>("questions");
    // The drill goes on until each question has been answered right once, so a row holds as many R
    // as it has questions, and its length is right plus wrong. A new row must keep to this, or the
    // checks on atEnd fail.
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QList<int>>("presented");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    // The distinct questions missed at least once; repeated misses add to wrong but not to this
    // list.
    QTest::addColumn<QList<int>>("missed");
    using L = QList<int>;
    // Question 10 is missed at place 0 of the sequence and returns at place 4, after 11, 12 and
    // 13. The drill grows from 6 to 7 presentations.
    QTest::newRow("all right") << 3 << "RRR" << L{10, 11, 12} << 3 << 0 << L{};
    QTest::newRow("missed first: back four on")
        << 6 << "WRRRRRR" << L{10, 11, 12, 13, 10, 14, 15} << 6 << 1 << L{10};
    // Question 12 is missed at place 2, and four on would be place 6. Only 13 is left to ask, so
    // it returns right after that one.
    QTest::newRow("missed near the end: back at the end")
        << 4 << "RRWRR" << L{10, 11, 12, 13, 12} << 4 << 1 << L{12};
    QTest::newRow("missed last: back at once") << 2 << "RWR" << L{10, 11, 11} << 2 << 1 << L{11};
    // The second miss of 10 comes when nothing else is left, so it follows itself at once. It
    // counts twice in wrong and once in missed.
    QTest::newRow("missed again: back until right")
        << 2 << "WRWR" << L{10, 11, 10, 10} << 2 << 2 << L{10};
    // The first miss, at place 0, brings 10 back at place 4; the second, at place 4, brings it
    // back at place 12, eight on instead of four. Twelve questions are needed here so that the end
    // of the drill does not shorten that distance.
    QTest::newRow("missed again: twice as far")
        << 12 << "WRRRWRRRRRRRRR" << L{10, 11, 12, 13, 10, 14, 15, 16, 17, 18, 19, 20, 10, 21} << 12
        << 2 << L{10};
    QTest::newRow("missed three times") << 1 << "WWWR" << L{10, 10, 10, 10} << 1 << 3 << L{10};
    // The returns do not push each other out of order: 10 goes from place 0 to 4 and 11 from place
    // 1 to 5, with 14 and 15 after them.
    QTest::newRow("two missed in a row")
        << 6 << "WWRRRRRR" << L{10, 11, 12, 13, 10, 11, 14, 15} << 6 << 2 << L{10, 11};
    QTest::newRow("one question, missed") << 1 << "WR" << L{10, 10} << 1 << 1 << L{10};
}

void TestSessionRules::missedQuestionsComeBack() {
    QFETCH(int, questions);
    QFETCH(QString, answers);
    QFETCH(QList<int>, presented);
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(QList<int>, missed);
    QList<int> chosen;
    // Numbering from 10 keeps a question's number apart from its place in the drill, so a mix-up
    // of the two would show in the comparison.
    for (int k = 0; k < questions; ++k)
        chosen.append(10 + k);
    Drill drill(chosen);
    QList<int> shown;
    // One letter is used up per presentation. A drill that ends too soon fails the check at the
    // top of the loop, and one that goes on too long fails the atEnd check after it.
    for (QChar a : answers) {
        QVERIFY(!drill.atEnd());
        QVERIFY(!drill.graded());
        // The question has to be noted before next, which moves the drill on to another one.
        shown.append(drill.shown().question);
        // The key is 2: B is right, C wrong.
        QCOMPARE(drill.grade(a == QLatin1Char('R') ? 2 : 3, 2), a == QLatin1Char('R'));
        QVERIFY(drill.graded());
        // Moving on also clears the graded state, as the check at the top of the next round
        // requires.
        drill.next();
    }
    QVERIFY(drill.atEnd());
    QCOMPARE(shown, presented);
    // The count includes the returns, so it is compared with the presentations and not with the
    // number of questions chosen.
    QCOMPARE(drill.count(), presented.size());
    QCOMPARE(drill.right(), right);
    QCOMPARE(drill.wrong(), wrong);
    QCOMPARE(drill.missed(), missed);
}

// A span runs from first up to but not including end: {1, 6} holds the questions 1 to 5. The five
// spans join without gaps and cover 0 to 17.
void TestSessionRules::drawsOnePerGroup() {
    // Groups of 1, 5, 2, 7 and 3 questions.
    const QList<vel::QuestionSpan> groups{{0, 1}, {1, 6}, {6, 8}, {8, 15}, {15, 18}};
    // The seeds include both ends of the 64-bit range, 0 and ~0ull, its largest value.
    for (quint64 seed : {0ull, 1ull, 42ull, ~0ull}) {
        const QList<int> drawn = drawExam(groups, seed);
        // This has to come before the loop: a failed QCOMPARE leaves the function, so drawn[g] is
        // not read past the end of a list that is too short.
        QCOMPARE(drawn.size(), groups.size());
        for (qsizetype g = 0; g < groups.size(); ++g) {
            QVERIFY2(
                drawn[g] >= groups[g].first && drawn[g] < groups[g].end,
                qPrintable(
                    QStringLiteral("seed %1 group %2 drew %3").arg(seed).arg(g).arg(drawn[g])));
        }
        // The same seed draws the same exam.
        QCOMPARE(drawExam(groups, seed), drawn);
    }
    // The draw of a seed is the same on every system: the engine is fixed by
    // the standard, the choice within a group is ours.
    QCOMPARE(drawExam(groups, 20261224), (QList<int>{0, 1, 7, 8, 16}));
    // Different seeds draw different exams (these two do; a draw of five
    // groups has 210 outcomes).
    QVERIFY(drawExam(groups, 1) != drawExam(groups, 2));
    // An empty group is skipped, an empty pool draws nothing.
    QCOMPARE(drawExam({{0, 0}, {0, 1}}, 7), QList<int>{0});
    QCOMPARE(drawExam({}, 7), QList<int>{});
}

void TestSessionRules::drawIsUniformWithinGroups() {
    // 60,000 exams of one group of 6 questions from a fixed seed: each
    // question is expected 10,000 times. With a fixed seed the counts are
    // always the same, so the test cannot flake; the bound (5 percent, some
    // five standard deviations of 91) fails a draw that favours or leaves
    // out any question.
    const QList<vel::QuestionSpan> groups{{100, 106}};
    // One engine runs on through all the exams. Starting it again from the seed for each exam
    // would draw the same question 60,000 times.
    std::mt19937_64 random(20261224);
    QList<int> counts(6, 0);
    constexpr int exams = 60000;
    // The group begins at question 100, so subtracting 100 turns the drawn number into an index
    // from 0 to 5.
    for (int k = 0; k < exams; ++k)
        ++counts[drawExam(groups, random).constFirst() - 100];
    for (int q = 0; q < 6; ++q) {
        // The expected count is 60,000 / 6 = 10,000 and the allowance 10,000 / 20 = 500. As the
        // comparison is strict, counts from 9,501 to 10,499 pass.
        QVERIFY2(std::abs(counts[q] - exams / 6) < exams / 6 / 20,
                 qPrintable(QStringLiteral("question %1 drawn %2 times").arg(q).arg(counts[q])));
    }
    // A chi-square of 5 degrees of freedom under 20.5 (p = 0.001).
    // (The bound holds for these fixed counts; it fails a draw that is off.)
    double chi = 0;
    // This catches several moderate deviations that the bound above lets through one by one. Two
    // counts of 10,400 and 9,600 are each within 5 percent, yet add 16 + 16 = 32 and fail; 10,300
    // and 9,700 add 9 + 9 = 18 and pass if the others are exact.
    for (int c : counts)
        chi += (c - exams / 6.0) * (c - exams / 6.0) / (exams / 6.0);
    QVERIFY2(chi < 20.5, qPrintable(QString::number(chi)));

    // The same for a span that does not divide 2^64 evenly and for one
    // question: every value is reached, none favoured.
    std::mt19937_64 engine(7);
    // One counter for each value from 0 to 6; with 70,000 draws about 10,000 are expected in each.
    QList<int> sevens(7, 0);
    for (int k = 0; k < 70000; ++k) {
        // Zero is the sole whole number below 1, so a group of one question must yield that
        // question whatever the engine gives.
        QCOMPARE(uniformBelow(engine, 1), 0u);
        ++sevens[static_cast<int>(uniformBelow(engine, 7))];
    }
    for (int c : sevens)
        QVERIFY2(std::abs(c - 10000) < 500, qPrintable(QString::number(c)));
}

void TestSessionRules::passMarks_data() {
    // An exam of questions questions, right of them answered right, the
    // rest wrong or blank.
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("right");
    // The right answers needed to pass. The marks fit 74 percent rounded up: 35 questions give
    // 25.9, so 26; 50 give exactly 37; one gives 0.74, so 1.
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("passed");
    QTest::newRow("35 at the mark") << 35 << 26 << 26 << true;
    QTest::newRow("35 one below") << 35 << 25 << 26 << false;
    QTest::newRow("50 at the mark") << 50 << 37 << 37 << true;
    QTest::newRow("50 one below") << 50 << 36 << 37 << false;
    QTest::newRow("one question right") << 1 << 1 << 1 << true;
}

void TestSessionRules::passMarks() {
    QFETCH(int, questions);
    QFETCH(int, right);
    QFETCH(int, mark);
    QFETCH(bool, passed);
    // An item is a question, its key from 1 to 4 and its sub-element. Here the keys cycle through
    // 1, 2, 3, 4 and ten questions share a sub-element.
    QList<Exam::Item> items;
    for (int k = 0; k < questions; ++k)
        items.append({k, k % 4 + 1, k / 10});
    Exam exam(items);
    // The same expression as the key above, so the first questions, as many as right says, are
    // answered correctly.
    for (int k = 0; k < right; ++k)
        exam.setAnswer(k, k % 4 + 1);
    // The next number in the cycle is never the key: question 26 has key 3 and gets 4. Stepping by
    // two leaves the questions between blank, so with 35 questions and 25 right, five are wrong
    // and five blank.
    for (int k = right; k < questions; k += 2)
        exam.setAnswer(k, (k + 1) % 4 + 1); // wrong; the others blank
    const ExamGrade g = gradeExam(exam);
    QCOMPARE(g.score, right);
    QCOMPARE(g.passMark, mark);
    QCOMPARE(g.passed, passed);
    // Wrong and blank answers both count as missed, so together they make up all that was not
    // right.
    QCOMPARE(g.missed.size(), questions - right);
}

void TestSessionRules::gradesExams_data() {
    // keys and subs give the exam's items; answers the answers given
    // (0 blank). The result: score, passed, per sub-element "sub:right/of",
    // and the places missed.
    QTest::addColumn<QList<int>>("keys");
    // The sub-element of each item, by place. The list runs parallel to keys and answers and must
    // be as long.
    QTest::addColumn<QList<int>>("subs");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QStringList>("bySub");
    QTest::addColumn<QList<int>>("missed");
    using L = QList<int>;
    // The text "0:2/2" says that sub-element 0 has 2 right of 2. Sub-elements without an item get
    // no entry.
    QTest::newRow("all right") << L{1, 2, 3, 4} << L{0, 0, 1, 1} << L{1, 2, 3, 4} << 4 << true
                               << QStringList{"0:2/2", "1:2/2"} << L{};
    // Three right of four still pass, while the two right in the row "below the mark" do not, so
    // the mark for four questions is 3.
    QTest::newRow("a blank is wrong") << L{1, 2, 3, 4} << L{0, 0, 1, 1} << L{1, 0, 3, 4} << 3
                                      << true << QStringList{"0:1/2", "1:2/2"} << L{1};
    // Place 1 is answered 3 where the key is 2, and place 3 is blank; both are listed as missed,
    // and each costs its own sub-element one point.
    QTest::newRow("below the mark") << L{1, 2, 3, 4} << L{0, 0, 1, 1} << L{1, 3, 3, 0} << 2 << false
                                    << QStringList{"0:1/2", "1:1/2"} << L{1, 3};
    QTest::newRow("all blank") << L{1, 2} << L{0, 1} << L{0, 0} << 0 << false
                               << QStringList{"0:0/1", "1:0/1"} << L{0, 1};
    // Sub-element 2 comes first in the exam, but the result lists 0 before it. The two items of
    // sub-element 2 are added up although another stands between them.
    QTest::newRow("sub-elements in pool order") << L{1, 1, 1} << L{2, 0, 2} << L{1, 2, 1} << 2
                                                << false << QStringList{"0:0/1", "2:2/2"} << L{1};
}

void TestSessionRules::gradesExams() {
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, subs);
    QFETCH(QList<int>, answers);
    QFETCH(int, score);
    QFETCH(bool, passed);
    QFETCH(QStringList, bySub);
    QFETCH(QList<int>, missed);
    QList<Exam::Item> items;
    // The question number is three times the place, so the two differ from place 1 on. This shows
    // that missed holds places: a miss at place 1 is expected as 1, not as question 3.
    for (qsizetype k = 0; k < keys.size(); ++k)
        items.append({static_cast<int>(k) * 3, keys[k], subs[k]});
    Exam exam(items);
    // A 0 in the row is passed on like any answer and leaves the place blank.
    for (qsizetype k = 0; k < answers.size(); ++k)
        exam.setAnswer(static_cast<int>(k), answers[k]);
    const ExamGrade g = gradeExam(exam);
    QCOMPARE(g.score, score);
    QCOMPARE(g.questions, keys.size());
    QCOMPARE(g.passed, passed);
    // The scores are turned into short texts, so that a failed comparison prints values that can
    // be read.
    QStringList got;
    for (const SubelementScore& s : g.bySubelement)
        got << QStringLiteral("%1:%2/%3").arg(s.subelement).arg(s.right).arg(s.questions);
    QCOMPARE(got, bySub);
    QCOMPARE(g.missed, missed);
}

void TestSessionRules::examAnswersChangeAndClear() {
    // The keys at the places 0, 1 and 2 are 2, 3 and 1. The calls below use places, not the
    // question numbers 5, 9 and 12.
    Exam exam({{5, 2, 0}, {9, 3, 0}, {12, 1, 1}});
    QCOMPARE(exam.blanks(), 3);
    QCOMPARE(exam.answered(), QList<int>{});
    exam.setAnswer(0, 1);
    exam.setAnswer(0, 2); // changed
    exam.setAnswer(2, 4);
    exam.setAnswer(2, 0); // left blank again
    exam.setAnswer(1, 3);
    // An ignored answer must leave the earlier one as it was, so place 1 still has 3 below; it
    // must not turn blank.
    exam.setAnswer(1, 5);  // not an answer: ignored
    exam.setAnswer(7, 1);  // no such place: ignored
    exam.setAnswer(-1, 1); // no such place: ignored
    QCOMPARE(exam.answer(0), 2);
    QCOMPARE(exam.answer(1), 3);
    QCOMPARE(exam.answer(2), 0);
    QCOMPARE(exam.blanks(), 1);
    QCOMPARE(exam.answered(), (QList<int>{0, 1}));
    // Places 0 and 1 end on their keys, 2 and 3; place 2 was cleared, so the score is 2 of 3.
    QCOMPARE(gradeExam(exam).score, 2);
}

void TestSessionRules::parsesCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("pool");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    // The seed is held as text so that no seed, "", stays distinct from the seed 0, "0".
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("error"); // a part of the error, or empty
    // The enum passes through the table as an int; parsesCommandLine converts the parsed value the
    // same way before comparing.
    const int page = int(Start::Page), drill = int(Start::Drill), exam = int(Start::Exam);
    QTest::newRow("nothing") << QStringList{} << ""
                             << "" << page << 20 << ""
                             << "";
    // The pool's letter may be given in lower case and comes out as "T". The seed is 2^64 - 1, the
    // largest that 64 bits hold, and the argument that is neither an option nor a value is the
    // folder.
    QTest::newRow("all of it")
        << QStringList{"--pool",   "t", "--drill", "--count", "5", "--seed", "18446744073709551615",
                       "/some/dir"}
        << "/some/dir"
        << "T" << drill << 5 << "18446744073709551615"
        << "";
    QTest::newRow("exam") << QStringList{"--exam", "--seed", "0"} << ""
                          << "" << exam << 20 << "0"
                          << "";
    QTest::newRow("both starts") << QStringList{"--drill", "--exam"} << ""
                                 << "" << drill << 20 << ""
                                 << "--drill and --exam cannot both be given";
    // Repeating the same start is no conflict; only two different ones are refused.
    QTest::newRow("a start twice") << QStringList{"--exam", "--exam"} << ""
                                   << "" << exam << 20 << ""
                                   << "";
    QTest::newRow("unknown pool") << QStringList{"--pool", "X"} << ""
                                  << "" << page << 20 << ""
                                  << "--pool takes one of the letters";
    QTest::newRow("pool of two letters") << QStringList{"--pool", "TG"} << ""
                                         << "" << page << 20 << ""
                                         << "not 'TG'";
    QTest::newRow("pool without its letter") << QStringList{"--pool"} << ""
                                             << "" << page << 20 << ""
                                             << "option --pool needs a value";
    QTest::newRow("count zero") << QStringList{"--count", "0"} << ""
                                << "" << page << 20 << ""
                                << "--count takes a whole number from 1 to 700, not '0'";
    QTest::newRow("count too large") << QStringList{"--count", "701"} << ""
                                     << "" << page << 20 << ""
                                     << "not '701'";
    // The word after --count is taken as its value even when it begins with a dash, so the message
    // is about the number and not about an unknown option.
    QTest::newRow("count negative") << QStringList{"--count", "-3"} << ""
                                    << "" << page << 20 << ""
                                    << "not '-3'";
    QTest::newRow("count with a sign") << QStringList{"--count", "+3"} << ""
                                       << "" << page << 20 << ""
                                       << "not '+3'";
    // This is 2^64, one more than the largest seed accepted above; it must be refused and not wrap
    // round to 0.
    QTest::newRow("seed too large") << QStringList{"--seed", "18446744073709551616"} << ""
                                    << "" << page << 20 << ""
                                    << "--seed takes a whole number";
    QTest::newRow("seed not a number") << QStringList{"--seed", "abc"} << ""
                                       << "" << page << 20 << ""
                                       << "not 'abc'";
    QTest::newRow("unknown option") << QStringList{"--fast"} << ""
                                    << "" << page << 20 << ""
                                    << "unknown option '--fast'";
    // The parser has to know which of Qt's options take a value: the size after -geometry must not
    // be read as a folder, while -reverse takes none, so the "d" after it is the folder.
    QTest::newRow("Qt's own options")
        << QStringList{"-geometry", "1366x768+0+0", "--exam", "-reverse", "d"} << "d"
        << "" << exam << 20 << ""
        << "";
    QTest::newRow("Qt's option without its value") << QStringList{"-platform"} << ""
                                                   << "" << page << 20 << ""
                                                   << "option -platform needs a value";
    QTest::newRow("two folders") << QStringList{"a", "b"} << "a"
                                 << "" << page << 20 << ""
                                 << "only one folder may be given, not also 'b'";
}

void TestSessionRules::parsesCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, dir);
    QFETCH(QString, pool);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, seed);
    QFETCH(QString, error);
    const CommandLine c = parseCommandLine(arguments);
    // A row that expects an error checks a part of the message and stops, so its other columns
    // have no effect on the result.
    if (!error.isEmpty()) {
        QVERIFY2(c.error.contains(error), qPrintable(c.error));
        return;
    }
    QCOMPARE(c.error, QString());
    QCOMPARE(c.dir, dir);
    // A null QChar means that no pool was named. It is turned into an empty string by hand,
    // because QString(QChar()) is a string of one null character and would not equal "".
    QCOMPARE(c.pool.isNull() ? QString() : QString(c.pool), pool);
    QCOMPARE(int(c.start), start);
    QCOMPARE(c.count, count);
    // This tests whether a seed is present, not its value, so a given seed of 0 yields "0".
    QCOMPARE(c.seed ? QString::number(*c.seed) : QString(), seed);
    // The member placed is true just when -geometry was among the arguments.
    QCOMPARE(c.placed, arguments.contains(QStringLiteral("-geometry")));
}

void TestSessionRules::parsesScopes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pool");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("error"); // a part of the error, or empty
    // No --pool is given here: the pool comes from the id's first letter, and the id is turned
    // into capitals.
    QTest::newRow("a group names its pool") << QStringList{"--group", "g5b"} << "G"
                                            << "G5B"
                                            << "";
    QTest::newRow("a sub-element") << QStringList{"--subelement", "T5", "--drill"} << "T"
                                   << "T5"
                                   << "";
    // Naming the pool as well is allowed as long as it agrees with the id's first letter; the next
    // row has the two disagree.
    QTest::newRow("its own pool named") << QStringList{"--pool", "E", "--group", "E7C"} << "E"
                                        << "E7C"
                                        << "";
    QTest::newRow("another pool named") << QStringList{"--pool", "T", "--group", "G5B"} << ""
                                        << ""
                                        << "G5B is not of the pool T";
    QTest::newRow("not a group's form") << QStringList{"--group", "G5"} << ""
                                        << ""
                                        << "--group takes a group's id such as T5C, not 'G5'";
    QTest::newRow("no such title letter") << QStringList{"--group", "X5B"} << ""
                                          << ""
                                          << "not 'X5B'";
    QTest::newRow("not a sub-element's form") << QStringList{"--subelement", "T5C"} << ""
                                              << ""
                                              << "such as T5, not 'T5C'";
    QTest::newRow("both") << QStringList{"--group", "T5C", "--subelement", "T5"} << ""
                          << ""
                          << "only one of --group and --subelement";
    QTest::newRow("with an exam") << QStringList{"--exam", "--group", "T5C"} << ""
                                  << ""
                                  << "--exam cannot be given with --group";
    QTest::newRow("without its id") << QStringList{"--group"} << ""
                                    << ""
                                    << "option --group needs a value";
}

void TestSessionRules::parsesScopes() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, pool);
    QFETCH(QString, scope);
    QFETCH(QString, error);
    const CommandLine c = parseCommandLine(arguments);
    if (!error.isEmpty()) {
        QVERIFY2(c.error.contains(error), qPrintable(c.error));
        return;
    }
    QCOMPARE(c.error, QString());
    QCOMPARE(QString(c.pool), pool);
    QCOMPARE(c.scope, scope);
    // A scope by itself starts a drill: of the rows without an error, only the one for the
    // sub-element gives --drill.
    QCOMPARE(c.start, Start::Drill);
}

void TestSessionRules::choosesWithinAScope_data() {
    QTest::addColumn<QString>("memory");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<int>>("chosen");
    using L = QList<int>;
    // The span covers the questions 1 to 4, so 0 and 5 stay out although both are due and 5 is the
    // most overdue of all. Inside it the usual order holds: due 2, missed 4, new 1 and 3. The
    // results are numbers in the whole pool, not places in the span.
    QTest::newRow("only the span") << "d1 n d2 n m2 d3" << 1 << 5 << L{2, 4, 1, 3};
    QTest::newRow("a span of known questions") << "n f1 f2 n" << 1 << 3 << L{};
    // The span's end, 9, lies beyond the two questions in memory, so the choice must stop at the
    // memory's end.
    QTest::newRow("a span past the memory") << "n n" << 1 << 9 << L{1};
    QTest::newRow("an empty span") << "n n" << 1 << 1 << L{};
}

void TestSessionRules::choosesWithinAScope() {
    QFETCH(QString, memory);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QList<int>, chosen);
    // The count of 20 is larger than any span here, so the span alone limits the result.
    QCOMPARE(chooseDrill(memoryOf(memory), today, 20, vel::QuestionSpan{first, end}), chosen);
}

// This covers study ahead of time, where the order follows the estimated recall instead of the due
// day.
void TestSessionRules::studiesAhead_data() {
    // Recall of each question on the day, in percent; "n" never reviewed.
    QTest::addColumn<QString>("recalls");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("chosen");
    using L = QList<int>;
    // Recalls of 90, 91, 95 and 97 percent belong to the questions 1, 3, 0 and 2, and that is the
    // order expected.
    QTest::newRow("the most forgotten first") << "95 90 97 91" << 20 << L{1, 3, 0, 2};
    QTest::newRow("equals keep pool order") << "93 92 93 92" << 20 << L{1, 3, 0, 2};
    QTest::newRow("never reviewed is left out") << "n 95 n 93" << 20 << L{3, 1};
    QTest::newRow("cut at the count") << "99 98 97 96" << 2 << L{3, 2};
    QTest::newRow("nothing reviewed") << "n n" << 20 << L{};
}

void TestSessionRules::studiesAhead() {
    QFETCH(QString, recalls);
    QFETCH(int, count);
    QFETCH(QList<int>, chosen);
    QList<DrillInput> memory;
    for (const QString& r : recalls.split(QLatin1Char(' '))) {
        DrillInput d;
        // A reviewed question is due in three days and not missed, so it is neither due, missed
        // nor new, and chooseDrill leaves it out. The third member is the recall as a fraction:
        // "95" becomes 0.95.
        if (r != QLatin1String("n"))
            d = {today.addDays(3), false, r.toInt() / 100.0};
        memory.append(d);
    }
    const vel::QuestionSpan all{0, int(memory.size())};
    // Ahead only where nothing is due, missed or new.
    QCOMPARE(chooseDrill(memory, today, count, all).isEmpty(), !recalls.contains(u'n'));
    // Unlike chooseDrill, this takes no day: it ranks by recall alone.
    QCOMPARE(chooseAhead(memory, count, all), chosen);
}

void TestSessionRules::findsScopes_data() {
    // The small pool: N1 (N1A, N1B) and N2 (N2A).
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("kind"); // -1 for none
    // The index counts within its own kind: N2 is sub-element 1 and N1B is group 1, so an index
    // means nothing without the kind.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("questions");
    const int sub = int(DrillScope::Kind::Subelement), group = int(DrillScope::Kind::Group);
    QTest::newRow("a sub-element") << "N2" << sub << 1 << "sub-element N2" << 3;
    QTest::newRow("a group, lower case") << "n1b" << group << 1 << "group N1B" << 2;
    QTest::newRow("blanks around") << " N1A " << group << 0 << "group N1A" << 3;
    QTest::newRow("no such group") << "N1C" << -1 << 0 << "" << 0;
    QTest::newRow("another pool's") << "T1A" << -1 << 0 << "" << 0;
    QTest::newRow("nothing") << "" << -1 << 0 << "" << 0;
}

void TestSessionRules::findsScopes() {
    QFETCH(QString, id);
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, questions);
    const vel::StudyPool pool = test::smallPool();
    const std::optional<DrillScope> scope = findScope(pool, id);
    // A row with the kind -1 expects no scope. Its other columns are not looked at, as the
    // function returns before the scope is read.
    QCOMPARE(scope.has_value(), kind >= 0);
    if (!scope)
        return;
    QCOMPARE(int(scope->kind), kind);
    QCOMPARE(scope->index, index);
    QCOMPARE(scopeName(pool, *scope), name);
    QCOMPARE(scopeSpan(pool, *scope).size(), questions);
    // Every scope is one of the start page's choices, the whole pool first.
    const QList<DrillScope> all = allScopes(pool);
    // One choice for the whole pool, two for the sub-elements N1 and N2, and three for the groups
    // N1A, N1B and N2A.
    QCOMPARE(all.size(), 1 + 2 + 3);
    // A DrillScope built with no arguments stands for the whole pool, so its default member values
    // must keep that meaning.
    QCOMPARE(all.constFirst(), DrillScope{});
    QVERIFY(all.contains(*scope));
}

void TestSessionRules::searchesQuestions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("found");
    using L = QList<int>;
    // A complete id finds its questions by their place in the pool: N1A holds 0 to 2 and, further
    // down, N2 holds 5 to 7.
    QTest::newRow("a group's id") << "N1A" << 50 << L{0, 1, 2};
    QTest::newRow("an id, lower case") << "n2a02" << 50 << L{6};
    QTest::newRow("a sub-element's id") << "N2" << 50 << L{5, 6, 7};
    QTest::newRow("words in any case") << "VELOCITY factor" << 50 << L{6};
    // Beside another word, N1B is searched for as a word of the text and not as a group, and a
    // question must contain both words.
    QTest::newRow("every word, anywhere") << "question N1B" << 50 << L{3};
    QTest::newRow("words of an answer") << "Answer B of N2A03" << 50 << L{7};
    QTest::newRow("cut at the limit") << "question" << 2 << L{0, 1};
    QTest::newRow("nothing found") << "ladder line" << 50 << L{};
    // Blanks alone find nothing; they must not count as a search that matches the whole pool.
    QTest::newRow("no words") << "   " << 50 << L{};
    QTest::newRow("an id that is not there: its words") << "N9Z" << 50 << L{};
}

void TestSessionRules::searchesQuestions() {
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QList<int>, found);
    const vel::StudyPool pool = test::smallPool();
    QCOMPARE(searchQuestions(pool, text, limit), found);
    // The line shown for a hit begins with the question's id and a colon. The check needs a first
    // hit, hence the condition.
    if (!found.isEmpty())
        QVERIFY(foundLine(pool, found[0]).startsWith(pool.questions[found[0]].id + u':'));
}

void TestSessionRules::namesGroupsToStudyNext() {
    using L = QList<int>;
    // The lowest values come first, and the two groups at 0.2 keep their order, 1 before 3. The
    // group at 0.9 falls outside the three asked for.
    QCOMPARE(vel::weakestGroups({0.5, 0.2, 0.9, 0.2}, 3), (L{1, 3, 0}));
    // Asking for more groups than there are gives all of them, not an error.
    QCOMPARE(vel::weakestGroups({0.5, 0.2}, 5), (L{1, 0}));
    QCOMPARE(vel::weakestGroups({}, 5), L{});
}

void TestSessionRules::stepsTheZoom_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("next");
    QTest::newRow("up from 100") << 100 << true << 125;
    QTest::newRow("down from 100") << 100 << false << 90;
    // At either end of the range the zoom stays where it is, here at 250 and in the next row at
    // 67; it does not wrap round.
    QTest::newRow("at the top") << 250 << true << 250;
    QTest::newRow("at the bottom") << 67 << false << 67;
    // 110 is not one of the steps. Going up leads to the next step above, 125, and going down to
    // the next one below, 100, so the zoom is back on a step after one move.
    QTest::newRow("between steps, up") << 110 << true << 125;
    QTest::newRow("between steps, down") << 110 << false << 100;
}

void TestSessionRules::stepsTheZoom() {
    QFETCH(int, zoom);
    QFETCH(bool, up);
    QFETCH(int, next);
    QCOMPARE(nextZoom(zoom, up), next);
}

void TestSessionRules::placesTheFigure_data() {
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("zoom");
    // Whether the figure stands beside the text instead of below it. A room 724 wide leaves 724 -
    // 420 = 304 pixels beside the text; one 555 wide would leave just 135, and there the figure
    // goes below.
    QTest::addColumn<bool>("beside");
    // The picture keeps its proportions, and the sizes are rounded to the nearest pixel: at 710
    // high, E5-1 is 817 * 710 / 805 = 720.6 wide, so 721. The zoom is applied after the fitting:
    // 304 x 300 at 150 percent is 456 x 450.
    QTest::addColumn<QSize>("size");
    // E5-1 of the Extra pool in force, 817 x 805 at its PDF's resolution,
    // on the question page of a window of 1366 x 768 (room 1290 x 710): as
    // high as the page, so that its axis numbers, 11 pixels high in the
    // source, stay above 9.
    QTest::newRow("E5-1, 1366 x 768")
        << QSize(1290, 710) << QSize(817, 805) << 100 << true << QSize(721, 710);
    // The smallest window: below the answers, as wide as the page.
    QTest::newRow("E5-1, 631 x 434")
        << QSize(555, 380) << QSize(817, 805) << 100 << false << QSize(386, 380);
    // 800 x 600: beside, the text keeping its 420 pixels.
    QTest::newRow("800 x 600") << QSize(724, 550) << QSize(817, 805) << 100 << true
                               << QSize(304, 300);
    // A wide, low figure beside a narrow text.
    QTest::newRow("wide and low") << QSize(1290, 710) << QSize(512, 203) << 100 << true
                                  << QSize(774, 307);
    // A small picture is not blown up past twice its size.
    QTest::newRow("small") << QSize(1290, 710) << QSize(100, 50) << 100 << true << QSize(200, 100);
    // The zoom on what is laid out at 100 %.
    QTest::newRow("zoomed") << QSize(724, 550) << QSize(817, 805) << 150 << true << QSize(456, 450);
    // QSize() is -1 x -1 and does not equal 0 x 0, so placeFigure must give back an unset size
    // here. The same is expected when there is a picture but no room.
    QTest::newRow("no picture") << QSize(724, 550) << QSize() << 100 << false << QSize();
    QTest::newRow("no room") << QSize(0, 0) << QSize(817, 805) << 100 << false << QSize();
}

void TestSessionRules::placesTheFigure() {
    QFETCH(QSize, room);
    QFETCH(QSize, picture);
    QFETCH(int, zoom);
    QFETCH(bool, beside);
    QFETCH(QSize, size);
    const FigurePlace place = placeFigure(room, picture, zoom);
    QCOMPARE(place.beside, beside);
    QCOMPARE(place.size, size);
    // The figure is fitted to the room before the zoom, so the limits are checked at the default
    // zoom only; a larger zoom may go past them.
    if (!size.isEmpty() && zoom == defaultZoom) {
        QVERIFY(place.size.width() <= room.width());
        QVERIFY(place.size.height() <= room.height());
    }
}

void TestSessionRules::namesAMissingPoolsFile() {
    // The letter is accepted in lower case and picks both the pool's name and its file name. The
    // folder is passed with its closing slash, and POOLS is added straight after it.
    QCOMPARE(missingPoolText(QStringLiteral("/opt/velmora/"), QChar(u'g')),
             QStringLiteral("Sorry--can't find the General pool's file GENERAL.TST in "
                            "/opt/velmora/POOLS"));
    // A null letter means that no certain pool was asked for, so the text names neither a pool nor
    // a file.
    QCOMPARE(missingPoolText(QStringLiteral("/opt/velmora/"), QChar()),
             QStringLiteral("Sorry--can't find a question pool in /opt/velmora/POOLS"));
}

// This main creates no application object, so the tests here must not come to depend on an event
// loop, a window or anything else that needs one.
QTEST_APPLESS_MAIN(TestSessionRules)
#include "tst_session_rules.moc"
