// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-practice on the files of a program folder: the pool chosen and
// refused as the program does, the study pool read from it, the lines the window
// writes to the practice journal, its faults through the file layer's fault
// injector, and the review file read as evidence only.

#include "app/PicForm.h"
#include "files/FileIO.h"
#include "format/FigureName.h"
#include "format/Journal.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"
#include "platform/MessageBox.h"
#include "practice/PracticeForm.h"
#include "session/JournalStudy.h"
#include "session/PoolChoice.h"
#include "study/Readiness.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>
#include <sys/stat.h>
#include <utime.h>

using namespace vel;
using namespace vel::practice;

namespace {

const QDateTime noon(QDate(2026, 12, 24), QTime(12, 0), Qt::UTC);

QByteArray samplePool() {
    return vel::test::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/resources/pools/NOVICE.TST"));
}

// The journal's lines without their times, "N1A01 <identity> drill B wrong".
QStringList journalLines(const QString& dir, const StudyPool& pool) {
    QStringList out;
    const QByteArray bytes = vel::test::readFile(dir + QStringLiteral("practice.Nov"));
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 6) {
            out << QStringLiteral("bad line: ") + QString::fromUtf8(line);
            continue;
        }
        QString identity = QString::fromLatin1(f[2]);
        for (const StudyQuestion& q : pool.questions) {
            if (identityText(q.identity) == identity)
                identity = QStringLiteral("=") + q.id;
        }
        out << QStringList{QString::fromLatin1(f[1]), identity, QString::fromLatin1(f[3]),
                           QString::fromLatin1(f[4]), QString::fromLatin1(f[5])}
                   .join(QLatin1Char(' '));
        if (f[0] != "2026-12-24T12:00:00Z")
            out << QStringLiteral("bad time: ") + QString::fromLatin1(f[0]);
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        out << QStringLiteral("no LF at the end");
    return out;
}

struct Folder {
    vel::test::ProgramFolder folder;
    QString dir;
    StudyPoolLoad load;
    Folder() : dir(folder.path()) {
        vel::test::recordPlatform();
        fileio::FaultInjector::reset();
        folder.write(QStringLiteral("POOLS/NOVICE.TST"), samplePool());
        folder.write(
            QStringLiteral("Bitmaps/N-1.bmp"),
            vel::test::readFile(QStringLiteral(VELMORA_SOURCE_DIR "/resources/bitmaps/N-1.bmp")));
    }
    bool open() {
        const std::optional<int> entry = choosePool(dir, QChar());
        if (!entry)
            return false;
        load = loadStudyPool(dir, *entry);
        return load.ok();
    }
};

QString keyLetter(const StudyPool& d, int q) {
    return QString(QChar(u'A' + d.questions[q].key - 1));
}
QString wrongLetter(const StudyPool& d, int q) {
    return QString(QChar(u'A' + d.questions[q].key % 4));
}

} // namespace

class TestPracticeJournal : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { fileio::FaultInjector::reset(); }
    void choosesPool_data();
    void choosesPool();
    void readsPool();
    void namesThePoolByTodaysElement_data();
    void namesThePoolByTodaysElement();
    void refusesPoolAsTheProgram();
    void drillWritesJournal();
    void drillJournalFault();
    void examWritesJournalAtFinish();
    void examFinishFault();
    void examAfterANumberThatCannotBeFollowed();
    void examClosedWritesNothing();
    void journalThatCannotBeWritten();
    void reviewFileIsEvidenceOnly();
    void windowAndPracticeSideBySide();
    void everySizeWithFigures();
};

void TestPracticeJournal::choosesPool_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("entry"); // -1: none
    QTest::newRow("sample only") << QStringList{"NOVICE.TST"} << "" << 0;
    QTest::newRow("the sample only when no other")
        << QStringList{"NOVICE.TST", "EXTRA.TST"} << "" << 4;
    QTest::newRow("lowest in force")
        << QStringList{"NOVICE.TST", "GENERAL.TST", "TECH.TST"} << "" << 1;
    QTest::newRow("General before Extra") << QStringList{"EXTRA.TST", "general.tst"} << "" << 2;
    QTest::newRow("Advanced before the sample")
        << QStringList{"NOVICE.TST", "ADVANCED.TST"} << "" << 3;
    QTest::newRow("named") << QStringList{"NOVICE.TST", "TECH.TST"} << "N" << 0;
    QTest::newRow("named, lower case") << QStringList{"TECH.TST", "EXTRA.TST"} << "e" << 4;
    QTest::newRow("named but missing") << QStringList{"TECH.TST"} << "G" << -1;
    QTest::newRow("none") << QStringList{} << "" << -1;
}

