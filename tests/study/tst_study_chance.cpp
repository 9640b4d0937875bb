// SPDX-License-Identifier: GPL-3.0-or-later
// The chance of a right answer by the learner's model: what a question never
// seen is given, what an answer says of recall when it may be a guess, and
// the day itself, on which an answer never makes a question certain and a
// wrong one never raises a chance, the expected score or the chance of
// passing, by whatever way it comes.

#include "study/LearnerModel.h"
#include "study/QuestionHistory.h"
#include "study/Readiness.h"
#include "study/WeightsFit.h"
#include "support/JournalAnswers.h"

#include <cmath>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QtTest>

using namespace vel;

namespace {

bool near(double got, double want) {
    return std::abs(got - want) <= 1e-9 * std::max(1.0, std::abs(want));
}

LearnerModel modelOf(double firstSight) {
    LearnerModel m;
    m.firstSight = firstSight;
    return m;
}

// A pool of groups of the sizes, with identities 1, 2, ...
struct SmallPool {
    QList<QuestionIdentity> questions;
    QList<QuestionSpan> groups;
    explicit SmallPool(const QList<int>& sizes) {
        for (int size : sizes) {
            groups.append({int(questions.size()), int(questions.size()) + size});
            for (int k = 0; k < size; ++k)
                questions.append(QuestionIdentity(questions.size() + 1));
        }
    }
};

} // namespace

class TestStudyChance : public QObject {
    Q_OBJECT
private slots:
    void firstSight_data() {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("chance");
        QTest::newRow("none: a quarter") << 0 << 0 << 0.25;
        QTest::newRow("ten, all right") << 10 << 10 << 12.5 / 20;
        QTest::newRow("a thousand at 44 %") << 440 << 1000 << 442.5 / 1010;
        QTest::newRow("409, all wrong") << 0 << 409 << 2.5 / 419;
        QTest::newRow("more right than answers") << 5 << 3 << 7.5 / 15;
        QTest::newRow("below nothing") << -4 << -2 << 0.25;
    }
    void firstSight() {
        QFETCH(int, right);
        QFETCH(int, count);
        QFETCH(double, chance);
        QVERIFY(near(firstSightChance(right, count), chance));
    }

    // A question never seen has the first-sight chance; a guess is a
    // quarter, or the first-sight chance where that is lower.
    void neverSeen_data() {
        QTest::addColumn<double>("firstSight");
        QTest::addColumn<double>("guess");
        QTest::addColumn<double>("known");
        QTest::newRow("a quarter") << 0.25 << 0.25 << 0.0;
        QTest::newRow("knows a quarter") << 0.4375 << 0.25 << 0.25;
        QTest::newRow("drawn to wrong answers") << 0.1 << 0.1 << 0.0;
    }
    void neverSeen() {
        QFETCH(double, firstSight);
        QFETCH(double, guess);
        QFETCH(double, known);
        const LearnerModel m = modelOf(firstSight);
        QVERIFY(near(QuestionMemory().rightChanceOn(QDate(2026, 3, 1), m), firstSight));
        QVERIFY(near(m.guess(), guess));
        QVERIFY(near(m.knownBefore(), known));
    }

