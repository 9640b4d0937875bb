// SPDX-License-Identifier: GPL-3.0-or-later
// A practice exam with the learner's own study of a program folder: the
// result page's chance of passing after it beside the chance before, lower
// after a failed exam, and the start page's groups to study next led by the
// groups the exam missed.

#include "format/Journal.h"
#include "session/JournalStudy.h"
#include "session/PracticeSession.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace vel;
using namespace vel::practice;

namespace {

// Eight groups of three questions, each with an identity of its own.
StudyPool eightGroups() {
    StudyPool d;
    d.letter = QLatin1Char('N');
    d.name = QStringLiteral("Novice");
    d.letters = QStringLiteral("Nov");
    d.subelements = {{QStringLiteral("N1"), QStringLiteral("Everything"), {0, 24}}};
    for (int g = 0; g < 8; ++g) {
        const QString id = QStringLiteral("N1%1").arg(QChar(u'A' + g));
        d.groups.append({id,
                         QStringLiteral("Group %1").arg(id),
                         QStringLiteral("Group %1").arg(id),
                         0,
                         {3 * g, 3 * g + 3}});
        for (int k = 0; k < 3; ++k) {
            StudyQuestion q;
            q.id = id + QStringLiteral("0%1").arg(k + 1);
            q.identity = QuestionIdentity(0x9e3779b97f4a7c15ULL * quint64(3 * g + k + 1));
            q.group = g;
            q.subelement = 0;
            q.key = (3 * g + k) % 4 + 1;
            q.text = QStringLiteral("What is asked in %1?").arg(q.id);
            for (int n = 0; n < 4; ++n)
                q.answers[size_t(n)] = QStringLiteral("Answer %1").arg(QChar(u'A' + n));
            d.questions.append(q);
        }
    }
    return d;
}

} // namespace

class TestSessionExam : public QObject {
    Q_OBJECT
private slots:
    void aFailedExamLowersTheChanceAndLeadsStudyNext() {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const StudyPool pool = eightGroups();
        const QDateTime now(QDate(2026, 6, 1), QTime(18, 0), QTimeZone::utc());
        // Every question right three times, a week apart, ending a week ago.
        {
            QFile journal(journalAppendName(folder, pool.letters));
            QVERIFY(journal.open(QIODevice::WriteOnly));
            for (int week = 3; week >= 1; --week)
                for (int q = 0; q < pool.questions.size(); ++q) {
                    JournalEntry e;
                    e.time = now.addDays(-7 * week).toSecsSinceEpoch() + q;
                    e.day = now.addDays(-7 * week).date();
                    e.identity = pool.questions[q].identity;
                    e.answer = pool.questions[q].key;
                    e.right = true;
                    e.setId(pool.questions[q].id.toLatin1());
                    journal.write(journalLine(e));
                }
        }
        JournalStudy study(folder, pool);
        QVERIFY2(study.problems().isEmpty(), qPrintable(study.problems().join('\n')));
        PracticeSession session(pool, study);
        session.setClock([&] { return now; });
        session.setSeed(7);
        const double before = study.chanceOfPassing(now.date());
        QVERIFY2(before > 0.5, QByteArray::number(before));

        // The exam: the questions of the first three groups answered wrong,
        // the rest right; 5 of 8, below the pass mark of 6.
        QVERIFY(session.startExam().changed);
        const Exam& exam = *session.exam();
        QCOMPARE(exam.count(), 8);
        QList<int> missedGroups;
        for (int k = 0; k < exam.count(); ++k) {
            const Exam::Item& item = exam.item(k);
            const int group = pool.questions[item.question].group;
            const bool wrong = group < 3;
            if (wrong)
                missedGroups.append(group);
            session.answer(wrong ? item.key % 4 + 1 : item.key);
            session.goOn();
        }
        QVERIFY(session.finishExam().changed);
        QVERIFY(!session.grade()->passed);
        const double after = study.chanceOfPassing(now.date());
        QVERIFY2(after < before, (QByteArray::number(before) + " to " + QByteArray::number(after)));
        const ResultView result = session.resultView();
        QCOMPARE(result.chanceAfter,
                 QStringLiteral("Chance of passing today: %1% (%2% before this exam)")
                     .arg(oneDecimal(100 * after), oneDecimal(100 * before)));

        // Back on the start page: the groups the exam missed lead the list.
        session.showStart();
        const StartView start = session.startView();
        QCOMPARE(start.chance,
                 QStringLiteral("Chance of passing today: %1%").arg(oneDecimal(100 * after)));
        QVERIFY(start.studyNext.size() >= 3);
        QStringList led;
        for (int k = 0; k < 3; ++k)
            led << start.studyNext[k].section(QLatin1Char(' '), 0, 0);
        std::sort(led.begin(), led.end());
        QCOMPARE(led, (QStringList{"N1A", "N1B", "N1C"}));
    }

    // A passed exam shows the figure after it too.
    void aPassedExamShowsItsChance() {
        QTemporaryDir dir;
        const StudyPool pool = eightGroups();
        const QDateTime now(QDate(2026, 6, 1), QTime(18, 0), QTimeZone::utc());
        JournalStudy study(dir.path() + QLatin1Char('/'), pool);
        PracticeSession session(pool, study);
        session.setClock([&] { return now; });
        session.setSeed(8);
        const double before = study.chanceOfPassing(now.date());
        session.startExam();
        for (int k = 0; k < session.exam()->count(); ++k) {
            session.answer(session.exam()->item(k).key);
            session.goOn();
        }
        session.finishExam();
        QVERIFY(session.grade()->passed);
        const double after = study.chanceOfPassing(now.date());
        // Right answers the same day are never certain: above a guess, below
        // a sure pass.
        QVERIFY(after > before && after < 1);
        QVERIFY(session.resultView().chanceAfter.endsWith(
            QStringLiteral("(%1% before this exam)").arg(oneDecimal(100 * before))));
    }
};

QTEST_GUILESS_MAIN(TestSessionExam)
#include "tst_session_exam.moc"
