// SPDX-License-Identifier: GPL-3.0-or-later
// The practice window by its controls' names: a drill answered right and
// wrong, a practice exam answered, changed, left blank and finished, the
// faults of the journal, the keyboard, and every size grabbed to PNG.

#include "app/PicForm.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "practice/PracticeForm.h"
#include "SessionFixtures.h"
#include "study/MarkColours.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace vel;
using namespace vel::practice;
using vel::practice::test::FakeStudy;

namespace {

// The form's clock is fixed to this instant, so due counts, trends and date texts come out the
// same on whatever day the tests run. The dates in the tests below are to be read against 24
// December 2026.
const QDateTime noon(QDate(2026, 12, 24), QTime(12, 0), Qt::UTC);

struct Window {
    QTemporaryDir dir;
    StudyPool pool = vel::practice::test::smallPool();
    FakeStudy study;
    TPicForm pic;
    std::unique_ptr<PracticeForm> form;

    Window() {
        vel::test::recordPlatform();
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/bitmaps/N-1.bmp"),
                    dir.path() + QStringLiteral("/Bitmaps/N-1.bmp"));
        QDir(dir.path()).mkdir(QStringLiteral("Bitmaps"));
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/bitmaps/N-1.bmp"),
                    dir.path() + QStringLiteral("/Bitmaps/N-1.bmp"));
        study.pool = &pool;
        form = std::make_unique<PracticeForm>(pool, study, dir.path() + QLatin1Char('/'));
        form->setClock([] { return noon; });
        form->setPicForm(&pic);
    }
    PracticeForm* operator->() { return form.get(); }
    // Shown and active, as the keys need it.
    bool showActive() {
        form->show();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }
    template <typename W> W* find(const char* name) {
        return form->findChild<W*>(QLatin1String(name));
    }
};

// The answers' colours: the window's colours of right and wrong for its
// palette, or its text colour.
QStringList colours(PracticeForm& f) {
    QStringList out;
    for (int n = 1; n <= 4; ++n) {
        const QColor c = f.answerLabel(n)->fontColor();
        out << (c == f.rightColour()                     ? QStringLiteral("right")
                : c == f.wrongColour()                   ? QStringLiteral("wrong")
                : c == f.palette().color(QPalette::Text) ? QStringLiteral("text")
                                                         : c.name());
    }
    return out;
}

// A drill of one question: N1B02, which names Figure N-1, the only one due.
void drillTheFigureQuestion(Window& w) {
    w.study.memories = {{QDate(2026, 12, 30), false},
                        {QDate(2026, 12, 30), false},
                        {QDate(2026, 12, 30), false},
                        {QDate(2026, 12, 30), false},
                        {QDate(2026, 12, 1), false}};
    w->setDrillCount(1);
}

// The letter of the wrong answer the exam test picks. Keys run from 1 to 4 and the answer given is
// key % 4 + 1, so the letter is 'A' + key % 4: key 2 gives answer 3, "C", and key 4 wraps round to
// answer 1, "A".
QString wrongOf(int key) {
    return QString(QChar(u'A' + key % 4));
}

} // namespace

class TestPracticeWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { vel::test::recordPlatform(); }
    void startPage();
    void drillRightAndWrong();
    void drillJournalFault();
    void examAnsweredChangedBlankAndFinished();
    void examFinishJournalFault();
    void examClosedBeforeFinish();
    void keyboardDoesEverything();
    void figureWindowAndSidePicture();
    void controlsNamedAndDescribed();
    void everySizeGrabbed();
    void followsTheDesktopsPalette_data();
    void followsTheDesktopsPalette();
    void enterPressesTheButtonWithTheFocus();
    void searchesAndOpensByKeyboard();
    void zoomsTextAndFigure();
};

