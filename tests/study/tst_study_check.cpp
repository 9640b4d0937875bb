// SPDX-License-Identifier: GPL-3.0-or-later
// The learner's own check of Velmora's figures, worked out in the replay of
// the learner's state on its threads: the same figures as one pass over the
// journal in time order gives, that applies each answer in turn and, before
// each exam's first answer and each drill answer on a later day than its
// question's answer before, asks the memories as they then stood.

#include "study/LearnerState.h"
#include "support/JournalAnswers.h"

#include <cmath>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QtTest>

using namespace vel;

namespace {

// The check by one pass in time order, from the memories as they stood.
SelfCheck onePass(const QList<QuestionIdentity>& questions, const QList<QuestionSpan>& groups,
                  const QList<JournalEntry>& entries, const ReviewEvidence& review, QDate day,
                  const LearnerModel& model) {
    SelfCheck out;
    const int n = int(questions.size());
    QList<QuestionMemory> memories(n);
    QList<bool> journalled(n, false);
    for (const JournalEntry& e : entries)
        for (int q = 0; q < n; ++q)
            journalled[q] = journalled[q] || questions[q] == e.identity;
    bool reviewDone = !review.day.isValid() || review.day > day;
    const double edges[] = {0.0, 0.5, 0.7, 0.8, 0.9, 1.0};
    for (int b = 0; b < 5; ++b)
        out.bins.append({edges[b], edges[b + 1], 0, 0, 0});
    QMap<int, int> examAt;
    for (const JournalEntry& e : entries) {
        if (e.day > day)
            break;
        if (!reviewDone && review.day <= e.day) {
            for (int q = 0; q < n && q < review.statuses.size(); ++q)
                if (!journalled[q] && static_cast<unsigned char>(review.statuses[q]) <= 4)
                    memories[q].answer(review.day, review.statuses[q] == 0, model);
            reviewDone = true;
        }
        if (e.exam != 0) {
            if (!examAt.contains(e.exam)) {
                const ExamOdds before = readinessOn(memories, groups, e.day, model);
                examAt.insert(e.exam, int(out.exams.size()));
                out.exams.append({e.exam, e.day, before.expected, before.chance, 0, 0, false});
            }
            ExamCheck& x = out.exams[examAt[e.exam]];
            ++x.questions;
            x.score += e.right;
        }
        for (int q = 0; q < n; ++q) {
            if (questions[q] != e.identity)
                continue;
            QuestionMemory& m = memories[q];
            if (e.exam == 0 && m.reviewed() && m.lastReview() < e.day) {
                const double p = m.rightChanceOn(e.day, model);
                int b = 0;
                while (b < 4 && p >= edges[b + 1])
                    ++b;
                CalibrationBin& bin = out.bins[b];
                ++bin.answers;
                bin.predicted += p;
                bin.observed += e.right;
                ++out.drillAnswers;
            }
            m.answer(e.day, e.right, model);
        }
    }
    for (CalibrationBin& bin : out.bins)
        if (bin.answers > 0) {
            bin.predicted /= bin.answers;
            bin.observed /= bin.answers;
        }
    return out;
}

bool near(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

class TestStudyCheck : public QObject {
    Q_OBJECT
private slots:
    // Random journals of drills and exams over a pool of groups, with a
    // question the pool holds twice, identities of another pool, questions
    // the review file alone speaks for (its day before, among or after the
    // exams), lines after the day, and a journal long enough to be replayed
    // on several threads.
    void theSameAsOnePass_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("lines");
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::addRow("%u, %d lines", seed, seed % 4 == 0 ? 20000 : 600)
                << seed << (seed % 4 == 0 ? 20000 : 600);
    }
    void theSameAsOnePass() {
        QFETCH(quint32, seed);
        QFETCH(int, lines);
        QRandomGenerator random(seed);
        QList<QuestionIdentity> questions;
        QList<QuestionSpan> groups;
        for (int g = 0; g < 12; ++g) {
            groups.append({int(questions.size()), int(questions.size()) + 4});
            for (int k = 0; k < 4; ++k)
                questions.append(QuestionIdentity(100 + questions.size()));
        }
        questions[7] = questions[3];                    // one question twice
        const int answered = int(questions.size()) - 4; // the last four: the review file's
        const QDate first(2026, 2, 1);
        const int days = 40 + int(random.bounded(60));
        const QDate day = first.addDays(days - 1 - int(random.bounded(5)));
        QList<JournalEntry> entries;
        int exam = 0;
        for (int d = 0; d < days; ++d) {
            int second = 0;
            if (d % 6 == 5) {
                ++exam;
                for (const QuestionSpan& g : groups)
                    entries.append(test::journalAnswer(
                        questions[g.first + int(random.bounded(g.size()))], first.addDays(d),
                        random.bounded(3) != 0, exam, second++, 8));
            }
            for (int k = 0; k < lines / days; ++k) {
                // Now and then an identity of another pool.
                const QuestionIdentity id = random.bounded(20) == 0
                                                ? QuestionIdentity(9000 + random.bounded(5))
                                                : questions[int(random.bounded(answered))];
                entries.append(test::journalAnswer(id, first.addDays(d), random.bounded(4) != 0, 0,
                                                   100 + second++, 8));
            }
        }
        ReviewEvidence review;
        review.day = first.addDays(int(random.bounded(days + 10)));
        review.statuses = QByteArray(questions.size(), char(255));
        for (int q = answered; q < questions.size(); ++q)
            review.statuses[q] = random.bounded(2) ? 0 : 2;
        StoredFit fit; // the defaults: the check is of the model as given
        const LearnerState state = learnerState(questions, groups, entries, review, day, fit);
        const SelfCheck want = onePass(questions, groups, entries, review, day, state.model);
        const SelfCheck& got = state.check;
        QVERIFY(got.exams.size() >= 6);
        QCOMPARE(got.exams.size(), want.exams.size());
        for (qsizetype x = 0; x < want.exams.size(); ++x) {
            QCOMPARE(got.exams[x].number, want.exams[x].number);
            QCOMPARE(got.exams[x].day, want.exams[x].day);
            QCOMPARE(got.exams[x].score, want.exams[x].score);
            QCOMPARE(got.exams[x].questions, want.exams[x].questions);
            QVERIFY2(near(got.exams[x].expected, want.exams[x].expected),
                     QByteArray::number(got.exams[x].expected - want.exams[x].expected));
            QVERIFY(near(got.exams[x].chance, want.exams[x].chance));
        }
        QCOMPARE(got.drillAnswers, want.drillAnswers);
        for (qsizetype b = 0; b < 5; ++b) {
            QCOMPARE(got.bins[b].answers, want.bins[b].answers);
            QVERIFY(near(got.bins[b].predicted, want.bins[b].predicted));
            QVERIFY(near(got.bins[b].observed, want.bins[b].observed));
        }
    }

    // The words: too little history below two exams and forty drill answers
    // on later days; the last exams, the mean difference, the bins above.
    void inPlainWords() {
        SelfCheck little;
        little.exams.append({1, QDate(2026, 3, 1), 30.2, 0.9, 27, 35, true});
        little.drillAnswers = 39;
        const QStringList few = selfCheckLines(little);
        QVERIFY(few.filter(QStringLiteral("too little history to say")).size() == 2);
        SelfCheck enough = little;
        enough.exams.append({2, QDate(2026, 3, 8), 28.0, 0.7, 30, 35, true});
        enough.meanDifference = ((27 - 30.2) + (30 - 28.0)) / 2;
        enough.differenceError = 1.6;
        enough.drillAnswers = 40;
        enough.bins.append({0.9, 1.0, 40, 0.95, 0.9});
        const QStringList lines = selfCheckLines(enough);
        QVERIFY(lines.filter(QStringLiteral("too little history")).isEmpty());
        QVERIFY(lines.contains(
            QStringLiteral("    2026-03-08  exam-2  expected 28.0, chance 70%; scored 30")));
        QVERIFY(lines.contains(QStringLiteral(
            "  On average you scored 0.6 less than expected (give or take 3.2, over 2 exams).")));
        QVERIFY(lines.contains(
            QStringLiteral("    given 90% to 100%: 95% on average, 90% right of 40")));
    }
};

QTEST_GUILESS_MAIN(TestStudyCheck)
#include "tst_study_check.moc"