void TestPracticeJournal::choosesPool() {
    QFETCH(QStringList, files);
    QFETCH(QString, named);
    QFETCH(int, entry);
    vel::test::ProgramFolder folder;
    folder.write(QStringLiteral("POOLS/.keep"), QByteArray());
    for (const QString& f : files)
        folder.write(QStringLiteral("POOLS/") + f, samplePool());
    const std::optional<int> chosen =
        choosePool(folder.path(), named.isEmpty() ? QChar() : named[0]);
    QCOMPARE(chosen.value_or(-1), entry);
}

void TestPracticeJournal::namesThePoolByTodaysElement_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("Technician") << "TECH.TST" << 1 << "Technician (Element 2)";
    QTest::newRow("General") << "GENERAL.TST" << 2 << "General (Element 3)";
    QTest::newRow("Extra") << "EXTRA.TST" << 4 << "Extra (Element 4)";
    QTest::newRow("Advanced, examined no more") << "ADVANCED.TST" << 3 << "Advanced";
}

void TestPracticeJournal::namesThePoolByTodaysElement() {
    // The practice program is a tool beside the window: it names the pool by
    // the element it is examined as today, not by the window's title.
    QFETCH(QString, file);
    QFETCH(int, entry);
    QFETCH(QString, title);
    vel::test::ProgramFolder folder;
    folder.writePool(file, vel::test::fourQuestionPool());
    const StudyPoolLoad load = loadStudyPool(folder.path(), entry);
    QVERIFY2(load.ok(), qPrintable(load.text));
    QCOMPARE(load.pool.name, title);
}

void TestPracticeJournal::readsPool() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    QCOMPARE(d.name, QStringLiteral("Novice"));
    QCOMPARE(d.letters, QStringLiteral("Nov"));
    QCOMPARE(d.questions.size(), 18);
    QCOMPARE(d.questions[0].id, QStringLiteral("N1A01"));
    QCOMPARE(d.questions[3].id, QStringLiteral("N1B01"));
    QCOMPARE(d.questions[0].text,
             QStringLiteral(
                 "What does the Q signal QTH stand for when one station sends it to another?"));
    QCOMPARE(d.questions[0].answers[1], QStringLiteral("My location is ..."));
    QCOMPARE(d.questions[0].key, 2);
    QCOMPARE(d.subelements[0].title, QStringLiteral(" Operating practice:  signals and safety"));
    QCOMPARE(d.groups[0].title, QStringLiteral(" Q signals:  short codes used on the air"));
    QCOMPARE(d.groups[0].questions.first, 0);
    QCOMPARE(d.groups[0].questions.end, 3);
    QCOMPARE(d.groups[1].questions.first, 3);
    QCOMPARE(d.questions[0].identity,
             questionIdentity(d.questions[0].text, d.questions[0].answers, d.questions[0].key));
    // Every group holds its questions, one after the other, to the last.
    int next = 0;
    for (const StudyGroup& g : d.groups) {
        QCOMPARE(g.questions.first, next);
        QVERIFY(g.questions.end > g.questions.first);
        next = g.questions.end;
    }
    QCOMPARE(next, 18);
}

void TestPracticeJournal::refusesPoolAsTheProgram() {
    vel::test::ProgramFolder folder;
    QByteArray broken = samplePool();
    broken.replace("SUBELEMENT 1 Operating practice:signals and safety\r\n2\r\n",
                   "SUBELEMENT 1 Operating practice:signals and safety\r\n3\r\n");
    folder.write(QStringLiteral("POOLS/TECH.TST"), broken);
    const StudyPoolLoad load = loadStudyPool(folder.path(), 1);
    QVERIFY(!load.ok());
    const QString path = folder.path() + QStringLiteral("POOLS/TECH.TST");
    const std::optional<PoolProblem> problem = checkPool(loadPoolFile(path));
    QVERIFY(problem);
    QCOMPARE(refusalText(load), poolProblemText(path, *problem));
    QVERIFY(load.pool.questions.isEmpty());
}

