// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a program folder: the pools found as the program finds them, their
// review files, the report's exact lines and the picture.

#include "format/Pool.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"
#include "progress/Progress.h"
#include "progress/ProgressPicture.h"
#include "progress/ProgressText.h"
#include "ProgressFixtures.h"
#include "session/JournalStudy.h"
#include "study/LearnerState.h"

#include <QImage>
#include <QTimeZone>
#include <QtTest>
#include <sys/stat.h>

using namespace vel::progress;
using progress_test::makePool;
using progress_test::statuses;
using progress_test::writeFile;

namespace {

bool setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

class TestProgressFolder : public QObject {
    Q_OBJECT

    static QString folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

private slots:
    void subelementsAndGroups() {
        // Two sub-elements: groups of 2 and 1 questions, then groups of 1, 1, 3.
        const QByteArray pool = makePool({{2, 1}, {1, 1, 3}});
        vel::StringList lines = vel::readPoolLines(pool);
        const vel::StudyPool study = vel::studyPool(vel::parsePool(lines, QChar()).pool, lines);
        QCOMPARE(study.subelements.size(), 2);
        // Shown as the program shows it: from character 13, two blanks after
        // the first colon.
        QCOMPARE(study.subelements[0].title, QStringLiteral(" Topic 1:  part 1"));
        QCOMPARE(std::count_if(study.groups.begin(), study.groups.end(),
                               [](const vel::StudyGroup& g) { return g.subelement == 1; }),
                 3);
        QCOMPARE(study.subelements[1].questions, (vel::QuestionSpan{3, 8}));
        // A group title without a colon gets the blanks in front.
        QCOMPARE(study.groups[4].title, QStringLiteral("   Group 23"));
        const QList<vel::QuestionSpan> expected{{0, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 8}};
        QCOMPARE(study.groupSpans(), expected);
    }