void TestPracticeWindow::startPage() {
    Window w;
    w.study.chance = 0.123;
    w.study.earlier = Study::Earlier{QDate(2026, 12, 20), 0.101};
    w.study.memories = {
        {QDate(2026, 12, 20), false}, {QDate(2026, 12, 24), true}, {QDate(2026, 12, 25), true}};
    w->showStart();
    QCOMPARE(w->Pages->currentWidget(), w->StartPage);
    QCOMPARE(w->PoolTitleText->caption(), QStringLiteral("Novice"));
    QCOMPARE(w->ChanceText->caption(), QStringLiteral("Chance of passing today: 12.3%"));
    QCOMPARE(w->TrendText->caption(), QStringLiteral("Up 2.2 points since 2026-12-20 (10.1%)"));
    QCOMPARE(w->DueText->caption(), QStringLiteral("Questions due today: 2 of 8"));
    w->setDrillCount(5);
    QCOMPARE(
        w->ChoicesText->caption(),
        QStringLiteral("Drill: 5 questions, those due first, then those you missed, then new "
                       "ones; each graded at once, a missed one coming back.\n"
                       "Practice exam: one question from each group, 3 in all, graded at "
                       "Finish; 3 right to pass.\n"
                       "Keys: A to D or 1 to 4 answer, Enter goes on or presses the button "
                       "with the focus, E shows or hides the explanation, Esc ends, Ctrl + and "
                       "Ctrl - zoom, Ctrl 0 sets the zoom "
                       "back."));
    w.study.earlier = Study::Earlier{QDate(2026, 12, 20), 0.2};
    w->showStart();
    QCOMPARE(w->TrendText->caption(), QStringLiteral("Down 7.7 points since 2026-12-20 (20.0%)"));
    w.study.earlier = Study::Earlier{QDate(2026, 12, 23), 0.123};
    w->showStart();
    QCOMPARE(w->TrendText->caption(), QStringLiteral("Unchanged since 2026-12-23 (12.3%)"));
    w.study.earlier.reset();
    w->showStart();
    QCOMPARE(w->TrendText->caption(), QStringLiteral("No practice recorded before today"));
    QVERIFY(w->ProblemText->isHidden());

    // The journal's problems: the first three, and how many more.
    for (int k = 1; k <= 5; ++k)
        w.study.problemTexts << QStringLiteral("practice.Nov line %1: not used").arg(k);
    w->showStart();
    QVERIFY(!w->ProblemText->isHidden());
    QCOMPARE(w->ProblemText->caption(),
             QStringLiteral("practice.Nov line 1: not used\npractice.Nov line 2: not used\n"
                            "practice.Nov line 3: not used\n... and 2 more"));
    w.study.problemTexts.clear();

    // Every question known and none due: studying ahead, the most forgotten
    // first.
    w.study.memories.clear();
    for (int q = 0; q < w.pool.questions.size(); ++q)
        w.study.memories.append({QDate(2027, 1, 30 - q), false, 0.9 + 0.01 * q});
    w->startDrill();
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Drill);
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N1A01 \u00B7 1 of 5"));
    QVERIFY(MessageBox::records().isEmpty());
}

void TestPracticeWindow::drillRightAndWrong() {
    Window w;
    // Question 3 is due, 5 missed and not due, the rest new: 3, 5, 0, ...
    w.study.memories = {
        {}, {QDate(2026, 12, 30), false}, {QDate(2026, 12, 30), false}, {QDate(2026, 12, 1), false},
        {}, {QDate(2026, 12, 28), true}};
    w->setDrillCount(3);
    w->show();
    w->startDrill();
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Drill);
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N1B01 \u00B7 1 of 3"));
    QCOMPARE(w->SubEleText->caption(), w.pool.subelements[0].title);
    QCOMPARE(w->GroupText->caption(), w.pool.groups[1].title);
    QCOMPARE(w->QText->caption(), w.pool.questions[3].text);
    QCOMPARE(w->BText->caption(), w.pool.questions[3].answers[1]);
    QVERIFY(!w->NextButton->isEnabled());

    // The colours change only once the line is written.
    QStringList coloursAtRecord;
    w.study.onRecord = [&] { coloursAtRecord = colours(*w.form); };

    // N1B01 (key D) answered A: wrong. A gray, D red; it comes back.
    w->answer(1);
    QCOMPARE(coloursAtRecord, (QStringList{"text", "text", "text", "text"}));
    QCOMPARE(colours(*w.form), (QStringList{"wrong", "text", "text", "right"}));
    QCOMPARE(w.study.lines, QStringList{"N1B01 drill A wrong"});
    QCOMPARE(Sound::played(), QList<unsigned>{0x30});
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N1B01 \u00B7 1 of 4"));
    // A second answer to the same presentation is no answer.
    w->answer(4);
    QCOMPARE(w.study.lines.size(), 1);
    QVERIFY(w->NextButton->isEnabled());
    w->goOn();

    // N2A01 (key B), right.
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N2A01 \u00B7 2 of 4"));
    QCOMPARE(colours(*w.form), (QStringList{"text", "text", "text", "text"}));
    w->answer(2);
    QCOMPARE(colours(*w.form), (QStringList{"text", "right", "text", "text"}));
    w->goOn();
    // N1A01 (key A), right.
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N1A01 \u00B7 3 of 4"));
    w->answer(1);
    w->goOn();
    // N1B01 again, now right.
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N1B01 \u00B7 4 of 4 (again)"));
    w->answer(4);
    QCOMPARE(w.study.lines, (QStringList{"N1B01 drill A wrong", "N2A01 drill B right",
                                         "N1A01 drill A right", "N1B01 drill D right"}));
    w->goOn();

    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    QCOMPARE(w->Pages->currentWidget(), w->ResultPage);
    QCOMPARE(w->ScoreText->caption(), QStringLiteral("Right: 3   Wrong: 1"));
    QCOMPARE(w->MissedList->count(), 1);
    QCOMPARE(w->MissedList->item(0)->text(), QStringLiteral("N1B01: right answer D"));
    QCOMPARE(w->ChanceAfterText->caption(), QStringLiteral("Chance of passing today: 25.0%"));
    QVERIFY(MessageBox::records().isEmpty());
}