    // After its day, g + (1 - g) R. Read as a mixture, a right first answer
    // leaves two memories: known before (a recall) and new (a guess, the
    // question then learned), weighed by the chance it was known; each later
    // answer weighs them again by how likely it was under each.
    void aMixtureOfKnownAndNew_data() {
        QTest::addColumn<bool>("second"); // the answer five days later
        QTest::newRow("right again") << true;
        QTest::newRow("wrong then") << false;
    }
    void aMixtureOfKnownAndNew() {
        QFETCH(bool, second);
        const LearnerModel m = modelOf(0.4375); // knows a quarter before
        const QDate day(2026, 3, 1);
        QuestionMemory right, wrong;
        right.answer(day, true, m);
        wrong.answer(day, false, m);
        const fsrs::Parameters& p = m.parameters;
        const fsrs::State good = p.firstReview(fsrs::Grade::Good);
        const fsrs::State again = p.firstReview(fsrs::Grade::Again);
        // Known before with 1/4, a right first answer: 0.25 / 0.4375 a recall.
        const double w = 0.25 / 0.4375;
        QVERIFY(near(right.knownChance(), w));
        QVERIFY(near(right.knownState().stability, good.stability));
        QVERIFY(near(right.state().stability, again.stability));
        QCOMPARE(wrong.knownChance(), 0.0);
        QVERIFY(near(wrong.state().stability, again.stability));
        for (int later : {1, 5, 100}) {
            const double r =
                w * p.recall(good.stability, later) + (1 - w) * p.recall(again.stability, later);
            QVERIFY(near(right.rightChanceOn(day.addDays(later), m), 0.25 + 0.75 * r));
            QVERIFY(wrong.rightChanceOn(day.addDays(later), m) <
                    right.rightChanceOn(day.addDays(later), m));
        }
        // Five days on: the answer weighs the two by their chances of it.
        const double rk = p.recall(good.stability, 5), rl = p.recall(again.stability, 5);
        const double lk = second ? 0.25 + 0.75 * rk : 0.75 * (1 - rk);
        const double ll = second ? 0.25 + 0.75 * rl : 0.75 * (1 - rl);
        QuestionMemory next = right;
        next.answer(day.addDays(5), second, m);
        const double weighed = w * lk / (w * lk + (1 - w) * ll);
        if (weighed <= negligibleWeight)
            QCOMPARE(next.knownChance(), 0.0);
        else
            QVERIFY2(near(next.knownChance(), weighed), QByteArray::number(next.knownChance()));
        QVERIFY(second ? next.knownChance() > w : next.knownChance() < w);
        // Due when the mixture's recall falls to 90 %: between the two
        // memories' own due days.
        const QDate due = next.due(m);
        const QDate dueKnown = day.addDays(5 + p.intervalDays(next.knownState().stability));
        const QDate dueNew = day.addDays(5 + p.intervalDays(next.state().stability));
        QVERIFY(due >= std::min(dueKnown, dueNew) && due <= std::max(dueKnown, dueNew));
        // A right answer the learner could not have guessed is a recall.
        QuestionMemory known;
        known.answer(day, true, modelOf(1.0));
        QCOMPARE(known.knownChance(), 0.0);
        QVERIFY(near(known.state().stability, good.stability));
    }

    // The other readings the benchmark measures: one memory moved by the
    // posterior chance of a recall, between a lapse and a recall; every
    // right answer a recall, with the guess on top or inside R.
    void otherReadings() {
        LearnerModel m = modelOf(0.4375);
        m.reading = AnswerReading::Posterior;
        const QDate day(2026, 3, 1);
        const fsrs::Parameters& p = m.parameters;
        const fsrs::State good = p.firstReview(fsrs::Grade::Good);
        const fsrs::State again = p.firstReview(fsrs::Grade::Again);
        QuestionMemory right;
        right.answer(day, true, m);
        const double posterior = 0.25 / 0.4375;
        const double s = std::exp(posterior * std::log(good.stability) +
                                  (1 - posterior) * std::log(again.stability));
        QVERIFY(near(right.state().stability, s));
        QVERIFY(near(right.rightChanceOn(day.addDays(5), m), 0.25 + 0.75 * p.recall(s, 5)));
        // Every right answer a recall: today's reading, with the guess.
        LearnerModel counted = modelOf(0.25);
        counted.reading = AnswerReading::RightIsRecall;
        QuestionMemory c;
        c.answer(day, true, counted);
        QVERIFY(near(c.state().stability, good.stability));
        QVERIFY(near(c.rightChanceOn(day.addDays(3), counted),
                     0.25 + 0.75 * p.recall(c.state().stability, 3)));
        // Recall is the chance of a right answer, fitted so.
        counted.reading = AnswerReading::RecallIsRight;
        QVERIFY(near(c.rightChanceOn(day.addDays(3), counted), p.recall(c.state().stability, 3)));
    }