void TestPracticeJournal::drillWritesJournal() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    JournalStudy study(f.dir, d);
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    form.setDrillCount(2);
    form.startDrill();
    form.answer(d.questions[0].key % 4 + 1); // N1A01 wrong
    form.goOn();
    form.answer(d.questions[1].key); // N1A02 right
    form.goOn();
    form.answer(d.questions[0].key); // N1A01 again, right
    form.goOn();
    QCOMPARE(journalLines(f.dir, d),
             (QStringList{"N1A01 =N1A01 drill " + wrongLetter(d, 0) + " wrong",
                          "N1A02 =N1A02 drill " + keyLetter(d, 1) + " right",
                          "N1A01 =N1A01 drill " + keyLetter(d, 0) + " right"}));
    QCOMPARE(form.ScoreText->caption(), QStringLiteral("Right: 2   Wrong: 1"));
    QVERIFY(MessageBox::records().isEmpty());
    // A new study of the folder reads them back: N1A01 and N1A02 are no
    // longer new, and N1A01, last answered right, is not missed.
    JournalStudy again(f.dir, d);
    const QList<DrillInput> memory = again.memory(noon.date());
    QVERIFY(memory[0].due);
    QVERIFY(!memory[0].missed);
    QVERIFY(memory[1].due);
    QVERIFY(!memory[2].due);
    QVERIFY(again.problems().isEmpty());
    QCOMPARE(chooseDrill(memory, noon.date(), 2), (QList<int>{2, 3}));
    StudyPool unpractised = d; // the letters of no journal
    unpractised.letters = QStringLiteral("Xyz");
    QVERIFY(again.chanceOfPassing(noon.date()) >
            JournalStudy(f.dir, unpractised).chanceOfPassing(noon.date()));
}

void TestPracticeJournal::drillJournalFault() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    JournalStudy study(f.dir, d);
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    form.setDrillCount(3);
    form.startDrill();
    form.answer(d.questions[0].key);
    form.goOn();
    const QByteArray before = vel::test::readFile(f.dir + QStringLiteral("practice.Nov"));
    // The disk is full at the next write.
    fileio::FaultInjector::failNth(1, ENOSPC, fileio::Op::Write);
    form.answer(d.questions[1].key % 4 + 1);
    fileio::FaultInjector::reset();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Sorry--Disk full")),
             qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(f.dir + QStringLiteral("practice.Nov")),
             qPrintable(boxes[0].text));
    QVERIFY(
        boxes[0].text.endsWith(QStringLiteral("The answer is not graded; answer again to retry.")));
    // Nothing lost, nothing shown as graded.
    QCOMPARE(vel::test::readFile(f.dir + QStringLiteral("practice.Nov")), before);
    QVERIFY(!form.session().drill()->graded());
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(form.answerLabel(n)->fontColor(), colors::black);
    QVERIFY(!form.NextButton->isEnabled());
    // A short write (the disk full at its last block) leaves no torn line.
    fileio::FaultInjector::shortNth(1, fileio::Op::Write);
    form.answer(d.questions[1].key % 4 + 1);
    fileio::FaultInjector::reset();
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QCOMPARE(vel::test::readFile(f.dir + QStringLiteral("practice.Nov")), before);
    QVERIFY(!form.session().drill()->graded());
    // The next try is written and graded.
    form.answer(d.questions[1].key % 4 + 1);
    QVERIFY(form.session().drill()->graded());
    QCOMPARE(journalLines(f.dir, d),
             (QStringList{"N1A01 =N1A01 drill " + keyLetter(d, 0) + " right",
                          "N1A02 =N1A02 drill " + wrongLetter(d, 1) + " wrong"}));
}

