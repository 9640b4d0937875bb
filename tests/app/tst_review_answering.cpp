// SPDX-License-Identifier: GPL-3.0-or-later
// Answering through the window: grading, sounds, counters, the unanswered
// range and the three roles of the answer buttons.

#include "platform/Sound.h"
#include "ReviewFixture.h"

#include <condition_variable>
#include <mutex>
#include <QtTest>

using namespace vel;
using namespace vel::test;

namespace {

// The text line of each question of the four-question pool (keys A, B, C, D).
const int questionLine[] = {0, 3, 9, 16, 25};

// A program opened on the four-question pool, showing question 1. Members are destroyed in reverse
// order, so folder must stay declared before program: the folder then exists before the program
// starts and outlasts it.
class Window {
public:
    Window() {
        folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
        program = std::make_unique<Program>(folder);
        program->activate();
    }
    TMainForm& f() { return program->form(); }
    // The button a script letter stands for: A to D the answer buttons, N
    // and P the Next and Previous arrows.
    BitBtn* button(QChar letter) {
        const QString name = letter == u'N'   ? QStringLiteral("NextBitBtn")
                             : letter == u'P' ? QStringLiteral("PrevBitBtn")
                                              : QString(letter) + QStringLiteral("BitBtn");
        // The lookup goes by object name, so a letter with no matching button gives null; clicks()
        // checks for that before it uses the result.
        return f().findChild<BitBtn*>(name);
    }

    ProgramFolder folder;
    std::unique_ptr<Program> program;
};

// The colour of an answer label as a script letter: k black, g gray, r red.
QChar colourLetter(const QColor& colour) {
    // In the tables below a label stays black until its answer is chosen, turns gray for a wrong
    // choice and red for the right one.
    if (colour == colors::black)
        return u'k';
    if (colour == colors::gray)
        return u'g';
    if (colour == colors::red)
        return u'r';
    // An unexpected colour becomes a letter that no row uses, so the comparison fails instead of
    // passing for one of the three.
    return u'?';
}

// A sound backend that sleeps in its first sound until it is let go (ten
// seconds at most), as a busy device does.
class StuckBackend : public SoundBackend {
public:
    // The wait gives up the mutex, so waitCalls() and release() can get in while the sound is
    // held. Once released is set it stays set, and later sounds return at once.
    bool play(const char*, std::string&) override {
        std::unique_lock lock(mutex);
        ++calls;
        // Both play() and waitCalls() wait on the same condition variable, so all waiters are
        // woken and each looks at its own condition; waking just one could pick the wrong one.
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
        return true;
    }
    // Returns false if n sounds have not begun within ten seconds, so a player that never calls
    // the backend fails the test instead of hanging it.
    bool waitCalls(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= n; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    // Read and written under the mutex, as is released, because play() and the test can run on
    // different threads.
    int calls = 0;
    bool released = false;
};

} // namespace

class TestReviewAnswering : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    // Runs after each test and row, also after one that failed, so a backend installed by one test
    // does not reach the next.
    void cleanup() { Sound::useDefault(); }
    void clicks_data();
    void clicks();
    void unknownModeDoesNothing();
    void clicksAreHandledWhileASoundIsPlaying();
};

