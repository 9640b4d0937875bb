// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions' rules without a window: the drill choice, the return of a
// missed question, the exam draw, the pass mark, the grading and the
// command line.

#include "session/CommandLine.h"
#include "session/Session.h"

#include <QtTest>

using namespace vel::practice;

namespace {

const QDate today(2026, 12, 24);

// A memory from a compact text: one letter per question. "n" never
// reviewed; "dK" due K days ago (K may be 0); "fK" right, due in K days;
// "mK" missed, due in K days; "xK" missed and due K days ago.
QList<DrillInput> memoryOf(const QString& text) {
    QList<DrillInput> out;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        DrillInput m;
        const QChar kind = part[0];
        const int days = part.mid(1).toInt();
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
};

void TestSessionRules::choosesDrill_data() {
    QTest::addColumn<QString>("memory");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("chosen");
    using L = QList<int>;
    QTest::newRow("all new: pool order") << "n n n n" << 20 << L{0, 1, 2, 3};
    QTest::newRow("all new: cut at the count") << "n n n n" << 2 << L{0, 1};
    QTest::newRow("due first, most overdue first") << "n d1 d5 d0 n" << 20 << L{2, 1, 3, 0, 4};
    QTest::newRow("equally overdue keep pool order") << "d2 d3 d2 d3" << 20 << L{1, 3, 0, 2};
    QTest::newRow("missed not due after due, before new") << "n m3 d1 f2 m1" << 20 << L{2, 1, 4, 0};
    QTest::newRow("missed and due counts as due") << "m3 x1 n" << 20 << L{1, 0, 2};
    QTest::newRow("right and not due is left out") << "f1 f9 n" << 20 << L{2};
    QTest::newRow("due today is due") << "f1 d0" << 20 << L{1};
    QTest::newRow("nothing due: new questions") << "f1 n f3 n n" << 2 << L{1, 3};
    QTest::newRow("due fills the count alone") << "n d1 d2 d3" << 2 << L{3, 2};
    QTest::newRow("everything known and not due") << "f1 f2" << 20 << L{};
    QTest::newRow("empty pool") << "" << 20 << L{};
}

void TestSessionRules::choosesDrill() {
    QFETCH(QString, memory);
    QFETCH(int, count);
    QFETCH(QList<int>, chosen);
    QCOMPARE(chooseDrill(memoryOf(memory), today, count), chosen);
}

void TestSessionRules::missedQuestionsComeBack_data() {
    // The questions 10, 11, ... are drilled; answers is the sequence of
    // first answers given, R right or W wrong, one per presentation.
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QList<int>>("presented");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QList<int>>("missed");
    using L = QList<int>;
    QTest::newRow("all right") << 3 << "RRR" << L{10, 11, 12} << 3 << 0 << L{};
    QTest::newRow("missed first: back four on")
        << 6 << "WRRRRRR" << L{10, 11, 12, 13, 10, 14, 15} << 6 << 1 << L{10};
    QTest::newRow("missed near the end: back at the end")
        << 4 << "RRWRR" << L{10, 11, 12, 13, 12} << 4 << 1 << L{12};
    QTest::newRow("missed last: back at once") << 2 << "RWR" << L{10, 11, 11} << 2 << 1 << L{11};
    QTest::newRow("missed again: not a third time")
        << 2 << "WRW" << L{10, 11, 10} << 1 << 2 << L{10};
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
    for (int k = 0; k < questions; ++k)
        chosen.append(10 + k);
    Drill drill(chosen);
    QList<int> shown;
    for (QChar a : answers) {
        QVERIFY(!drill.atEnd());
        QVERIFY(!drill.graded());
        shown.append(drill.shown().question);
        // The key is 2: B is right, C wrong.
        QCOMPARE(drill.grade(a == QLatin1Char('R') ? 2 : 3, 2), a == QLatin1Char('R'));
        QVERIFY(drill.graded());
        drill.next();
    }
    QVERIFY(drill.atEnd());
    QCOMPARE(shown, presented);
    QCOMPARE(drill.count(), presented.size());
    QCOMPARE(drill.right(), right);
    QCOMPARE(drill.wrong(), wrong);
    QCOMPARE(drill.missed(), missed);
}

void TestSessionRules::drawsOnePerGroup() {
    // Groups of 1, 5, 2, 7 and 3 questions.
    const QList<vel::QuestionSpan> groups{{0, 1}, {1, 6}, {6, 8}, {8, 15}, {15, 18}};
    for (quint64 seed : {0ull, 1ull, 42ull, ~0ull}) {
        const QList<int> drawn = drawExam(groups, seed);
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
    std::mt19937_64 random(20261224);
    QList<int> counts(6, 0);
    constexpr int exams = 60000;
    for (int k = 0; k < exams; ++k)
        ++counts[drawExam(groups, random).constFirst() - 100];
    for (int q = 0; q < 6; ++q) {
        QVERIFY2(std::abs(counts[q] - exams / 6) < exams / 6 / 20,
                 qPrintable(QStringLiteral("question %1 drawn %2 times").arg(q).arg(counts[q])));
    }
    // A chi-square of 5 degrees of freedom under 20.5 (p = 0.001).
    // (The bound holds for these fixed counts; it fails a draw that is off.)
    double chi = 0;
    for (int c : counts)
        chi += (c - exams / 6.0) * (c - exams / 6.0) / (exams / 6.0);
    QVERIFY2(chi < 20.5, qPrintable(QString::number(chi)));

    // The same for a span that does not divide 2^64 evenly and for one
    // question: every value is reached, none favoured.
    std::mt19937_64 engine(7);
    QList<int> sevens(7, 0);
    for (int k = 0; k < 70000; ++k) {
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
    QList<Exam::Item> items;
    for (int k = 0; k < questions; ++k)
        items.append({k, k % 4 + 1, k / 10});
    Exam exam(items);
    for (int k = 0; k < right; ++k)
        exam.setAnswer(k, k % 4 + 1);
    for (int k = right; k < questions; k += 2)
        exam.setAnswer(k, (k + 1) % 4 + 1); // wrong; the others blank
    const ExamGrade g = gradeExam(exam);
    QCOMPARE(g.score, right);
    QCOMPARE(g.passMark, mark);
    QCOMPARE(g.passed, passed);
    QCOMPARE(g.missed.size(), questions - right);
}

void TestSessionRules::gradesExams_data() {
    // keys and subs give the exam's items; answers the answers given
    // (0 blank). The result: score, passed, per sub-element "sub:right/of",
    // and the places missed.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("subs");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QStringList>("bySub");
    QTest::addColumn<QList<int>>("missed");
    using L = QList<int>;
    QTest::newRow("all right") << L{1, 2, 3, 4} << L{0, 0, 1, 1} << L{1, 2, 3, 4} << 4 << true
                               << QStringList{"0:2/2", "1:2/2"} << L{};
    QTest::newRow("a blank is wrong") << L{1, 2, 3, 4} << L{0, 0, 1, 1} << L{1, 0, 3, 4} << 3
                                      << true << QStringList{"0:1/2", "1:2/2"} << L{1};
    QTest::newRow("below the mark") << L{1, 2, 3, 4} << L{0, 0, 1, 1} << L{1, 3, 3, 0} << 2 << false
                                    << QStringList{"0:1/2", "1:1/2"} << L{1, 3};
    QTest::newRow("all blank") << L{1, 2} << L{0, 1} << L{0, 0} << 0 << false
                               << QStringList{"0:0/1", "1:0/1"} << L{0, 1};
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
    for (qsizetype k = 0; k < keys.size(); ++k)
        items.append({static_cast<int>(k) * 3, keys[k], subs[k]});
    Exam exam(items);
    for (qsizetype k = 0; k < answers.size(); ++k)
        exam.setAnswer(static_cast<int>(k), answers[k]);
    const ExamGrade g = gradeExam(exam);
    QCOMPARE(g.score, score);
    QCOMPARE(g.questions, keys.size());
    QCOMPARE(g.passed, passed);
    QStringList got;
    for (const SubelementScore& s : g.bySubelement)
        got << QStringLiteral("%1:%2/%3").arg(s.subelement).arg(s.right).arg(s.questions);
    QCOMPARE(got, bySub);
    QCOMPARE(g.missed, missed);
}

void TestSessionRules::examAnswersChangeAndClear() {
    Exam exam({{5, 2, 0}, {9, 3, 0}, {12, 1, 1}});
    QCOMPARE(exam.blanks(), 3);
    QCOMPARE(exam.answered(), QList<int>{});
    exam.setAnswer(0, 1);
    exam.setAnswer(0, 2); // changed
    exam.setAnswer(2, 4);
    exam.setAnswer(2, 0); // left blank again
    exam.setAnswer(1, 3);
    exam.setAnswer(1, 5);  // not an answer: ignored
    exam.setAnswer(7, 1);  // no such place: ignored
    exam.setAnswer(-1, 1); // no such place: ignored
    QCOMPARE(exam.answer(0), 2);
    QCOMPARE(exam.answer(1), 3);
    QCOMPARE(exam.answer(2), 0);
    QCOMPARE(exam.blanks(), 1);
    QCOMPARE(exam.answered(), (QList<int>{0, 1}));
    QCOMPARE(gradeExam(exam).score, 2);
}

void TestSessionRules::parsesCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("pool");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("error"); // a part of the error, or empty
    const int page = int(Start::Page), drill = int(Start::Drill), exam = int(Start::Exam);
    QTest::newRow("nothing") << QStringList{} << ""
                             << "" << page << 20 << ""
                             << "";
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
    QTest::newRow("count negative") << QStringList{"--count", "-3"} << ""
                                    << "" << page << 20 << ""
                                    << "not '-3'";
    QTest::newRow("count with a sign") << QStringList{"--count", "+3"} << ""
                                       << "" << page << 20 << ""
                                       << "not '+3'";
    QTest::newRow("seed too large") << QStringList{"--seed", "18446744073709551616"} << ""
                                    << "" << page << 20 << ""
                                    << "--seed takes a whole number";
    QTest::newRow("seed not a number") << QStringList{"--seed", "abc"} << ""
                                       << "" << page << 20 << ""
                                       << "not 'abc'";
    QTest::newRow("unknown option") << QStringList{"--fast"} << ""
                                    << "" << page << 20 << ""
                                    << "unknown option '--fast'";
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
    if (!error.isEmpty()) {
        QVERIFY2(c.error.contains(error), qPrintable(c.error));
        return;
    }
    QCOMPARE(c.error, QString());
    QCOMPARE(c.dir, dir);
    QCOMPARE(c.pool.isNull() ? QString() : QString(c.pool), pool);
    QCOMPARE(int(c.start), start);
    QCOMPARE(c.count, count);
    QCOMPARE(c.seed ? QString::number(*c.seed) : QString(), seed);
}

QTEST_APPLESS_MAIN(TestSessionRules)
#include "tst_session_rules.moc"