void TestPracticeJournal::examWritesJournalAtFinish() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    // One exam is in the journal already: this one is exam-2.
    JournalEntry earlier;
    earlier.time = noon.addDays(-3).toSecsSinceEpoch();
    earlier.identity = d.questions[5].identity;
    earlier.setId("N1B03");
    earlier.exam = 1;
    earlier.answer = d.questions[5].key;
    earlier.right = true;
    QVERIFY(appendJournal(f.dir, QStringLiteral("Nov"), earlier).ok());
    JournalStudy study(f.dir, d);
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    form.setSeed(99);
    form.startExam();
    const Exam& exam = *form.session().exam();
    QCOMPARE(exam.count(), d.groups.size());
    form.answer(exam.item(0).key % 4 + 1); // wrong, then changed to right
    form.answer(exam.item(0).key);
    form.goOn();
    form.answer(exam.item(1).key % 4 + 1); // wrong
    form.goOn();
    form.answer(exam.item(2).key); // answered, then left blank
    form.clearAnswer();
    for (int k = 3; k < exam.count(); ++k) {
        form.goOn();
        form.answer(exam.item(k).key);
    }
    // Nothing of this exam yet.
    QCOMPARE(vel::test::readFile(f.dir + QStringLiteral("practice.Nov")).count('\n'), 1);
    MessageBox::setNextAnswer(mrYes);
    form.finishExam();
    QCOMPARE(form.session().mode(), PracticeSession::Mode::Result);

    QStringList expected{"N1B03 =N1B03 exam-1 " + keyLetter(d, 5) + " right"};
    for (int k = 0; k < exam.count(); ++k) {
        const int q = exam.item(k).question;
        const QString id = d.questions[q].id;
        // The blank one as a wrong answer, "-", so that it comes back.
        expected << id + " =" + id + " exam-2 " +
                        (k == 1   ? wrongLetter(d, q) + " wrong"
                         : k == 2 ? QStringLiteral("- wrong")
                                  : keyLetter(d, q) + " right");
    }
    const QStringList lines = journalLines(f.dir, d);
    // The earlier line, with the time of its own day, then this exam's.
    QCOMPARE(lines.mid(0, 2), (QStringList{expected[0], "bad time: 2026-12-21T12:00:00Z"}));
    QCOMPARE(lines.mid(2), expected.mid(1));
    const int n = static_cast<int>(exam.count());
    QCOMPARE(form.ScoreText->caption(), QStringLiteral("Score: %1 of %2").arg(n - 2).arg(n));
    QCOMPARE(form.PassMarkText->caption(),
             QStringLiteral("Pass mark: %1 of %2").arg(vel::passMark(n)).arg(n));
    QCOMPARE(form.MissedList->count(), 2);
    QVERIFY(form.MissedList->item(0)->text().startsWith(d.questions[exam.item(1).question].id));
    QVERIFY(form.MissedList->item(1)->text().endsWith(QStringLiteral(", blank")));
}

void TestPracticeJournal::examFinishFault() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    JournalStudy study(f.dir, d);
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    form.setSeed(5);
    form.startExam();
    const int n = form.session().exam()->count();
    for (int k = 0; k < n; ++k) {
        form.answer(form.session().exam()->item(k).key);
        form.goOn();
    }
    // The third line finds the disk full.
    fileio::FaultInjector::failNth(3, ENOSPC, fileio::Op::Write);
    form.finishExam();
    fileio::FaultInjector::reset();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Sorry--Disk full")),
             qPrintable(boxes[0].text));
    QVERIFY(boxes[0].text.contains(
        QStringLiteral("The exam is not graded: 2 of its %1 answers are in the journal.").arg(n)));
    QCOMPARE(form.session().mode(), PracticeSession::Mode::Exam);
    QVERIFY(!form.session().grade());
    QCOMPARE(journalLines(f.dir, d).size(), 2);
    // Finish again: the rest, once each, in the same exam.
    form.finishExam();
    QCOMPARE(form.session().mode(), PracticeSession::Mode::Result);
    const QStringList lines = journalLines(f.dir, d);
    QCOMPARE(lines.size(), n);
    for (int k = 0; k < n; ++k) {
        const QString id = d.questions[form.session().exam()->item(k).question].id;
        QCOMPARE(lines[k], id + " =" + id + " exam-1 " +
                               keyLetter(d, form.session().exam()->item(k).question) + " right");
    }
    QCOMPARE(form.VerdictLine->caption(), QStringLiteral("Passed"));
}