void TestPracticeWindow::drillJournalFault() {
    Window w;
    w->setDrillCount(2);
    w->show();
    w->startDrill();
    w->answer(1); // N1A01, right
    w->goOn();
    w.study.failAt = 2;
    w->answer(3); // N1A02 (key B): the journal cannot take it
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(
        boxes[0].text,
        QStringLiteral(
            "Sorry--Disk full\rpractice.Nov\rThe answer is not graded; answer again to retry."));
    QCOMPARE(boxes[0].kind, MsgKind::Information);
    // Not shown as graded: no colour, no sound, no way on; the line before stays.
    QCOMPARE(colours(*w.form), (QStringList{"text", "text", "text", "text"}));
    QVERIFY(!w->NextButton->isEnabled());
    QVERIFY(!w->session().drill()->graded());
    QCOMPARE(w.study.lines, QStringList{"N1A01 drill A right"});
    QCOMPARE(Sound::played(), QList<unsigned>{0});
    // The next try is written and graded.
    w->answer(3);
    QCOMPARE(w.study.lines, (QStringList{"N1A01 drill A right", "N1A02 drill C wrong"}));
    QCOMPARE(colours(*w.form), (QStringList{"text", "right", "wrong", "text"}));
}

void TestPracticeWindow::examAnsweredChangedBlankAndFinished() {
    Window w;
    w.study.examNumber = 4;
    w->setSeed(7);
    w->show();
    w->startExam();
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Exam);
    const Exam& exam = *w->session().exam();
    QCOMPARE(exam.count(), 3);
    const QList<int> drawn = drawExam(w.pool.groupSpans(), 7);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(exam.item(k).question, drawn[k]);
    const auto id = [&](int k) { return w.pool.questions[exam.item(k).question].id; };
    const auto key = [&](int k) { return exam.item(k).key; };
    QCOMPARE(w->PlaceText->caption(), id(0) + QStringLiteral(" \u00B7 1 of 3"));
    QVERIFY(!w->PrevButton->isEnabled());
    QCOMPARE(w->StatusText->caption(), QStringLiteral("No answer yet"));

    // Question 1 answered wrong, then changed to right; no colour, no sound.
    w->answer(key(0) % 4 + 1);
    w->answer(key(0));
    QCOMPARE(colours(*w.form), (QStringList{"text", "text", "text", "text"}));
    QVERIFY(w->answerButton(key(0))->isChecked());
    QVERIFY(!w->answerButton(key(0) % 4 + 1)->isChecked());
    QCOMPARE(w->StatusText->caption(), QStringLiteral("Your answer: ") + QChar(u'A' + key(0) - 1));
    w->goOn();
    // Question 2 answered, then left blank.
    w->answer(key(1));
    w->clearAnswer();
    QVERIFY(!w->answerButton(key(1))->isChecked());
    w->goOn();
    // Question 3 answered wrong; back to 2 and on again keeps it.
    w->answer(key(2) % 4 + 1);
    w->goBack();
    QCOMPARE(w->PlaceText->caption(), id(1) + QStringLiteral(" \u00B7 2 of 3"));
    w->goOn();
    QVERIFY(w->answerButton(key(2) % 4 + 1)->isChecked());
    QVERIFY(!w->NextButton->isEnabled());
    QVERIFY(Sound::played().isEmpty());
    QVERIFY(w.study.lines.isEmpty());

    // Finish asks about the blank; No keeps the exam.
    MessageBox::setNextAnswer(mrNo);
    w->finishExam();
    QCOMPARE(MessageBox::takeRecords().constFirst().text,
             QStringLiteral("1 question is blank; it counts as wrong.\rFinish the exam?"));
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Exam);
    QVERIFY(w.study.lines.isEmpty());
    MessageBox::setNextAnswer(mrYes);
    w->finishExam();
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);

    // One line per question, the blank one as a wrong answer.
    QCOMPARE(w.study.lines, (QStringList{id(0) + QStringLiteral(" exam-4 ") +
                                             QChar(u'A' + key(0) - 1) + QStringLiteral(" right"),
                                         id(1) + QStringLiteral(" exam-4 - wrong"),
                                         id(2) + QStringLiteral(" exam-4 ") + wrongOf(key(2)) +
                                             QStringLiteral(" wrong")}));
    QCOMPARE(w->ResultTitle->caption(), QStringLiteral("Practice exam 4"));
    QCOMPARE(w->ScoreText->caption(), QStringLiteral("Score: 1 of 3"));
    QCOMPARE(w->PassMarkText->caption(), QStringLiteral("Pass mark: 3 of 3"));
    QCOMPARE(w->VerdictLine->caption(), QStringLiteral("Not passed"));
    QCOMPARE(w->SubelementText->caption(),
             QStringLiteral("Operating practice: signals and safety: 1 of 2\n"
                            "Radio waves: antennas and feed lines: 0 of 1"));
    QCOMPARE(w->MissedList->count(), 2);
    QCOMPARE(w->MissedList->item(0)->text(),
             id(1) + QStringLiteral(": right answer %1, blank").arg(QChar(u'A' + key(1) - 1)));
    QCOMPARE(w->MissedList->item(1)->text(), id(2) + QStringLiteral(": right answer %1, yours %2")
                                                         .arg(QChar(u'A' + key(2) - 1))
                                                         .arg(wrongOf(key(2))));

    // Each missed question opens, with its right answer in red.
    w->openMissed(1);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Reviewing);
    QCOMPARE(w->QText->caption(), w.pool.questions[exam.item(2).question].text);
    QCOMPARE(w->answerLabel(key(2))->fontColor(), w->rightColour());
    QCOMPARE(w->answerLabel(key(2) % 4 + 1)->fontColor(), w->wrongColour());
    QCOMPARE(w->StatusText->caption(), QStringLiteral("Your answer: ") + wrongOf(key(2)));
    w->returnToResult();
    QCOMPARE(w->Pages->currentWidget(), w->ResultPage);
    w->openMissed(0);
    QCOMPARE(w->StatusText->caption(), QStringLiteral("Left blank"));
    QCOMPARE(w->answerLabel(key(1))->fontColor(), w->rightColour());
}