// Each row clicks the buttons of its script in turn, starting on question 1
// of a freshly opened pool, and then describes the window: the question shown,
// every status, the counters Right/Wrong/To Go, the unanswered range, the
// answer labels' colours, the four answer buttons ("&A" an answer button,
// "next" a next-question button, "jump+" / "jump-" an enabled / disabled
// jump button) and the sounds of the last click.
void TestReviewAnswering::clicks_data() {
    // Clicks as letters separated by spaces, carried out from left to right; an empty script
    // describes the window as it opens.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("question");
    // 0 stands for a question whose first answer was right and 255 for one not yet answered; the 2
    // in these rows comes from choosing B first where A was right.
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QString>("counters");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QList<int>>("sounds");

    const QStringList answering{"&A", "&B", "&C", "&D"};
    const QList<int> fresh{255, 255, 255, 255};
    const int exclamation = int(MB_ICONEXCLAMATION);
    const int beep = int(MB_OK);

    // Question 1's key is A. B is graded wrong, so Wrong becomes 1, To Go drops from 4 to 3 and
    // the unanswered range shrinks from 1-4 to 2-4. The buttons stay answer buttons so that the
    // right answer can still be found.
    QTest::newRow("wrong first answer") << "B" << 1 << QList<int>{2, 255, 255, 255} << "0/1/3" << 2
                                        << 4 << "kgkk" << answering << QList<int>{exclamation};
    // Only the first answer counts: A turns red and becomes the next-question button, while the
    // status and counters keep the earlier wrong answer.
    QTest::newRow("wrong then right")
        << "B A" << 1 << QList<int>{2, 255, 255, 255} << "0/1/3" << 2 << 4 << "rgkk"
        << QStringList{"next", "&B", "&C", "&D"} << QList<int>{beep};
    QTest::newRow("next-question button shows the next question")
        << "B A A" << 2 << QList<int>{2, 255, 255, 255} << "0/1/3" << 2 << 4 << "kkkk" << answering
        << QList<int>{};
    QTest::newRow("right first answer")
        << "A" << 1 << QList<int>{0, 255, 255, 255} << "1/0/3" << 2 << 4 << "rkkk"
        << QStringList{"next", "&B", "&C", "&D"} << QList<int>{beep};
    QTest::newRow("gray answer clicked again")
        << "B B" << 1 << QList<int>{2, 255, 255, 255} << "0/1/3" << 2 << 4 << "kgkk" << answering
        << QList<int>{};
    QTest::newRow("second wrong answer is not counted")
        << "B C" << 1 << QList<int>{2, 255, 255, 255} << "0/1/3" << 2 << 4 << "kggk" << answering
        << QList<int>{exclamation};
    QTest::newRow("black answer after the right one")
        << "A B" << 1 << QList<int>{0, 255, 255, 255} << "1/0/3" << 2 << 4 << "rgkk"
        << QStringList{"next", "&B", "&C", "&D"} << QList<int>{exclamation};
    // There is no question 4 + 1 to go to, so the button of the right answer keeps its role here.
    QTest::newRow("right on the last question stays an answer button")
        << "N N N D" << 4 << QList<int>{255, 255, 255, 0} << "1/0/3" << 1 << 3 << "kkkr"
        << answering << QList<int>{beep};
    QTest::newRow("red answer on the last question clicked again")
        << "N N N D D" << 4 << QList<int>{255, 255, 255, 0} << "1/0/3" << 1 << 3 << "kkkr"
        << answering << QList<int>{};
    // Question 2 is answered first. When question 1 follows, the start of the range moves from 1
    // past 2 to 3.
    QTest::newRow("first unanswered skips answered questions")
        << "N B P A" << 1 << QList<int>{0, 0, 255, 255} << "2/0/2" << 3 << 4 << "rkkk"
        << QStringList{"next", "&B", "&C", "&D"} << QList<int>{beep};
    // Answering question 4 moves the end of the range from 4 to 3, and answering question 3 then
    // moves it to 2.
    QTest::newRow("last unanswered moves back over answered questions")
        << "N N N D P C" << 3 << QList<int>{255, 255, 0, 0} << "2/0/2" << 1 << 2 << "kkrk"
        << QStringList{"&A", "&B", "next", "&D"} << QList<int>{beep};
    // In a pair such as "A A" the first click answers and the second uses the same button as
    // next-question button. With nothing left unanswered, both ends of the range become 0.
    QTest::newRow("last unanswered question is the last of the pool")
        << "A A B B C C D" << 4 << QList<int>{0, 0, 0, 0} << "4/0/0" << 0 << 0 << "kkkr"
        << answering << QList<int>{beep};
    // C still turns into a next-question button although nothing is left to answer, because
    // question 4 follows.
    QTest::newRow("last unanswered question inside the pool")
        << "A A B B N D P C" << 3 << QList<int>{0, 0, 0, 0} << "4/0/0" << 0 << 0 << "kkrk"
        << QStringList{"&A", "&B", "next", "&D"} << QList<int>{beep};
    // On returning to an answered question the four buttons become jumps to, in order, the next,
    // last, previous and first unanswered question. With 2 to 4 open, the first two have a target
    // and the other two have none.
    QTest::newRow("revisit: unanswered questions only after")
        << "A A P" << 1 << QList<int>{0, 255, 255, 255} << "1/0/3" << 2 << 4 << "rkkk"
        << QStringList{"jump+", "jump+", "jump-", "jump-"} << QList<int>{};
    // The gray of the earlier wrong choice is not brought back: only the right answer is coloured,
    // although the status still records the wrong one.
    QTest::newRow("revisit shows only the correct answer")
        << "B A A P" << 1 << QList<int>{2, 255, 255, 255} << "0/1/3" << 2 << 4 << "rkkk"
        << QStringList{"jump+", "jump+", "jump-", "jump-"} << QList<int>{};
    QTest::newRow("revisit: unanswered questions before and after")
        << "N B B P" << 2 << QList<int>{255, 0, 255, 255} << "1/0/3" << 1 << 4 << "krkk"
        << QStringList{"jump+", "jump+", "jump+", "jump+"} << QList<int>{};
    // Question 4 is shown and 1 to 3 are open, so only the previous and first jumps have somewhere
    // to go.
    QTest::newRow("revisit: unanswered questions only before")
        << "N N N D P N" << 4 << QList<int>{255, 255, 255, 0} << "1/0/3" << 1 << 3 << "kkkr"
        << QStringList{"jump-", "jump-", "jump+", "jump+"} << QList<int>{};
    QTest::newRow("revisit from a next-question button")
        << "N B P A N" << 2 << QList<int>{0, 0, 255, 255} << "2/0/2" << 3 << 4 << "krkk"
        << QStringList{"jump+", "jump+", "jump-", "jump-"} << QList<int>{};
    QTest::newRow("from one answered question to another")
        << "A A B B P P" << 1 << QList<int>{0, 0, 255, 255} << "2/0/2" << 3 << 4 << "rkkk"
        << QStringList{"jump+", "jump+", "jump-", "jump-"} << QList<int>{};
    QTest::newRow("all answered: jump buttons disabled")
        << "A A B B C C D P" << 3 << QList<int>{0, 0, 0, 0} << "4/0/0" << 0 << 0 << "kkrk"
        << QStringList{"jump-", "jump-", "jump-", "jump-"} << QList<int>{};
    QTest::newRow("all answered: also on the first question")
        << "A A B B C C D P P P" << 1 << QList<int>{0, 0, 0, 0} << "4/0/0" << 0 << 0 << "rkkk"
        << QStringList{"jump-", "jump-", "jump-", "jump-"} << QList<int>{};
    // Going from an answered to an unanswered question must undo the jump roles and the red label,
    // or the question could not be answered.
    QTest::newRow("back to an unanswered question")
        << "A A P N" << 2 << QList<int>{0, 255, 255, 255} << "1/0/3" << 2 << 4 << "kkkk"
        << answering << QList<int>{};
    // The last A is a jump, not an answer: it shows question 2, with no grading and no sound.
    QTest::newRow("jump button to the next unanswered question")
        << "A A P A" << 2 << QList<int>{0, 255, 255, 255} << "1/0/3" << 2 << 4 << "kkkk"
        << answering << QList<int>{};
    QTest::newRow("nothing clicked")
        << "" << 1 << fresh << "0/0/4" << 1 << 4 << "kkkk" << answering << QList<int>{};
}