// A planted line of an exam number past the highest is refused on reading,
// named by its line, and the next exam is recorded at Finish all the same.
void TestPracticeJournal::examAfterANumberThatCannotBeFollowed() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    const QByteArray planted = "2026-12-20T10:00:00Z\tN1B03\t" +
                               identityText(d.questions[5].identity).toLatin1() +
                               "\texam-999999999\tA\tright\n";
    f.folder.write(QStringLiteral("practice.Nov"), planted);
    JournalStudy study(f.dir, d);
    QCOMPARE(study.problems().size(), 1);
    QVERIFY2(study.problems()[0].contains(QStringLiteral("practice.Nov, line 1:")),
             qPrintable(study.problems()[0]));
    QCOMPARE(study.nextExamNumber(), 1);
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    form.startExam();
    const Exam& exam = *form.session().exam();
    for (int k = 0; k < exam.count(); ++k) {
        if (k > 0)
            form.goOn();
        form.answer(exam.item(k).key);
    }
    MessageBox::clear();
    form.finishExam();
    QCOMPARE(form.session().mode(), PracticeSession::Mode::Result);
    QVERIFY(MessageBox::records().isEmpty()); // no failure to record it
    // The planted line (of another time), then this exam's.
    const QStringList lines = journalLines(f.dir, d);
    QCOMPARE(lines.size(), 2 + exam.count());
    for (const QString& line : lines.mid(2))
        QVERIFY2(line.contains(QStringLiteral(" exam-1 ")), qPrintable(line));
}

void TestPracticeJournal::examClosedWritesNothing() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    JournalStudy study(f.dir, d);
    PracticeForm form(d, study, f.dir);
    form.show();
    form.startExam();
    form.answer(1);
    MessageBox::setNextAnswer(mrYes);
    QVERIFY(form.close());
    QCOMPARE(MessageBox::takeRecords().constFirst().text,
             QStringLiteral("End this practice exam? It is not finished: nothing of it is written "
                            "to the journal."));
    QVERIFY(!QFileInfo::exists(f.dir + QStringLiteral("practice.Nov")));
}

void TestPracticeJournal::journalThatCannotBeWritten() {
    // A FIFO where the journal should be: refused when read, said on the
    // start page, and every answer refused with its reason, not graded.
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    const QString name = f.dir + QStringLiteral("practice.Nov");
    QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    JournalStudy study(f.dir, d);
    QVERIFY(!study.problems().isEmpty());
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    QVERIFY(form.ProblemText->isVisibleTo(&form));
    QVERIFY2(form.ProblemText->caption().contains(name), qPrintable(form.ProblemText->caption()));
    form.startDrill();
    form.answer(1);
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(name), qPrintable(boxes[0].text));
    QVERIFY(!form.session().drill()->graded());
    QFileInfo info(name);
    QVERIFY(!info.isFile());
}