void TestPracticeWindow::examFinishJournalFault() {
    Window w;
    w.study.examNumber = 2;
    w->setSeed(11);
    w->show();
    w->startExam();
    for (int k = 0; k < 3; ++k) {
        w->answer(1);
        w->goOn();
    }
    w.study.failAt = 2;
    w->finishExam();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Sorry--Disk full\rpractice.Nov\rThe exam is "
                                                     "not graded: 1 of its 3 answers are in the "
                                                     "journal.")),
             qPrintable(boxes[0].text));
    // Not graded, nothing shown; the first line stays.
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Exam);
    QVERIFY(!w->session().grade());
    QCOMPARE(w.study.lines.size(), 1);
    // Finish again writes the rest under the same number, once each.
    w.study.examNumber = 3; // what the journal would say now
    w->finishExam();
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    QCOMPARE(w.study.lines.size(), 3);
    for (const QString& line : w.study.lines)
        QVERIFY2(line.contains(QStringLiteral(" exam-2 A ")), qPrintable(line));
    const Exam& exam = *w->session().exam();
    QCOMPARE(w.study.lines[1].section(QLatin1Char(' '), 0, 0),
             w.pool.questions[exam.item(1).question].id);
    QCOMPARE(w.study.lines[2].section(QLatin1Char(' '), 0, 0),
             w.pool.questions[exam.item(2).question].id);
}