void TestReviewAnswering::clicks() {
    QFETCH(QString, script);
    QFETCH(int, question);
    QFETCH(QList<int>, statuses);
    QFETCH(QString, counters);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, colours);
    QFETCH(QStringList, buttons);
    QFETCH(QList<int>, sounds);

    Window w;
    TMainForm& f = w.f();
    QCOMPARE(f.QuestionCount, int16_t(4));
    const QStringList clicks = script.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < clicks.size(); ++i) {
        BitBtn* target = w.button(clicks[i].front());
        QVERIFY(target);
        // A disabled Qt button ignores click(), so without this check a mistake in a script would
        // pass unnoticed as a click without effect.
        QVERIFY2(target->isEnabled(), qPrintable(QStringLiteral("click %1 of \"%2\" is on a "
                                                                "disabled button")
                                                     .arg(i + 1)
                                                     .arg(script)));
        // Cleared before each click, so that the list compared at the end holds the sounds of the
        // last one only.
        Sound::clear();
        target->click();
        // The counters agree with the statuses after every click.
        const QString disagreement = reviewDisagreement(f);
        QVERIFY2(disagreement.isEmpty(),
                 qPrintable(QStringLiteral("after click %1: %2").arg(i + 1).arg(disagreement)));
    }

    QCOMPARE(f.QuestionNo, int16_t(question));
    // questionLine is indexed by question number, with entry 0 as filler. The three characters
    // dropped are the prefix that the Novice pool does not show.
    QCOMPARE(f.QText->caption(), fourQuestionPool()[questionLine[question]].mid(3));
    QList<int> shownStatuses;
    for (int q = 1; q <= 4; ++q)
        shownStatuses << f.AnswerStatus[q];
    QCOMPARE(shownStatuses, statuses);
    QCOMPARE(QStringLiteral("%1/%2/%3")
                 .arg(f.RightLabel->caption(), f.WrongLabel->caption(), f.UnAnsLabel->caption()),
             counters);
    QCOMPARE(f.FirstUnanswered, int16_t(first));
    QCOMPARE(f.LastUnanswered, int16_t(last));

    QString shownColours;
    for (Label* label : {f.AText, f.BText, f.CText, f.DText})
        shownColours += colourLetter(label->fontColor());
    QCOMPARE(shownColours, colours);

    BitBtn* const answerButtons[] = {f.ABitBtn, f.BBitBtn, f.CBitBtn, f.DBitBtn};
    // The arrow buttons whose glyphs the jump buttons borrow. This array, jumpHints and
    // answerButtons are read with the same index, so their orders must match: A next, B last, C
    // previous, D first.
    BitBtn* const holders[] = {f.FFBitBtn, f.LastBitBtn, f.RewBitBtn, f.FirstBitBtn};
    const QString jumpHints[] = {QStringLiteral("Jump to the next unanswered question"),
                                 QStringLiteral("Jump to the last unanswered question"),
                                 QStringLiteral("Jump to the previous unanswered question"),
                                 QStringLiteral("Jump to the first unanswered question")};
    for (int n = 0; n < 4; ++n) {
        const BitBtn* b = answerButtons[n];
        const QString& want = buttons[n];
        const QByteArray where = QByteArray("button ") + char('A' + n) + ": " + want.toLatin1();
        // The tooltip and the accessible name say what a click does now.
        const QString hint = want.startsWith(u'&') ? QStringLiteral("Answer ") + want.mid(1)
                             : want == QLatin1String("next") ? QStringLiteral("Next question")
                                                             : jumpHints[n];
        QVERIFY2(b->toolTip() == hint, where + " tooltip " + b->toolTip().toLatin1());
        QVERIFY2(b->accessibleName() == hint, where + " name " + b->accessibleName().toLatin1());
        if (want.startsWith(u'&')) {
            QVERIFY2(b->tag() == bmAnswer, where);
            QVERIFY2(b->text() == want, where);
            QVERIFY2(b->glyph().isNull(), where);
            QVERIFY2(b->isEnabled(), where);
        } else if (want == QLatin1String("next")) {
            QVERIFY2(b->tag() == bmNextQuestion, where);
            QVERIFY2(b->text().isEmpty(), where);
            QVERIFY2(!b->glyph().isNull(), where);
            // The image is compared with that of the Next arrow, since a glyph that is merely
            // present could be the wrong arrow.
            QVERIFY2(b->glyph().source() == f.NextBitBtn->glyph().source(), where);
            QVERIFY2(b->isEnabled(), where);
        } else {
            QVERIFY2(b->tag() == bmJump, where);
            QVERIFY2(b->text().isEmpty(), where);
            QVERIFY2(!b->glyph().isNull(), where);
            QVERIFY2(b->glyph().source() == holders[n]->glyph().source(), where);
            // Enabled and disabled jumps share tag, glyph and hint; they differ only in whether
            // they can be clicked.
            QVERIFY2(b->isEnabled() == (want == QLatin1String("jump+")), where);
        }
    }

    QList<int> played;
    for (unsigned type : Sound::played())
        played << int(type);
    QCOMPARE(played, sounds);
}