void TestPracticeJournal::reviewFileIsEvidenceOnly() {
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    // The window's review: question 1 right at the first try, question 2
    // wrong (status 3), the rest unanswered; saved a week ago.
    QByteArray statuses(18, char(255));
    statuses[0] = 0;
    statuses[1] = 3;
    const QString review = f.dir + QStringLiteral("review.Nov");
    QVERIFY(vel::test::writeFile(review, statuses));
    QFile::setPermissions(review, QFile::ReadOwner);
    const QDateTime weekAgo = noon.addDays(-7);
    struct utimbuf times {
        weekAgo.toSecsSinceEpoch(), weekAgo.toSecsSinceEpoch()
    };
    QCOMPARE(::utime(QFile::encodeName(review).constData(), &times), 0);

    JournalStudy study(f.dir, d);
    QVERIFY(study.problems().isEmpty());
    QCOMPARE(study.reviewStatuses(), statuses);
    const QList<QuestionMemory> m = study.state(noon.date()).memories;
    QCOMPARE(m[0].reviews(), 1);
    QCOMPARE(m[0].lastReview(), weekAgo.date());
    QCOMPARE(m[1].reviews(), 1);
    QVERIFY(m[1].state().stability < m[0].state().stability);
    QCOMPARE(m[2].reviews(), 0);
    const QList<DrillInput> memory = study.memory(noon.date());
    QVERIFY(!memory[0].missed);
    QVERIFY(memory[1].missed);
    // Both are due: question 2, wrong a week ago, and question 1, whose
    // right first try may have been a guess (one right of two first
    // answers says little of what the learner knew). Due the same day,
    // they come in pool order, before the new ones.
    QVERIFY(memory[0].isDueOn(noon.date()) && memory[1].isDueOn(noon.date()));
    QCOMPARE(chooseDrill(memory, noon.date(), 3), (QList<int>{0, 1, 2}));

    // A drill writes the journal and leaves the review file as it was.
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    form.setDrillCount(2);
    form.startDrill();
    form.answer(d.questions[0].key);
    form.goOn();
    form.answer(d.questions[1].key);
    QCOMPARE(vel::test::readFile(review), statuses);
    QCOMPARE(QFileInfo(review).lastModified().toSecsSinceEpoch(), weekAgo.toSecsSinceEpoch());
    // Answered right in the journal, it is no longer missed: missed while
    // the latest answer is wrong, whichever evidence gave it.
    QVERIFY(!study.memory(noon.date())[1].missed);

    // A review file that does not fit the pool is not used, and says so.
    QFile::setPermissions(review, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(vel::test::writeFile(review, statuses + "x"));
    JournalStudy misfit(f.dir, d);
    QCOMPARE(misfit.problems().size(), 1);
    QVERIFY(misfit.reviewStatuses().isEmpty());
}

void TestPracticeJournal::windowAndPracticeSideBySide() {
    // The program's window and a drill open at once on one pool: each writes
    // only its own file, and each reads the other's as it is.
    Folder f;
    QVERIFY(f.open());
    const StudyPool& d = f.load.pool;
    vel::test::Program program(f.folder);
    program.activate();
    QCOMPARE(program->QuestionCount, 18);
    JournalStudy study(f.dir, d);
    PracticeForm form(d, study, f.dir);
    form.setClock([] { return noon; });
    form.setDrillCount(1);
    form.startDrill();

    // The window answers question 1 wrong and saves its review while the
    // drill is under way.
    program->AnswerQuestion(static_cast<int16_t>(d.questions[0].key % 4 + 1));
    MessageBox::clear();
    program->Save1Click();
    const QByteArray review = f.folder.read(QStringLiteral("review.Nov"));
    QCOMPARE(review.size(), 18);
    QCOMPARE(static_cast<int>(static_cast<unsigned char>(review[0])), d.questions[0].key % 4 + 1);
    // The drill answers and writes its journal, leaving the review alone.
    form.answer(d.questions[0].key);
    QCOMPARE(f.folder.read(QStringLiteral("review.Nov")), review);
    QCOMPARE(journalLines(f.dir, d).size(), 1);
    // The window saves again: the journal stays as the drill left it.
    const QByteArray journal = f.folder.read(QStringLiteral("practice.Nov"));
    program->Save1Click();
    QCOMPARE(f.folder.read(QStringLiteral("practice.Nov")), journal);
    // A new study takes the saved review as evidence; question 1, wrong at
    // the window's first try, was answered right in the drill since: its
    // latest answer is right, and it is not missed.
    JournalStudy after(f.dir, d);
    QCOMPARE(after.reviewStatuses(), review);
    QVERIFY(!after.memory(noon.date())[0].missed);
}

void TestPracticeJournal::everySizeWithFigures() {
    // The pool of the folder (the sample, or the folder VELMORA_PRACTICE_LOOK
    // names, to look at a real pool) on the first question with a figure and
    // on the one with the longest texts, and a practice exam and its result,
    // from the smallest size to maximised, grabbed to PNG: no label shorter
    // than its text, the picture beside the question once the window is wide
    // enough for it.
    Folder f;
    const QString lookDir = qEnvironmentVariable("VELMORA_PRACTICE_LOOK");
    const QString dir = lookDir.isEmpty() ? f.dir : lookDir + QLatin1Char('/');
    const std::optional<int> entry = choosePool(dir, QChar());
    QVERIFY(entry);
    const StudyPoolLoad load = loadStudyPool(dir, *entry);
    QVERIFY2(load.ok(), qPrintable(load.text));
    const StudyPool& d = load.pool;
    QTemporaryDir journalDir;
    const QString journals = journalDir.path() + QLatin1Char('/');

    auto length = [&](int q) {
        qsizetype n = d.questions[q].text.size();
        for (const QString& a : d.questions[q].answers)
            n += a.size();
        return n;
    };
    int longest = 0;
    int figured = -1;
    for (int q = 0; q < d.questions.size(); ++q) {
        if (length(q) > length(longest))
            longest = q;
        if (figured < 0 && findFigurePhrase(d.questions[q].text, d.letter).name > 0)
            figured = q;
    }
    QVERIFY(figured >= 0);
    // Both missed long ago: the drill shows them first.
    int age = 400;
    for (int q : {figured, longest}) {
        JournalEntry e;
        e.time = noon.addDays(-age--).toSecsSinceEpoch();
        e.identity = d.questions[q].identity;
        QVERIFY(e.setId(d.questions[q].id.toLatin1()));
        e.answer = d.questions[q].key % 4 + 1;
        QVERIFY(appendJournal(journals, d.letters, e).ok());
    }
    JournalStudy study(journals, d);
    PracticeForm form(d, study, dir);
    TPicForm pic;
    form.setPicForm(&pic);
    form.setClock([] { return noon; });
    form.setDrillCount(2);
    form.setSeed(1);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QString out = QDir::tempPath() + QStringLiteral("/velmora-practice-pool");
    QDir().mkpath(out);
    const QSize maximised = form.screen()->availableGeometry().size();
    auto look = [&](const QString& page) {
        for (const QSize& size : {QSize(PracticeForm::minimumWidth, PracticeForm::minimumHeight),
                                  QSize(800, 600), QSize(1280, 800), maximised}) {
            if (size == maximised) {
                form.showMaximized();
                QTRY_VERIFY(form.isMaximized());
            } else {
                form.showNormal();
                form.resize(size);
                QTRY_COMPARE(form.size(), size);
            }
            QCoreApplication::processEvents();
            QVERIFY(form.grab().save(QStringLiteral("%1/%2-%3x%4.png")
                                         .arg(out, page)
                                         .arg(form.width())
                                         .arg(form.height())));
            for (Label* label : form.findChildren<Label*>()) {
                if (!label->isVisibleTo(&form) || label->text().isEmpty())
                    continue;
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(page + QLatin1Char(' ') + label->objectName()));
            }
            const QImage& picture = form.SideFigure->picture();
            if (form.Pages->currentWidget() == form.QuestionPage && !picture.isNull()) {
                // On the page at every size: below the answers at the
                // smallest, beside the question at the larger ones (800 x
                // 600 and up), and never wider than the page's view.
                QVERIFY(form.SideFigure->isVisible());
                QVERIFY2(form.figureBeside() == (form.width() > PracticeForm::minimumWidth),
                         qPrintable(QStringLiteral("%1 at %2x%3, scroll %4")
                                        .arg(page)
                                        .arg(form.width())
                                        .arg(form.height())
                                        .arg(form.QuestionScroll->width())));
                QVERIFY(form.SideFigure->width() <= form.QuestionScroll->viewport()->width());
            }
        }
    };

    look(QStringLiteral("start"));
    form.startDrill();
    QCOMPARE(form.session().drill()->shown().question, figured);
    QVERIFY(form.FigButton->isVisibleTo(&form));
    look(QStringLiteral("drill-figure"));
    form.answer(d.questions[figured].key % 4 + 1);
    look(QStringLiteral("drill-figure-answered"));
    form.goOn();
    look(QStringLiteral("drill-longest"));
    form.answer(d.questions[longest].key);
    form.goOn();
    form.answer(d.questions[figured].key);
    form.goOn();
    look(QStringLiteral("drill-end"));
    form.startExam();
    look(QStringLiteral("exam-first"));
    form.answer(2);
    look(QStringLiteral("exam-answered"));
    for (int k = 0; k < form.session().exam()->count(); ++k) {
        form.answer(form.session().exam()->item(k).key % 4 + 1);
        form.goOn();
    }
    form.finishExam();
    look(QStringLiteral("exam-result"));
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

QTEST_MAIN(TestPracticeJournal)
#include "tst_practice_journal.moc"