void TestPracticeWindow::examClosedBeforeFinish() {
    Window w;
    QVERIFY(w.showActive());
    w->startExam();
    w->answer(2);
    // Esc asks and says nothing is written; No goes on with the exam.
    MessageBox::setNextAnswer(mrNo);
    QTest::keyClick(w.form.get(), Qt::Key_Escape);
    QCOMPARE(MessageBox::records().size(), 1);
    QCOMPARE(MessageBox::takeRecords().constFirst().text,
             QStringLiteral("End this practice exam? It is not finished: nothing of it is written "
                            "to the journal."));
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Exam);
    // Closing the window asks the same; Yes closes without a line written.
    MessageBox::setNextAnswer(mrYes);
    QVERIFY(w->close());
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QVERIFY(w.study.lines.isEmpty());
    QCOMPARE(w.study.calls, 0);
}

void TestPracticeWindow::keyboardDoesEverything() {
    Window w;
    w->setDrillCount(2);
    w->setSeed(3);
    QVERIFY(w.showActive());
    QWidget* f = w.form.get();
    w->startDrill();
    QTest::keyClick(f, Qt::Key_2); // N1A01 (key A): B, wrong
    QCOMPARE(w.study.lines, QStringList{"N1A01 drill B wrong"});
    QTest::keyClick(f, Qt::Key_Return);
    QTest::keyClick(f, Qt::Key_B); // N1A02 (key B): right
    QTest::keyClick(f, Qt::Key_Right);
    QTest::keyClick(f, Qt::Key_A); // N1A01 again: right
    QTest::keyClick(f, Qt::Key_Enter);
    QCOMPARE(w.study.lines,
             (QStringList{"N1A01 drill B wrong", "N1A02 drill B right", "N1A01 drill A right"}));
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    QTest::keyClick(f, Qt::Key_Escape);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Start);

    w->startExam();
    QTest::keyClick(f, Qt::Key_C);
    QTest::keyClick(f, Qt::Key_Right);
    QTest::keyClick(f, Qt::Key_4);
    QTest::keyClick(f, Qt::Key_Left);
    QCOMPARE(w->session().examShown(), 0);
    QCOMPARE(w->session().exam()->answer(0), 3);
    QTest::keyClick(f, Qt::Key_Right);
    QTest::keyClick(f, Qt::Key_Delete);
    QCOMPARE(w->session().exam()->answer(1), 0);
    QTest::keyClick(f, Qt::Key_Right);
    QTest::keyClick(f, Qt::Key_1);
    // Enter on the last question finishes, asking first about the blank.
    MessageBox::setNextAnswer(mrYes);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    QCOMPARE(w.study.lines.size(), 6);
    // Enter on a missed question of the list opens it; Esc goes back.
    w->MissedList->setFocus();
    w->MissedList->setCurrentRow(0);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Reviewing);
    QCOMPARE(
        w->QText->caption(),
        w.pool.questions[w->session().exam()->item(w->session().grade()->missed[0]).question].text);
    QTest::keyClick(f, Qt::Key_Escape);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);

    // A drill straight from the exam's result: its own missed list opens
    // its own questions.
    w->startDrill();
    QVERIFY(!w->session().exam());
    QTest::keyClick(f, Qt::Key_D); // N1A01 (key A): wrong
    QTest::keyClick(f, Qt::Key_Return);
    QTest::keyClick(f, Qt::Key_Escape); // end, Yes
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    QCOMPARE(w->MissedList->count(), 1);
    w->openMissed(0);
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N1A01"));
    QCOMPARE(w->QText->caption(), w.pool.questions[0].text);
    QCOMPARE(w->StatusText->caption(), QString());
}

void TestPracticeWindow::figureWindowAndSidePicture() {
    Window w;
    drillTheFigureQuestion(w);
    QVERIFY(w.showActive());
    w->startDrill();
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N1B02 \u00B7 1 of 1"));
    QVERIFY(MessageBox::records().isEmpty());
    QVERIFY(w->FigButton->isVisible());
    // At the smallest size the picture stands below the answers, as wide as
    // the page lets it be; the Figure button shows the figure window too.
    QVERIFY(w->SideFigure->isVisible());
    QVERIFY(!w->figureBeside());
    QTest::keyClick(w.form.get(), Qt::Key_F);
    QVERIFY(w.pic.isVisible());
    QVERIFY(!w->isVisible());
    QVERIFY(!w.pic.picture().isNull());
    w.pic.TextButtonClick();
    QVERIFY(w->isVisible());
    QVERIFY(!w.pic.isVisible());
    // Wide enough, the picture stands beside the question, drawn from the
    // same bitmap where the folder has no picture of its source.
    w->resize(800, 600);
    QTRY_VERIFY(w->figureBeside());
    QVERIFY(w->SideFigure->isVisible());
    QCOMPARE(w->SideFigure->picture(), w.pic.picture());
}