void TestReviewAnswering::unknownModeDoesNothing() {
    Window w;
    TMainForm& f = w.f();
    for (BitBtn* b : {f.ABitBtn, f.BBitBtn, f.CBitBtn, f.DBitBtn}) {
        // Sets a mode for which clicks must do nothing, then checks that question, statuses,
        // counter, colours and sounds are unchanged.
        b->setTag(7);
        b->click();
    }
    QCOMPARE(f.QuestionNo, int16_t(1));
    QCOMPARE(statusBytes(f), statusFile(4));
    QCOMPARE(f.UnAnsLabel->caption(), QStringLiteral("4"));
    QVERIFY(Sound::played().isEmpty());
    for (Label* label : {f.AText, f.BText, f.CText, f.DText})
        QCOMPARE(label->fontColor(), colors::black);
}

void TestReviewAnswering::clicksAreHandledWhileASoundIsPlaying() {
    Window w;
    TMainForm& f = w.f();
    // Leaves the recording mode, so that the clicks below go to the installed player and its
    // backend.
    Sound::setTestMode(false);
    auto owned = std::make_unique<StuckBackend>();
    // Kept because ownership passes to the player below; the pointer may be used only as long as
    // that player keeps the backend.
    StuckBackend* stuck = owned.get();
    int bells = 0;
    Sound::usePlayer(
        std::move(owned), [&bells] { ++bells; }, nullptr);
    QElapsedTimer timer;
    timer.start();
    // B is wrong on question 1: its sound holds the device.
    f.BBitBtn->click();
    // Waits until the first sound is really inside play(). Otherwise the following clicks could be
    // over before the device was busy, and the test would prove nothing.
    QVERIFY(stuck->waitCalls(1));
    // The next clicks are handled at once: A is right and becomes the
    // next-question button, which shows question 2, whose C is wrong.
    f.ABitBtn->click();
    QCOMPARE(f.ABitBtn->tag(), int(bmNextQuestion));
    f.ABitBtn->click();
    QCOMPARE(f.QuestionNo, int16_t(2));
    f.CBitBtn->click();
    // The backend holds its first sound for up to ten seconds, so a click that waited for it would
    // go well beyond five.
    QVERIFY2(timer.elapsed() < 5000, "a click waited on the sound device");
    // B on question 1 and C on question 2 are the two wrong answers. The A between them came
    // second on its question and is not counted as right.
    QCOMPARE(QStringLiteral("%1/%2/%3")
                 .arg(f.RightLabel->caption(), f.WrongLabel->caption(), f.UnAnsLabel->caption()),
             QStringLiteral("0/2/2"));
    QCOMPARE(f.CText->fontColor(), colors::gray);
    // Must come before waitIdle(), which would otherwise sit out the rest of the backend's ten
    // seconds.
    stuck->release();
    Sound::player().waitIdle();
    QCOMPARE(bells, 0);
}

// TestReviewAnswering is declared in this source file, so the moc include has to follow it here.
QTEST_MAIN(TestReviewAnswering)
#include "tst_review_answering.moc"