    // The day itself: the memory the day began with, weighed by the day's
    // first answer; never certain, whatever is answered.
    void theDayItself_data() {
        QTest::addColumn<QList<int>>("daysBefore"); // of earlier answers, all right
        QTest::addColumn<QList<bool>>("today");     // the day's answers
        QTest::addColumn<double>("firstSight");
        QTest::newRow("first answer right") << QList<int>{} << QList<bool>{true} << 0.4375;
        QTest::newRow("first answer wrong") << QList<int>{} << QList<bool>{false} << 0.4375;
        QTest::newRow("right after two days") << QList<int>{2} << QList<bool>{true} << 0.25;
        QTest::newRow("wrong, then right again")
            << QList<int>{2} << QList<bool>{false, true} << 0.25;
        QTest::newRow("right ten times") << QList<int>{20, 10, 5} << QList<bool>(10, true) << 0.25;
    }
    void theDayItself() {
        QFETCH(QList<int>, daysBefore);
        QFETCH(QList<bool>, today);
        QFETCH(double, firstSight);
        const LearnerModel m = modelOf(firstSight);
        const QDate day(2026, 6, 1);
        QuestionMemory q;
        for (int d : daysBefore)
            q.answer(day.addDays(-d), true, m);
        const QuestionMemory before = q;
        const double start = before.rightChanceOn(day, m);
        for (bool right : today)
            q.answer(day, right, m);
        const double chance = q.rightChanceOn(day, m);
        QVERIFY2(chance < 0.999, QByteArray::number(chance));
        if (today.first())
            QVERIFY(chance >= start - 1e-12);
        else
            QVERIFY(near(chance, m.guess()));
        // The day's answers count from the next day on.
        QVERIFY(q.rightChanceOn(day.addDays(1), m) > 0 && q.rightChanceOn(day.addDays(1), m) < 1);
    }