void TestPracticeWindow::controlsNamedAndDescribed() {
    Window w;
    const QList<QWidget*> widgets = w->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // Qt's own parts of a scroll area and a list are not ours to name.
        bool qtsOwn = widget->objectName().startsWith(QLatin1String("qt_")) ||
                      qobject_cast<QScrollBar*>(widget);
        for (QScrollArea* scroll : {w->QuestionScroll, w->ResultScroll, w->StartScroll})
            qtsOwn = qtsOwn || widget->parent() == scroll || widget == scroll->viewport();
        for (QWidget* up = widget->parentWidget(); up && !qtsOwn; up = up->parentWidget())
            qtsOwn = qobject_cast<QComboBox*>(up) || qobject_cast<QListWidget*>(up) ||
                     qobject_cast<QLineEdit*>(up);
        if (qtsOwn)
            continue;
        QVERIFY2(!widget->objectName().isEmpty(),
                 qPrintable(
                     QStringLiteral("a %1 without a name").arg(widget->metaObject()->className())));
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
            QVERIFY2(!b->toolTip().isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(!b->accessibleDescription().isEmpty(), qPrintable(b->objectName()));
        }
        // Every control that takes a choice names it and says what it does.
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QListWidget*>(widget) ||
            qobject_cast<QLineEdit*>(widget)) {
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(!widget->accessibleDescription().isEmpty(), qPrintable(widget->objectName()));
        }
    }
    // No answer stands out by its weight or face.
    const QFont first = w->findChild<QWidget*>(QStringLiteral("AText"))->font();
    for (const char* name : {"BText", "CText", "DText"}) {
        auto* label = w->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(label, name);
        QCOMPARE(label->font(), first);
    }
}

void TestPracticeWindow::everySizeGrabbed() {
    // Every page, from the smallest size to maximised: nothing cut off. A
    // label holds its whole text when it is at least as high as its text
    // needs at its width; everything lies inside the window, the question
    // page's body inside its scroll area, which never scrolls sideways.
    const QString out = QDir::tempPath() + QStringLiteral("/velmora-practice");
    QDir().mkpath(out);
    Window w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    const QSize maximised = w->screen()->availableGeometry().size();
    const QList<QSize> sizes{{PracticeForm::minimumWidth, PracticeForm::minimumHeight},
                             {800, 600},
                             {1024, 768},
                             maximised};
    auto check = [&](const QString& page) {
        for (const QSize& size : sizes) {
            if (size == maximised) {
                w->showMaximized();
                QTRY_VERIFY(w->isMaximized());
                QTRY_VERIFY(w->width() > 1024 || w->width() >= maximised.width() - 8);
            } else {
                w->showNormal();
                w->resize(size);
                QTRY_COMPARE(w->size(), size);
            }
            QCoreApplication::processEvents();
            const QString name =
                QStringLiteral("%1/%2-%3x%4.png").arg(out, page).arg(w->width()).arg(w->height());
            QVERIFY(w->grab().save(name));
            for (Label* label : w->findChildren<Label*>()) {
                if (!label->isVisibleTo(w.form.get()) || label->text().isEmpty())
                    continue;
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(QStringLiteral("%1 %2 cut off in %3: %4 of %5 high")
                                        .arg(page, label->objectName(), name)
                                        .arg(label->height())
                                        .arg(label->heightForWidth(label->width()))));
                const QRect inWindow(label->mapTo(w.form.get(), QPoint(0, 0)), label->size());
                if (!w->QuestionScroll->isAncestorOf(label) &&
                    !w->ResultScroll->isAncestorOf(label) && !w->StartScroll->isAncestorOf(label))
                    QVERIFY2(w->rect().contains(inWindow),
                             qPrintable(page + QLatin1Char(' ') + label->objectName()));
            }
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                if (!b->isVisibleTo(w.form.get()) || w->QuestionScroll->isAncestorOf(b) ||
                    w->StartScroll->isAncestorOf(b))
                    continue;
                const QRect inWindow(b->mapTo(w.form.get(), QPoint(0, 0)), b->size());
                QVERIFY2(w->rect().contains(inWindow),
                         qPrintable(page + QLatin1Char(' ') + b->objectName()));
                QVERIFY2(b->width() >= b->sizeHint().width(),
                         qPrintable(page + QLatin1Char(' ') + b->objectName()));
            }
            for (QScrollArea* scroll : {w->QuestionScroll, w->ResultScroll, w->StartScroll}) {
                if (scroll->isVisibleTo(w.form.get()))
                    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
            }
        }
    };
    w->showStart();
    check(QStringLiteral("start"));
    // A drill on the long question.
    w.study.memories = {{QDate(2026, 12, 30), false}, {QDate(2026, 12, 30), false},
                        {QDate(2026, 12, 30), false}, {QDate(2026, 12, 30), false},
                        {QDate(2026, 12, 30), false}, {QDate(2026, 12, 30), false},
                        {QDate(2026, 12, 1), false}};
    w->setDrillCount(1);
    w->startDrill();
    check(QStringLiteral("drill"));
    w->answer(1);
    check(QStringLiteral("drill-answered"));
    w->goOn();
    w->answer(2);
    w->goOn();
    check(QStringLiteral("drill-end"));
    w->setSeed(5);
    w->startExam();
    w->goOn();
    w->goOn();
    check(QStringLiteral("exam"));
    MessageBox::setNextAnswer(mrYes);
    w->finishExam();
    check(QStringLiteral("exam-result"));
}

