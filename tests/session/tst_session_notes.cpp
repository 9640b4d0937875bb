// SPDX-License-Identifier: GPL-3.0-or-later
// The notes under a graded question: its explanation, found by identity
// beside the pool, and the rule it cites, by its place, each only where its
// file can give it.

#include "format/QuestionIdentity.h"
#include "session/PracticeSession.h"
#include "session/QuestionNotes.h"
#include "SessionFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vel;
using namespace vel::practice;

namespace {

// Three questions of group T1A, as the importer writes them.
QByteArray poolBytes() {
    const QStringList lines{"SUBELEMENT 1 RULES",
                            "1",
                            "GROUP 1A Rules",
                            "01 Which rule is first?",
                            "2",
                            "A.One",
                            "B.Two",
                            "C.Three",
                            "D.Four",
                            "02 Which rule is second?",
                            "1",
                            "A.Alpha",
                            "B.Bravo",
                            "C.Charlie",
                            "D.Delta",
                            "03 Which rule is third?",
                            "4",
                            "A.Red",
                            "B.Green",
                            "C.Blue",
                            "D.Black"};
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestSessionNotes : public QObject {
    Q_OBJECT
private slots:
    void notesOfEachQuestion_data();
    void notesOfEachQuestion();
    void notesUnderAGradedQuestion();
};

void TestSessionNotes::notesOfEachQuestion_data() {
    QTest::addColumn<QString>("why");          // the explanations: "records", "folder", "none"
    QTest::addColumn<QByteArray>("fcc");       // the citations' bytes, or none for no file
    QTest::addColumn<QStringList>("texts");    // each question's explanation as plain text
    QTest::addColumn<QStringList>("cited");    // each question's citation as shown
    QTest::addColumn<QStringList>("problems"); // each problem told, %1 the folder
    const QStringList explained{"Because *it* comes first.\nA second paragraph.", "", ""};
    const QStringList plain{"Because it comes first.\nA second paragraph.", "", ""};
    const QByteArray fcc = "97.119(b)(2)\n\nFCC Part 97.101(a), 97.301(a-e)\n";
    const QStringList shown{"FCC rule: § 97.119(b)(2)", "", "FCC rules: §§ 97.101(a), 97.301(a-e)"};
    QTest::newRow("explanations and citations")
        << "records" << fcc << plain << shown
        << QStringList{
               "%1POOLS/TECH.WHY, line 10: the record has no text; the record is not used."};
    QTest::newRow("citations of another edition's length: none shown")
        << "records" << QByteArray("97.1\n97.1\n") << plain << QStringList{"", "", ""}
        << QStringList{
               "%1POOLS/TECH.WHY, line 10: the record has no text; the record is not used."};
    QTest::newRow("no citations file")
        << "records" << QByteArray() << plain << QStringList{"", "", ""}
        << QStringList{
               "%1POOLS/TECH.WHY, line 10: the record has no text; the record is not used."};
    QTest::newRow("a folder at the explanations' name")
        << "folder" << fcc << QStringList{"", "", ""} << shown
        << QStringList{"The explanations %1POOLS/TECH.WHY are not used: it is not a regular file."};
    QTest::newRow("nothing beside the pool") << "none" << QByteArray() << QStringList{"", "", ""}
                                             << QStringList{"", "", ""} << QStringList();
}

void TestSessionNotes::notesOfEachQuestion() {
    QFETCH(QString, why);
    QFETCH(QByteArray, fcc);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, cited);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QVERIFY(QDir(folder).mkdir(QStringLiteral("POOLS")));
    QVERIFY(write(folder + QStringLiteral("POOLS/TECH.TST"), poolBytes()));
    const StudyPoolLoad load = loadStudyPool(folder, 1);
    QVERIFY2(load.ok(), qPrintable(load.text));
    QCOMPARE(load.pool.questionCount(), 3);
    const QList<QuestionIdentity> identities = load.pool.identities();
    if (why == u"records") {
        // The first question explained; the second by its identity of an
        // earlier edition (its key changed since), which is not its own; a
        // record of the third without text.
        QByteArray bytes = "# Explanations of a small pool.\n\n";
        bytes += "T1A01\t" + identityText(identities[0]).toLatin1() +
                 "\nBecause *it* comes first.\nA second paragraph.\n\n";
        bytes += "T1A02\t" + identityText(identities[1] ^ 0x10).toLatin1() +
                 "\nAn earlier edition's.\n\n";
        bytes += "T1A03\t" + identityText(identities[2]).toLatin1() + "\n";
        QVERIFY(write(folder + QStringLiteral("POOLS/TECH.WHY"), bytes));
    } else if (why == u"folder") {
        QVERIFY(QDir(folder).mkdir(QStringLiteral("POOLS/TECH.WHY")));
    }
    if (!fcc.isEmpty())
        QVERIFY(write(folder + QStringLiteral("POOLS/TECH.FCC"), fcc));

    const PoolNotes notes = PoolNotes::read(folder, load.pool);
    for (int q = 0; q < 3; ++q) {
        const QuestionNotes n = notes.notes(q);
        QCOMPARE(n.explanation, texts[q]);
        QCOMPARE(n.explanationRich.isEmpty(), texts[q].isEmpty());
        QCOMPARE(n.citation, cited[q]);
        QCOMPARE(n.isEmpty(), texts[q].isEmpty() && cited[q].isEmpty());
    }
    if (!texts[0].isEmpty())
        QCOMPARE(notes.notes(0).explanationRich,
                 QStringLiteral("<p>Because <em>it</em> comes first.</p><p>A second "
                                "paragraph.</p>"));
    // Outside the pool there is nothing to show.
    QVERIFY(notes.notes(-1).isEmpty());
    QVERIFY(notes.notes(3).isEmpty());
    for (QString& p : problems)
        p = p.arg(folder);
    QCOMPARE(notes.problems(), problems);
}

// In a session: under a drill's answer once graded and under a missed
// question of a result, not before; E hides them from then on, and shows
// them again.
void TestSessionNotes::notesUnderAGradedQuestion() {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QVERIFY(QDir(folder).mkdir(QStringLiteral("POOLS")));
    QVERIFY(write(folder + QStringLiteral("POOLS/TECH.TST"), poolBytes()));
    const StudyPoolLoad load = loadStudyPool(folder, 1);
    QVERIFY(load.ok());
    const QList<QuestionIdentity> identities = load.pool.identities();
    QVERIFY(write(folder + QStringLiteral("POOLS/TECH.WHY"),
                  "T1A01\t" + identityText(identities[0]).toLatin1() +
                      "\nBecause *it* comes first.\n"));
    QVERIFY(write(folder + QStringLiteral("POOLS/TECH.FCC"), "97.119(b)(2)\n\n\n"));
    test::FakeStudy study;
    study.pool = &load.pool;
    PracticeSession s(load.pool, study);
    s.setClock([] { return QDateTime(QDate(2026, 12, 24), QTime(12, 0), Qt::UTC); });
    s.setNotes(PoolNotes::read(folder, load.pool));
    s.setDrillCount(2);
    QVERIFY(s.startDrill().changed);
    QVERIFY(s.questionView().why.isEmpty()); // not before the grade
    QVERIFY(!s.questionView().whyShown);
    s.answer(1); // T1A01, key B: wrong
    QuestionView v = s.questionView();
    QCOMPARE(v.why.explanation, QStringLiteral("Because it comes first."));
    QCOMPARE(v.why.citation, QStringLiteral("FCC rule: \u00A7 97.119(b)(2)"));
    QVERIFY(v.whyShown);
    QCOMPARE(v.whyHint, QStringLiteral("E hides the explanation"));
    QVERIFY(s.toggleNotes().changed);
    v = s.questionView();
    QVERIFY(!v.whyShown);
    QCOMPARE(v.whyHint, QStringLiteral("E shows the explanation"));
    // Hidden for the next graded question too, until shown again.
    s.goOn();
    s.answer(1); // T1A02, key A: right; it has neither
    QVERIFY(s.questionView().why.isEmpty());
    QCOMPARE(s.questionView().whyHint, QString());
    QVERIFY(s.toggleNotes().changed);
    s.goOn();
    s.goOn(); // T1A01 again: shown again
    s.answer(2);
    QVERIFY(s.questionView().whyShown);
    // A missed question of an exam's result shows them at once.
    s.showStart();
    s.setSeed(1);
    s.startExam();
    // The exam's one question, answered wrong.
    const int question = s.exam()->item(0).question;
    s.answer(load.pool.questions[question].key % 4 + 1);
    QVERIFY(s.questionView().why.isEmpty()); // nothing before Finish
    s.finishExam();
    QVERIFY(s.openMissed(0).changed);
    v = s.questionView();
    // Only the first question has notes (the third's citation line is empty).
    QCOMPARE(v.why.isEmpty(), question != 0);
    QCOMPARE(v.whyShown, question == 0);
}

QTEST_GUILESS_MAIN(TestSessionNotes)
#include "tst_session_notes.moc"