    // A wrong answer on the report's day never raises a question's chance,
    // the expected score or the chance of passing, by any way it comes: a
    // drill or an exam answer, the review file's first try, a second
    // answer the same day, a first answer (which also lowers the
    // first-sight chance); and it never lies above a right one.
    void aWrongAnswerNeverRaises_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<quint32>("seed");
        for (const char* way : {"drill", "exam", "review file", "same day", "first answer"})
            for (quint32 seed = 1; seed <= 40; ++seed)
                QTest::addRow("%s, %u", way, seed) << QString::fromLatin1(way) << seed;
    }
    void aWrongAnswerNeverRaises() {
        QFETCH(QString, way);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const SmallPool pool({3, 4, 2, 5});
        const int n = int(pool.questions.size());
        const QDate first(2026, 4, 1);
        const int days = 1 + int(random.bounded(30));
        const QDate today = first.addDays(days);
        // Some questions answered on earlier days (and some today), the
        // last two never, the third only in the review file.
        QList<JournalEntry> entries;
        for (int k = 0; k < int(random.bounded(60)); ++k)
            entries.append(test::journalAnswer(pool.questions[int(random.bounded(n - 3))],
                                               first.addDays(random.bounded(days + 1)),
                                               random.bounded(3) != 0, 0, k));
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const JournalEntry& a, const JournalEntry& b) { return a.time < b.time; });
        ReviewEvidence review;
        review.day = first.addDays(random.bounded(days));
        review.statuses = QByteArray(n, char(255));
        review.statuses[n - 3] = random.bounded(2) ? 0 : 2;
        // Weights of a learner's own, within their bounds.
        fsrs::Weights weights = fsrs::defaultWeights;
        const WeightBounds& b = weightBounds();
        for (int k : {0, 2, 8, 11, 20})
            weights[size_t(k)] =
                b.low[size_t(k)] +
                random.generateDouble() * (std::min(b.high[size_t(k)], 10.0) - b.low[size_t(k)]);
        weights[0] = std::min(weights[0], weights[2]);

        int q = int(random.bounded(n - 3));
        QList<JournalEntry> wrong = entries, right = entries;
        ReviewEvidence reviewWrong = review, reviewRight = review;
        if (way == "review file") {
            // The review file of the day, wrong (or right) at the first try.
            q = n - 2;
            reviewWrong.day = reviewRight.day = today;
            reviewWrong.statuses[q] = 3;
            reviewRight.statuses[q] = 0;
        } else {
            if (way == "first answer")
                q = n - 1;
            if (way == "same day") {
                entries.append(
                    test::journalAnswer(pool.questions[q], today, random.bounded(2) != 0, 0, 5000));
                wrong = right = entries;
            }
            wrong.append(
                test::journalAnswer(pool.questions[q], today, false, way == "exam" ? 3 : 0, 6000));
            right.append(
                test::journalAnswer(pool.questions[q], today, true, way == "exam" ? 3 : 0, 6000));
        }
        const PoolMemory before = poolMemory(pool.questions, entries, review, QDate(), weights);
        const PoolMemory after = poolMemory(pool.questions, wrong, reviewWrong, QDate(), weights);
        const PoolMemory ifRight = poolMemory(pool.questions, right, reviewRight, QDate(), weights);
        const ExamOdds oddsBefore = readinessOn(before.memories, pool.groups, today, before.model);
        const ExamOdds oddsAfter = readinessOn(after.memories, pool.groups, today, after.model);
        const ExamOdds oddsRight = readinessOn(ifRight.memories, pool.groups, today, ifRight.model);
        const double chanceBefore = before.memories[q].rightChanceOn(today, before.model);
        const double chanceAfter = after.memories[q].rightChanceOn(today, after.model);
        const QByteArray where = QByteArray::number(chanceBefore) + " to " +
                                 QByteArray::number(chanceAfter) + ", passing " +
                                 QByteArray::number(oddsBefore.chance) + " to " +
                                 QByteArray::number(oddsAfter.chance);
        QVERIFY2(chanceAfter <= chanceBefore + 1e-12, where.constData());
        QVERIFY2(oddsAfter.expected <= oddsBefore.expected + 1e-12, where.constData());
        QVERIFY2(oddsAfter.chance <= oddsBefore.chance + 1e-12, where.constData());
        QVERIFY(chanceAfter <= ifRight.memories[q].rightChanceOn(today, ifRight.model) + 1e-12);
        QVERIFY(oddsAfter.chance <= oddsRight.chance + 1e-12);
        for (const ExamOdds& o : {oddsBefore, oddsAfter, oddsRight})
            QVERIFY(std::isfinite(o.chance) && std::isfinite(o.expected) && o.chance < 1);
    }

    // A pool answered all wrong in one day: a chance of passing near
    // nothing that day. The Technician pool's shape: 35 groups, 409
    // questions.
    void allWrongInADay() {
        const SmallPool pool({11, 12, 11, 12, 11, 11, 11, 14, 12, 12, 12, 11,
                              12, 11, 11, 13, 12, 14, 11, 12, 12, 11, 11, 11,
                              11, 11, 12, 12, 11, 12, 11, 12, 12, 11, 13});
        QCOMPARE(pool.questions.size(), 409);
        const QDate day(2026, 5, 4);
        QList<JournalEntry> entries;
        for (int q = 0; q < 409; ++q)
            entries.append(test::journalAnswer(pool.questions[q], day, false, 0, q));
        const PoolMemory p = poolMemory(pool.questions, entries, {}, QDate(), fsrs::defaultWeights);
        QCOMPARE(p.model.firstAnswers, 409);
        const ExamOdds odds = readinessOn(p.memories, pool.groups, day, p.model);
        QVERIFY2(odds.chance < 1e-9, QByteArray::number(odds.chance));
        QVERIFY2(odds.expected < 0.5, QByteArray::number(odds.expected));
        // Today's model said certain.
        const QList<QuestionMemory> today = questionMemories(pool.questions, entries, {});
        QCOMPARE(readinessOn(today, pool.groups, day).chance, 1.0);
    }

    // A practice exam failed on the day lowers the chance of passing that
    // day, where the memory had promised more.
    void aFailedExam() {
        const SmallPool pool(QList<int>(35, 4));
        const QDate day(2026, 5, 20);
        QList<JournalEntry> entries;
        // Every question right twice, a week apart, three weeks ago.
        for (int q = 0; q < 140; ++q) {
            entries.append(test::journalAnswer(pool.questions[q], day.addDays(-28), true, 0, q));
            entries.append(test::journalAnswer(pool.questions[q], day.addDays(-21), true, 0, q));
        }
        const PoolMemory before =
            poolMemory(pool.questions, entries, {}, QDate(), fsrs::defaultWeights);
        const ExamOdds odds = readinessOn(before.memories, pool.groups, day, before.model);
        QVERIFY2(odds.expected > 30, QByteArray::number(odds.expected));
        // An exam of the first question of each group: 25 of 35.
        for (int g = 0; g < 35; ++g)
            entries.append(test::journalAnswer(pool.questions[g * 4], day, g >= 10, 1, 1000 + g));
        const PoolMemory after =
            poolMemory(pool.questions, entries, {}, QDate(), fsrs::defaultWeights);
        const ExamOdds failed = readinessOn(after.memories, pool.groups, day, after.model);
        QVERIFY2(failed.chance < odds.chance,
                 (QByteArray::number(odds.chance) + " to " + QByteArray::number(failed.chance))
                     .constData());
        // Each wrong answer takes its question down to a guess, a quarter
        // of its group of four; the right ones raise theirs a little.
        QVERIFY2(failed.expected < odds.expected - 1,
                 (QByteArray::number(odds.expected) + " to " + QByteArray::number(failed.expected))
                     .constData());
    }
};

QTEST_GUILESS_MAIN(TestStudyChance)
#include "tst_study_chance.moc"