namespace {

vel::Rgb rgb(const QColor& c) {
    return {c.red(), c.green(), c.blue()};
}

QPalette darkPalette() {
    // The colours of a dark desktop (Breeze Dark's).
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    p.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x23, 0x26, 0x29));
    p.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    p.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    p.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
    return p;
}

} // namespace

void TestPracticeWindow::followsTheDesktopsPalette_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestPracticeWindow::followsTheDesktopsPalette() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    {
        Window w;
        w->setDrillCount(2);
        w->show();
        w->startDrill();
        w->answer(2); // N1A01 (key A): B, wrong
        const QPalette& p = w->palette();
        const QColor base = p.color(QPalette::Base);
        QCOMPARE(w->QText->palette().color(QPalette::Window), base);
        QCOMPARE(w->QText->fontColor(), p.color(QPalette::Text));
        // Right and wrong in the set for the background, each readable on
        // it as text: WCAG's 4.5 to 1.
        const vel::MarkColours& marks = vel::marksOn(rgb(base));
        QCOMPARE(&marks, dark ? &vel::marksOnDark : &vel::marksOnLight);
        for (Label* label : {w->AText, w->BText, w->VerdictText}) {
            const double contrast = vel::contrastRatio(
                rgb(label->fontColor()), rgb(label->palette().color(QPalette::Window)));
            QVERIFY2(contrast >= 4.5, qPrintable(label->objectName() + QLatin1Char(' ') +
                                                 QString::number(contrast)));
        }
        QCOMPARE(rgb(w->AText->fontColor()), marks.right);
        QCOMPARE(rgb(w->BText->fontColor()), marks.wrong);
        // And said in words, not by colour alone.
        QCOMPARE(w->VerdictText->caption(),
                 QStringLiteral("Wrong: the answer is A, not B. It comes back later in this "
                                "drill."));
        QCOMPARE(w->ABitBtn->accessibleName(),
                 QStringLiteral("Answer A: Answer A of N1A01 (right answer)"));
        QCOMPARE(w->BBitBtn->accessibleName(),
                 QStringLiteral("Answer B: Answer B of N1A01 (your answer, wrong)"));
        // The bands and the text of the status row in the palette's window colours.
        QCOMPARE(w->StatusText->palette().color(QPalette::Window), p.color(QPalette::Window));
        const QString out = QDir::tempPath() + QStringLiteral("/velmora-practice");
        QDir().mkpath(out);
        QCoreApplication::processEvents();
        QVERIFY(
            w->grab().save(QStringLiteral("%1/palette-%2.png").arg(out, dark ? "dark" : "light")));
    }
    QApplication::setPalette(before);
}