    void reviewFiles_data() {
        QTest::addColumn<QString>("reviewName"); // empty: none
        QTest::addColumn<QByteArray>("review");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QList<int>>("firstSub"); // right, wrong, unanswered
        // The pool: sub-element 1 of groups 2 + 2, sub-element 2 of one group of 2.
        QTest::newRow("none") << QString() << QByteArray() << false << QList<int>{0, 0, 4};
        QTest::newRow("fits") << "review.Nov" << statuses("r3.r1r") << true << QList<int>{2, 1, 1};
        // Any value but 0 and 255 is a wrong first answer.
        QTest::newRow("odd byte counts wrong")
            << "review.Nov" << statuses("rr\x07r..") << true << QList<int>{3, 1, 0};
        QTest::newRow("upper-case name")
            << "REVIEW.NOV" << statuses("rrrr..") << true << QList<int>{4, 0, 0};
        QTest::newRow("too short")
            << "review.Nov" << statuses("rrrrr") << false << QList<int>{0, 0, 4};
        QTest::newRow("too long") << "review.Nov" << statuses("rrrrrrr") << false
                                  << QList<int>{0, 0, 4};
        QTest::newRow("empty") << "review.Nov" << QByteArray() << false << QList<int>{0, 0, 4};
    }
    void reviewFiles() {
        QFETCH(QString, reviewName);
        QFETCH(QByteArray, review);
        QFETCH(bool, used);
        QFETCH(QList<int>, firstSub);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{2, 2}, {2}})));
        if (!reviewName.isEmpty())
            QVERIFY(writeFile(dir.filePath(reviewName), review));
        const FolderProgress f = readFolder(folder(dir));
        QCOMPARE(f.pools.size(), 1);
        const PoolProgress& p = f.pools[0];
        QCOMPARE(p.state, PoolState::Read);
        QCOMPARE(p.review.present, !reviewName.isEmpty());
        QCOMPARE(p.review.used, used);
        QCOMPARE(p.review.problem.isEmpty(), used || reviewName.isEmpty());
        const Tally t = p.subelementTallies[0];
        QCOMPARE((QList<int>{t.right, t.wrong, t.unanswered}), firstSub);
        QCOMPARE(t.questions, 4);
        QCOMPARE(p.total.questions, 6);
        QCOMPARE(p.exam.groups, 3);
        if (!used && !reviewName.isEmpty()) {
            const Report r = report(folder(dir), f);
            QCOMPARE(r.exitCode, int(ExitShown));
            QCOMPARE(r.err.size(), 1);
            QVERIFY2(r.err[0].contains(QStringLiteral("bytes, but the pool has 6 questions")),
                     qPrintable(r.err[0]));
        }
    }

    void poolsFoundAsTheProgramFindsThem() {
        QTemporaryDir dir;
        // Mixed case on disk; the Technician pool breaks the layout (a group
        // count of 0); General is fine. They are reported lowest class first.
        QVERIFY(writeFile(dir.filePath("pools/general.tst"), makePool({{1}})));
        QVERIFY(writeFile(dir.filePath("Pools/Tech.Tst"), "SUBELEMENT 1 X\r\n0\r\n"));
        const FolderProgress f = readFolder(folder(dir));
        // Only one folder of the two spellings is reached, the first in byte
        // order ("Pools" before "pools"): as the program does.
        QCOMPARE(f.pools.size(), 1);
        QCOMPARE(f.pools[0].pool.name, QStringLiteral("Technician (Element 2)"));
        QCOMPARE(f.pools[0].state, PoolState::Refused);
        const Report r = report(folder(dir), f);
        QCOMPARE(r.exitCode, int(ExitRefused));
        QVERIFY(r.err.join('\n').contains(QStringLiteral("group count of 0")));
    }

    void refusedPoolLeavesTheOthers() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/GENERAL.TST"), makePool({{1, 1}})));
        // The Extra pool ends inside a question block.
        QByteArray broken = makePool({{2}});
        broken.chop(20);
        QVERIFY(writeFile(dir.filePath("POOLS/EXTRA.TST"), broken));
        const FolderProgress f = readFolder(folder(dir));
        QCOMPARE(f.pools.size(), 2);
        QCOMPARE(f.pools[0].pool.name, QStringLiteral("General (Element 3)"));
        QCOMPARE(f.pools[0].state, PoolState::Read);
        QCOMPARE(f.pools[1].state, PoolState::Refused);
        const Report r = report(folder(dir), f);
        QCOMPARE(r.exitCode, int(ExitRefused));
        QVERIFY(r.out.contains(QStringLiteral("Chance of passing: 6.3%"))); // (1/4)^2
        QVERIFY(r.out.contains(QStringLiteral("Not shown: Velmora refuses this pool file.")));
        QVERIFY(r.err.constFirst().startsWith(QStringLiteral("Sorry--")));
    }

    void folderProblems() {
        QTemporaryDir dir;
        FolderProgress f = readFolder(dir.filePath("missing/"));
        QVERIFY(f.folderMissing);
        QCOMPARE(report(dir.filePath("missing/"), f).exitCode, int(ExitUnreadable));
        f = readFolder(folder(dir));
        QVERIFY(f.pools.isEmpty());
        const Report r = report(folder(dir), f);
        QCOMPARE(r.exitCode, int(ExitRefused));
        QCOMPARE(r.err.constFirst(),
                 QStringLiteral("velmora-progress: no question pool files in %1POOLS/")
                     .arg(folder(dir)));
    }

    void exactReport_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("figures");
        // The review file was saved on 2026-03-01: six first answers, four
        // right, so a question never answered has (4 + 10/4) / (6 + 10) =
        // 40.625 %, of which 15.625 points above a guess: it was known before
        // with (0.40625 - 1/4) / (3/4) = 5/24. On the day itself a question
        // right at the first try is a recall with 5/24 / 0.40625 = 0.5128 and
        // has 1/4 + 3/4 x 0.5128 = 0.6346; one wrong has a guess, 1/4. Group
        // 1 (right, wrong, right, unanswered): 0.4814; group 2 (right,
        // right): 0.6346; group 3 (wrong and three unanswered): 0.3672.
        // Expected 1.483; all three needed for the pass mark of 3: 11.2 %.
        // The right ones are known (due the next day), the wrong ones
        // missed: shaky; two days later every answered one is due.
        QTest::newRow("the day of the review")
            << QDate(2026, 3, 1)
            << QStringList{"        6      4      1      1  [#############xxxx...]  Topic 1:  part "
                           "1",
                           "        4      0      1      3  [xxxxx...............]  Topic 2:  part "
                           "2",
                           "       10      4      2      4  [########xxxx........]  Total"}
            << QStringList{"On 2026-03-01 (UTC):",
                           "Expected score: 1.5 of 3",
                           "Chance of passing: 11.2%",
                           "Pass mark: 3 of 3",
                           "Questions due: 0",
                           "A question never answered: 40.6% (from your 6 first answers)"};
        QTest::newRow("two days later")
            << QDate(2026, 3, 3)
            << QStringList{"        6      0      5      1  [xxxxxxxxxxxxxxxxx...]  Topic 1:  part "
                           "1",
                           "        4      0      1      3  [xxxxx...............]  Topic 2:  part "
                           "2",
                           "       10      0      6      4  [xxxxxxxxxxxx........]  Total"}
            << QStringList{"On 2026-03-03 (UTC):", "Questions due: 6"};
        // Before the review nothing counts yet: a quarter each, (1/4)^3.
        QTest::newRow("the day before")
            << QDate(2026, 2, 28)
            << QStringList{"        6      0      0      6  [....................]  Topic 1:  part "
                           "1",
                           "        4      0      0      4  [....................]  Topic 2:  part "
                           "2",
                           "       10      0      0     10  [....................]  Total"}
            << QStringList{"On 2026-02-28 (UTC):",
                           "Expected score: 0.8 of 3",
                           "Chance of passing: 1.6%",
                           "Pass mark: 3 of 3",
                           "Questions due: 0",
                           "A question never answered: 25.0% (from your 0 first answers)"};
    }
    void exactReport() {
        QFETCH(QDate, day);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, figures);
        QTemporaryDir dir;
        // Sub-element 1: groups of 4 and 2; sub-element 2: one group of 4.
        QVERIFY(writeFile(dir.filePath("POOLS/TECH.TST"), makePool({{4, 2}, {4}})));
        // Group 1: 2 right, 1 wrong, 1 unanswered; group 2: 2 right; group 3: 1
        // wrong, 3 unanswered.
        QVERIFY(writeFile(dir.filePath("review.Tec"), statuses("r2r.rr4...")));
        QVERIFY(setModified(dir.filePath("review.Tec"),
                            QDateTime(QDate(2026, 3, 1), QTime(23, 0), QTimeZone::utc())));
        ReadOptions options;
        options.day = day;
        const FolderProgress f = readFolder(folder(dir), options);
        const Report r = report(folder(dir), f);
        const QStringList expected =
            QStringList{QStringLiteral("Technician (Element 2)"),
                        QStringLiteral("Review file: %1review.Tec").arg(folder(dir)),
                        QStringLiteral("Practice journal: none yet."),
                        QStringLiteral("Questions  Known  Shaky Unseen  Progress")} +
            rows +
            QStringList{QStringLiteral("(# known, x shaky: missed or due, . never answered; from "
                                       "the journal and the review file's first tries)")};
        QCOMPARE(r.out.mid(0, expected.size()), expected);
        for (const QString& line : figures)
            QVERIFY2(r.out.contains(line), qPrintable(line + " in\n" + r.out.join('\n')));
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.exitCode, int(ExitShown));
    }

    // The journal gives each question its memory; the review file speaks
    // only for the questions without a journal line.
    void journalMemory() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/TECH.TST"), makePool({{2, 2}, {2}})));
        // Question 1 wrong and question 5 right in the review file.
        QVERIFY(writeFile(dir.filePath("review.Tec"), statuses("2...r.")));
        QVERIFY(setModified(dir.filePath("review.Tec"),
                            QDateTime(QDate(2026, 2, 20), QTime(9, 0), QTimeZone::utc())));
        auto identity = [](int n) {
            const QByteArray text = "Which one is question " + QByteArray::number(n) + "?";
            return vel::identityText(vel::questionIdentity(text, {"one", "two", "three", "four"},
                                                           QByteArray::number(1 + n % 4)))
                .toLatin1();
        };
        auto line = [&](const char* time, const char* id, int n, const char* mode,
                        const char* grade) {
            return QByteArray(time) + '\t' + id + '\t' + identity(n) + '\t' + mode + "\tA\t" +
                   grade + '\n';
        };
        const QByteArray journal = line("2026-03-01T08:00:00Z", "T1A01", 1, "drill", "right") +
                                   line("2026-03-01T08:01:00Z", "T1B03", 3, "drill", "wrong") +
                                   line("2026-03-02T20:00:00Z", "T1A02", 2, "exam-1", "right") +
                                   line("2026-03-02T20:01:00Z", "T1B04", 4, "exam-1", "wrong") +
                                   "not a line\n" +
                                   line("2026-03-02T20:02:00Z", "T2A06", 6, "exam-1", "right") +
                                   line("2026-03-03T07:00:00Z", "T1A01", 1, "drill", "right") +
                                   // A question of another edition: its identity is in no question.
                                   line("2026-03-03T07:01:00Z", "T1A01", 99, "drill", "wrong");
        QVERIFY(writeFile(dir.filePath("practice.Tec"), journal));

        ReadOptions options;
        options.day = QDate(2026, 3, 5);
        options.history = true;
        const FolderProgress f = readFolder(folder(dir), options);
        QCOMPARE(f.pools.size(), 1);
        const PoolProgress& pool = f.pools[0];
        QCOMPARE(pool.journal.entries.size(), 7);
        QCOMPARE(pool.memories.size(), 6);

        // The model's own replay of each question's reviews, by the
        // learner's model: the default weights (too few answers to fit),
        // and the first-sight chance of seven first answers, four right
        // (the journal's six, one of a question of another edition, and
        // the review file's first try of question 5, which has no line).
        vel::LearnerModel model;
        model.firstSight = vel::firstSightChance(4, 7);
        auto replay = [&](QList<std::pair<QDate, bool>> reviews) {
            vel::QuestionMemory m;
            for (const auto& [day, right] : reviews)
                m.answer(day, right, model);
            return m;
        };
        const QList<vel::QuestionMemory> expected{
            replay({{QDate(2026, 3, 1), true}, {QDate(2026, 3, 3), true}}),
            replay({{QDate(2026, 3, 2), true}}),
            replay({{QDate(2026, 3, 1), false}}),
            replay({{QDate(2026, 3, 2), false}}),
            replay({{QDate(2026, 2, 20), true}}),
            replay({{QDate(2026, 3, 2), true}}),
        };
        QStringList rows{QStringLiteral("id\treviews\tlast\tstability\tdifficulty\tdue\tchance")};
        // The question lines ("01.Which ...") carry no published id: the ids
        // are counted within each group.
        const QStringList ids{"T1A01", "T1A02", "T1B01", "T1B02", "T2A01", "T2A02"};
        for (int q = 0; q < 6; ++q) {
            const vel::QuestionMemory& m = expected[q];
            rows << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                        .arg(ids[q])
                        .arg(m.reviews())
                        .arg(m.lastReview().toString(Qt::ISODate))
                        .arg(m.state().stability, 0, 'f', 4)
                        .arg(m.state().difficulty, 0, 'f', 4)
                        .arg(m.due().toString(Qt::ISODate))
                        .arg(100 * m.rightChanceOn(QDate(2026, 3, 5), model), 0, 'f', 2);
        }
        QCOMPARE(questionTable(f), rows);
        // Two reviews a day apart and more: the stability of question 1
        // grew; question 5 rests on the review file alone.
        QCOMPARE(rows[1].section('\t', 1, 2), QStringLiteral("2\t2026-03-03"));
        QCOMPARE(rows[5].section('\t', 1, 2), QStringLiteral("1\t2026-02-20"));

        const Report r = report(folder(dir), f);
        QVERIFY(r.out.contains(
            QStringLiteral("Practice journal: %1practice.Tec (7 answers)").arg(folder(dir))));
        QVERIFY(r.out.contains(QStringLiteral("On 2026-03-05 (UTC):")));
        int due = 0;
        for (const vel::QuestionMemory& m : expected)
            due += m.isDueOn(QDate(2026, 3, 5)) ? 1 : 0;
        QVERIFY(r.out.contains(QStringLiteral("Questions due: %1").arg(due)));
        // Exam 1: 2 right of the 3 groups; the pass mark is 3.
        const qsizetype exams = r.out.indexOf(QStringLiteral("Practice exams: 1 taken, 0 passed"));
        QVERIFY(exams > 0);
        QCOMPARE(r.out[exams + 1], QStringLiteral("  2026-03-02  exam-1  2 of 3  not passed"));
        // Study next: all three groups, lowest chance first.
        const qsizetype study = r.out.indexOf(QStringLiteral("Study next:"));
        QVERIFY(study > 0);
        const QList<double>& chances = pool.groupChances;
        QVERIFY(r.out[study + 1].startsWith(QStringLiteral("  T1B")));
        QVERIFY(chances[1] < chances[0] && chances[1] < chances[2]);
        QVERIFY(r.out[study + 1].endsWith(QStringLiteral("Group 12")));
        // The bad line is named with its number.
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err[0].contains(QStringLiteral("practice.Tec, line 5:")), qPrintable(r.err[0]));
        // The chance at the end of each of the three days with journal lines,
        // and on the day asked.
        QCOMPARE(pool.history.size(), 4);
        QCOMPARE(pool.history[0].day, QDate(2026, 3, 1));
        QCOMPARE(pool.history[2].day, QDate(2026, 3, 3));
        QCOMPARE(pool.history[3].day, QDate(2026, 3, 5));
        QCOMPARE(pool.history[3].chance, pool.exam.chance);
    }

    // velmora-practice and velmora-progress count the same lines for the
    // figures of a day: those up to its end. Lines dated after it (written
    // while the clock was set ahead) change none of them, in either tool:
    // the figures are those of the journal without them, the learner's
    // state, the self-check and the chance of past days too.
    void bothToolsCountTheSameLines() {
        const QDate today(2026, 3, 5);
        QByteArray lines;
        QByteArray ahead;
        const QByteArray texts[] = {"Which one is question 0?", "Which one is question 1?",
                                    "Which one is question 2?", "Which one is question 3?"};
        for (int q = 0; q < 4; ++q) {
            const QByteArray id =
                vel::identityText(vel::questionIdentity(texts[q], {"one", "two", "three", "four"},
                                                        QByteArray::number(1 + q % 4)))
                    .toLatin1();
            const QByteArray mode = q % 2 ? "exam-1" : "drill";
            lines += "2026-03-0" + QByteArray::number(2 + q % 3) + "T08:00:0" +
                     QByteArray::number(q) + "Z\tT1A0" + QByteArray::number(q + 1) + '\t' + id +
                     '\t' + mode + "\tA\t" + (q == 2 ? "wrong" : "right") + '\n';
            // Days ahead, each question answered wrong again and again, in
            // a practice exam of its own.
            for (int k = 0; k < 3; ++k)
                ahead += "2026-03-" + QByteArray::number(10 + 3 * k) + "T09:00:0" +
                         QByteArray::number(q) + "Z\tT1A0" + QByteArray::number(q + 1) + '\t' + id +
                         "\texam-2\tB\twrong\n";
        }
        struct Figures {
            double practiceChance = 0, progressChance = 0;
            int practiceDue = 0, progressDue = 0;
            qsizetype exams = 0;
            // The self-check of each, the chart's days and chances, and the
            // practice window's trend: the chance on the last day before.
            QStringList practiceCheck, progressCheck;
            QList<QDate> chartDays;
            QList<double> chartChances;
            QDate trendDay;
            double trendChance = -1;
        };
        auto figures = [&](const QByteArray& journal) {
            QTemporaryDir dir;
            Figures f;
            if (!writeFile(dir.filePath("POOLS/TECH.TST"), makePool({{2, 2}})) ||
                !writeFile(dir.filePath("practice.Tec"), journal))
                return f;
            ReadOptions options;
            options.day = today;
            options.history = true;
            const PoolProgress p = readPoolProgress(folder(dir), 1, options);
            f.progressChance = p.exam.chance;
            f.progressDue = p.dueCount;
            f.exams = p.practiceExams.size();
            f.progressCheck = vel::selfCheckLines(p.check);
            for (const vel::DailyChance& c : p.history) {
                f.chartDays.append(c.day);
                f.chartChances.append(c.chance);
            }
            const vel::StudyPoolLoad load = vel::loadStudyPool(folder(dir), 1);
            const vel::practice::JournalStudy study(folder(dir), load.pool);
            f.practiceChance = study.chanceOfPassing(today);
            for (const vel::practice::DrillInput& d : study.memory(today))
                f.practiceDue += d.isDueOn(today) ? 1 : 0;
            f.practiceCheck = study.selfCheck(today);
            if (const auto before = study.chanceBefore(today)) {
                f.trendDay = before->day;
                f.trendChance = before->chance;
            }
            return f;
        };
        const Figures plain = figures(lines);
        const Figures withAhead = figures(lines + ahead);
        QVERIFY(plain.progressChance > 0);
        QCOMPARE(plain.practiceChance, plain.progressChance);
        QCOMPARE(plain.practiceDue, plain.progressDue);
        QCOMPARE(withAhead.practiceChance, plain.practiceChance);
        QCOMPARE(withAhead.progressChance, plain.progressChance);
        QCOMPARE(withAhead.practiceDue, plain.practiceDue);
        QCOMPARE(withAhead.progressDue, plain.progressDue);
        QCOMPARE(withAhead.exams, plain.exams);
        // One self-check in both, of the exam before today only; the chart
        // runs to today, and its last day of practice before it is the
        // trend's, with the same chance.
        QCOMPARE(plain.practiceCheck, plain.progressCheck);
        QVERIFY2(plain.progressCheck.join(u' ').contains(QStringLiteral("1 taken")),
                 qPrintable(plain.progressCheck.join(u'|')));
        QCOMPARE(withAhead.practiceCheck, plain.practiceCheck);
        QCOMPARE(withAhead.progressCheck, plain.progressCheck);
        QCOMPARE(plain.chartDays,
                 (QList<QDate>{QDate(2026, 3, 2), QDate(2026, 3, 3), QDate(2026, 3, 4), today}));
        QCOMPARE(withAhead.chartDays, plain.chartDays);
        QCOMPARE(withAhead.chartChances, plain.chartChances);
        QCOMPARE(plain.trendDay, QDate(2026, 3, 4));
        QCOMPARE(plain.trendChance, plain.chartChances[2]);
        QCOMPARE(withAhead.trendDay, plain.trendDay);
        QCOMPARE(withAhead.trendChance, plain.trendChance);
    }

    // The chance of passing at the end of each day with journal lines, as a
    // line over the dates under the bars.
    void pictureChart() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/GENERAL.TST"), makePool({{1, 1}})));
        QByteArray journal;
        const QByteArray text1 = "Which one is question 1?";
        const QByteArray id1 =
            vel::identityText(vel::questionIdentity(text1, {"one", "two", "three", "four"}, "2"))
                .toLatin1();
        for (int day = 1; day <= 9; day += 4)
            journal += "2026-05-0" + QByteArray::number(day) + "T10:00:00Z\tG1A01\t" + id1 +
                       "\tdrill\tA\twrong\n";
        QVERIFY(writeFile(dir.filePath("practice.Gen"), journal));
        ReadOptions options;
        options.day = QDate(2026, 5, 10);
        options.history = true;
        const FolderProgress f = readFolder(folder(dir), options);
        const PoolProgress& pool = f.pools[0];
        // The three days of practice and the day asked, where the line ends.
        QCOMPARE(pool.history.size(), 4);
        QCOMPARE(pool.history[3].day, QDate(2026, 5, 10));
        QCOMPARE(pool.history[3].chance, pool.exam.chance);
        // Group 1, answered wrong on each day, stands on that day at the
        // chance of a learner whose one first answer was wrong, below a
        // quarter; group 2, never answered, at the same: both to reach the
        // pass mark of 2.
        const double each = vel::firstSightChance(0, 1);
        for (qsizetype k = 0; k < 3; ++k)
            QVERIFY2(std::abs(pool.history[k].chance - each * each) < 1e-12,
                     QByteArray::number(pool.history[k].chance));
        const PictureLayout layout = layoutPicture(f.pools);
        QCOMPARE(layout.charts.size(), 1);
        const QImage image = progressImage(f.pools);
        const QRect chart = layout.charts[0].rect;
        QVERIFY(QRect(QPoint(0, 0), image.size()).contains(chart));
        QVERIFY(chart.top() > layout.bars.constLast().rect.bottom());
        // The line runs level from the first day to the last of practice,
        // and on to the day asked at the right edge.
        const QDate first(2026, 5, 1), asked(2026, 5, 10);
        for (const vel::DailyChance& c : pool.history) {
            const QPoint at = chartPoint(chart, first, asked, c.day, c.chance);
            QCOMPARE(image.pixelColor(at), chanceLineColour);
        }
        QCOMPARE(chartPoint(chart, first, asked, asked, 0).x(), chart.right());
        const QPoint middle = chartPoint(chart, first, asked, QDate(2026, 5, 3), each * each);
        QCOMPARE(image.pixelColor(middle), chanceLineColour);
        QVERIFY(image.pixelColor(middle + QPoint(0, -20)) != chanceLineColour);
        QCOMPARE(image.save(dir.filePath("chart.png")), true);
        // A day asked before the last practice: the line stops on it.
        options.day = QDate(2026, 5, 6);
        const QList<vel::DailyChance> earlier = readFolder(folder(dir), options).pools[0].history;
        QCOMPARE(earlier.size(), 3);
        QCOMPARE(earlier[1].day, QDate(2026, 5, 5));
        QCOMPARE(earlier[2].day, QDate(2026, 5, 6));
        // No journal: no chart.
        QVERIFY(QFile::remove(dir.filePath("practice.Gen")));
        QVERIFY(layoutPicture(readFolder(folder(dir), options).pools).charts.isEmpty());
    }

    // A journal that is no file of the learner's is named and not used; the
    // report goes on without it, and a FIFO does not make it wait.
    void journalRefused() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/TECH.TST"), makePool({{2}})));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("practice.Tec")).constData(), 0666), 0);
        const FolderProgress f = readFolder(folder(dir));
        const Report r = report(folder(dir), f);
        QCOMPARE(r.exitCode, int(ExitShown));
        QVERIFY(r.out.contains(
            QStringLiteral("Practice journal: %1practice.Tec not used.").arg(folder(dir))));
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err[0].contains(QStringLiteral("not a regular file")), qPrintable(r.err[0]));
        QVERIFY(r.out.contains(QStringLiteral("Chance of passing: 25.0%")));
    }

    void picture() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{4, 4}, {2}})));
        // Sub-element 1: 4 right, 2 wrong, 2 unanswered: half, a quarter, a quarter.
        QVERIFY(writeFile(dir.filePath("review.Nov"), statuses("rr12rr....")));
        const FolderProgress f = readFolder(folder(dir));
        const PictureLayout layout = layoutPicture(f.pools);
        // Two sub-element bars and the total.
        QCOMPARE(layout.bars.size(), 3);
        const QImage image = progressImage(f.pools);
        QCOMPARE(image.size(), layout.size);
        QCOMPARE(image.width(), 960);
        QVERIFY(image.height() > 250 && image.height() < 600);
        const QRect bar = layout.bars[0].rect;
        QVERIFY(QRect(QPoint(0, 0), image.size()).contains(bar));
        const int y = bar.center().y();
        auto at = [&](double share) {
            return image.pixelColor(bar.left() + int(share * bar.width()), y);
        };
        QCOMPARE(at(0.02), rightColour);
        QCOMPARE(at(0.48), rightColour);
        QCOMPARE(at(0.52), wrongColour);
        QCOMPARE(at(0.73), wrongColour);
        QCOMPARE(at(0.77), unansweredColour);
        QCOMPARE(at(0.98), unansweredColour);
        // The second sub-element has nothing answered: all of it unanswered.
        const QRect second = layout.bars[1].rect;
        QCOMPARE(image.pixelColor(second.left() + 1, second.center().y()), unansweredColour);
        QCOMPARE(image.pixelColor(bar.left() - 2, y), backgroundColour);

        // The files: written whole, a PNG of the same size and an SVG.
        const QString png = dir.filePath("out.png");
        const QString svg = dir.filePath("out.svg");
        QCOMPARE(writePng(png, f.pools), QString());
        QCOMPARE(QImage(png).size(), layout.size);
        QCOMPARE(writeSvg(svg, f.pools), QString());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("Novice"));
        QVERIFY(!text.contains("Element"));
        QVERIFY(!writePng(dir.filePath("no/such/folder/out.png"), f.pools).isEmpty());
    }
};

QTEST_MAIN(TestProgressFolder)
#include "tst_progress_folder.moc"