void TestPracticeWindow::enterPressesTheButtonWithTheFocus() {
    Window w;
    w->setDrillCount(1);
    w->setSeed(3);
    QVERIFY(w.showActive());
    QWidget* f = w.form.get();
    // On the start page: the button with the focus, not the drill.
    w->ExamButton->setFocus();
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Exam);
    // On a question, the focus on the question itself: Enter goes on; on
    // an answer button it chooses that answer, and the focus goes to Next.
    QCOMPARE(QApplication::focusWidget(), w->QText);
    w->CBitBtn->setFocus();
    QTest::keyClick(f, Qt::Key_Enter);
    QCOMPARE(w->session().exam()->answer(0), 3);
    QCOMPARE(QApplication::focusWidget(), w->NextButton);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().examShown(), 1);
    QTest::keyClick(f, Qt::Key_Return); // on the question: on to the last
    QCOMPARE(w->session().examShown(), 2);
    QTest::keyClick(f, Qt::Key_A);
    QCOMPARE(QApplication::focusWidget(), w->FinishButton);
    MessageBox::setNextAnswer(mrYes);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    // The result: the focus on the list of what was missed, Enter opens it;
    // on the way back, Enter presses it; on Done, Enter is Done.
    QCOMPARE(QApplication::focusWidget(), w->MissedList);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Reviewing);
    QCOMPARE(QApplication::focusWidget(), w->ReturnButton);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    w->DoneButton->setFocus();
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Start);
    // The first Tab stop shows its focus: the dotted rectangle of the button.
    QCOMPARE(QApplication::focusWidget(), w->DrillButton);
    QCOMPARE(vel::test::focusRectAmiss(w->DrillButton->grab().toImage(),
                                       w->DrillButton->focusRect(),
                                       w->DrillButton->palette().color(QPalette::ButtonText)),
             QString());
}

void TestPracticeWindow::searchesAndOpensByKeyboard() {
    Window w;
    QVERIFY(w.showActive());
    QWidget* f = w.form.get();
    // Letters typed into the search field are letters, not answers.
    w->SearchEdit->setFocus();
    QTest::keyClicks(w->SearchEdit, QStringLiteral("velocity"));
    QCOMPARE(w->SearchEdit->text(), QStringLiteral("velocity"));
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->SearchSummary->caption(),
             QStringLiteral("1 question holds \u201Cvelocity\u201D; Enter opens it."));
    QCOMPARE(w->FoundList->count(), 1);
    QCOMPARE(QApplication::focusWidget(), w->FoundList);
    // At the smallest size the page scrolls to what has the focus.
    QTRY_VERIFY(!w->FoundList->visibleRegion().isEmpty());
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Drill);
    QCOMPARE(w->HeadingText->caption(), QStringLiteral("Search: velocity"));
    QCOMPARE(w->PlaceText->caption(), QStringLiteral("N2A02 \u00B7 1 of 1"));
    QTest::keyClick(f, Qt::Key_C); // right
    QCOMPARE(w.study.lines, QStringList{"N2A02 drill C right"});
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Result);
    // A scope chosen from its list and drilled with Enter; a group of the
    // list of what to study next, likewise.
    QTest::keyClick(f, Qt::Key_Escape);
    w->ScopeBox->setFocus();
    w->ScopeBox->setCurrentIndex(4);
    emit w->ScopeBox->activated(4);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->HeadingText->caption(), QStringLiteral("Drill of sub-element N2"));
    QTest::keyClick(f, Qt::Key_Escape);
    QCOMPARE(w->session().mode(), PracticeSession::Mode::Start);
    w->StudyNextList->setFocus();
    w->StudyNextList->setCurrentRow(1);
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(w->HeadingText->caption(), QStringLiteral("Drill of group N1B"));
}

void TestPracticeWindow::zoomsTextAndFigure() {
    Window w;
    drillTheFigureQuestion(w);
    QVERIFY(w.showActive());
    w->resize(900, 600);
    QTRY_COMPARE(w->width(), 900);
    w->startDrill(); // N1B02, with Figure N-1
    QTRY_VERIFY(w->SideFigure->isVisible());
    const int text = QFontInfo(w->QText->font()).pixelSize();
    const QSize figure = w->SideFigure->size();
    QWidget* f = w.form.get();
    QTest::keyClick(f, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w->zoom(), 125);
    QCOMPARE(QFontInfo(w->QText->font()).pixelSize(), qRound(text * 1.25));
    QCOMPARE(QFontInfo(w->AText->font()).pixelSize(), qRound(text * 1.25));
    QTRY_VERIFY(w->SideFigure->width() > figure.width());
    QTest::keyClick(f, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(f, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w->zoom(), 90);
    QTest::keyClick(f, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w->zoom(), 100);
    QCOMPARE(QFontInfo(w->QText->font()).pixelSize(), text);
    QTRY_COMPARE(w->SideFigure->size(), figure);
    // The answer keys are no zoom keys: nothing was answered.
    QVERIFY(w.study.lines.isEmpty());
}

// Makes the main function with an application object, which widgets need before any is created.
// The moc file is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestPracticeWindow)
#include "tst_practice_window.moc"
