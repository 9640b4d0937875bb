// SPDX-License-Identifier: GPL-3.0-or-later
// The saved review through the window: when the save question is asked, what
// a save writes, the offer of a saved review and what loading it does.

#include "format/ReviewFile.h"
#include "ReviewFixture.h"

#include <QtTest>

using namespace vel;
using namespace vel::test;

namespace {

// The expected counters and byte positions in the tests below are written for 15 Novice questions,
// as in 0/0/15; another count would need new rows.
const int noviceCount = ReviewSession::noviceCount;
const int techCount = ReviewSession::techCount;

const QString confirmText = QStringLiteral("Do you want to save this review?");

// The offer of a saved review, line by line as the user sees it.
QString offerText() {
    // Lines are separated by a carriage return alone, and the padding spaces are part of the
    // comparison. One test also pins the whole length at 159.
    return QStringLiteral("  \r"
                          "     There's a saved review for this question pool.   \r"
                          "                Do you want to load it?\r"
                          " \r"
                          "     (If you select NO, you'll start the review over)    \r"
                          " ");
}

// A review in a fresh program folder of its own; the folder is made before
// the session writes into it.
struct FreshFolder {
    ProgramFolder folder;
};
// The folder sits in a base class because bases are built in the order listed, before any member.
// As a member of Fixture it would not exist yet when ReviewSession receives its path. On
// destruction the session goes first, then the folder.
class Fixture : private FreshFolder, public ReviewSession {
public:
    Fixture() : ReviewSession(folder.path()) {}
};

} // namespace

class TestReviewSaved : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    void nothingAnsweredAsksNothing_data();
    void nothingAnsweredAsksNothing();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void oneAnswerThenSave_data();
    void oneAnswerThenSave();
    void switchSavesThePoolBeingLeft();
    void anySpellingIsFoundLoadedAndReplaced_data();
    void anySpellingIsFoundLoadedAndReplaced();
    void loads_data();
    void loads();
    void unknownBytesAreWrittenBack();
    void noLeavesTheFileOnDisk();
    void noFileNoOffer();
};

// The loaded rows start from a saved review in which no question is answered, so loading by itself
// must not count as a change worth saving.
void TestReviewSaved::nothingAnsweredAsksNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("close") << "close" << false;
    QTest::newRow("Save") << "save" << false;
    QTest::newRow("switch pools") << "switch" << false;
    QTest::newRow("close after loading a file without answers") << "close" << true;
    QTest::newRow("Save after loading a file without answers") << "save" << true;
}

void TestReviewSaved::nothingAnsweredAsksNothing() {
    QFETCH(QString, how);
    QFETCH(bool, loaded);
    Fixture fx;
    // Without overrides the bytes are all 255, the mark of an unanswered question; pairs of
    // question and status replace single bytes.
    const QByteArray unanswered = statusFile(noviceCount);
    if (loaded)
        QVERIFY(writeFile(fx.dir() + QStringLiteral("review.Nov"), unanswered));
    // The file has to be in place before the start, when the offer is made. Without a file there
    // is no offer, so no answer is supplied.
    fx.start(loaded ? QList<int>{mrYes} : QList<int>{});
    // Taken after the start, so the later comparison shows only what closing, saving or switching
    // did to the folder.
    const QStringList before = folderEntries(fx.dir());
    // Moving about answers nothing.
    fx.f().NextBitBtn->click();
    fx.f().NextBitBtn->click();
    if (how == QLatin1String("close")) {
        fx.f().close();
        QVERIFY(!fx.f().isVisible());
    } else if (how == QLatin1String("save")) {
        fx.f().Save1->click();
    } else {
        fx.f().Technician1->click();
        QCOMPARE(fx.f().windowTitle(), QStringLiteral("Technician - Element 3A"));
    }
    // The save question would be listed here if it had been asked, as it is in the tests that
    // answer something first.
    QCOMPARE(fx.texts(), QStringList());
    QCOMPARE(folderEntries(fx.dir()), before);
    if (loaded)
        QCOMPARE(fx.file(QStringLiteral("review.Nov")), unanswered);
}

void TestReviewSaved::cancelWritesNothing_data() {
    QTest::addColumn<bool>("closing");
    QTest::newRow("Save") << false;
    QTest::newRow("close") << true;
}

void TestReviewSaved::cancelWritesNothing() {
    QFETCH(bool, closing);
    Fixture fx;
    fx.start();
    // Attached before the window is closed, since a spy counts only the signals sent after its
    // creation.
    QSignalSpy closed(&fx.f(), &TMainForm::closed);
    fx.answer(2, 'A');
    // The answer is set before the click, because the box opens and is answered within it.
    MessageBox::setNextAnswer(mrCancel);
    if (closing)
        fx.f().close();
    else
        fx.f().Save1->click();
    const QList<MessageBox::Record> boxes = MessageBox::records();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, confirmText);
    QCOMPARE(boxes[0].kind, MsgKind::Confirmation);
    QCOMPARE(boxes[0].buttons, MsgButtons::OKCancel);
    QCOMPARE(boxes[0].answer, int(mrCancel));
    // POOLS is all there was before, so a cancelled save leaves not even an empty review file.
    QCOMPARE(folderEntries(fx.dir()), QStringList{QStringLiteral("POOLS")});
    // The window closes whatever the answer.
    QCOMPARE(closed.count(), closing ? 1 : 0);
    QCOMPARE(fx.f().isVisible(), !closing);
}

// The status byte is 0 for a right answer, otherwise the position of the wrong letter chosen: A is
// 1, B is 2 and D is 4. The last row checks the far end of the file.
void TestReviewSaved::oneAnswerThenSave_data() {
    QTest::addColumn<int>("question");
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("status");
    QTest::newRow("right on question 1") << 1 << 'A' << 0;
    QTest::newRow("wrong B on question 1") << 1 << 'B' << 2;
    QTest::newRow("wrong A on question 2") << 2 << 'A' << 1;
    QTest::newRow("wrong D on question 3") << 3 << 'D' << 4;
    QTest::newRow("wrong B on the last question") << noviceCount << 'B' << 2;
}

void TestReviewSaved::oneAnswerThenSave() {
    QFETCH(int, question);
    QFETCH(char, letter);
    QFETCH(int, status);
    Fixture fx;
    fx.start();
    fx.answer(question, letter);
    // No answer is set for the save question here, and the file is still expected: a box without a
    // prepared answer counts as accepted.
    fx.f().Save1->click();
    QCOMPARE(fx.texts(), QStringList{confirmText});
    QCOMPARE(folderEntries(fx.dir()), (QStringList{"POOLS", "review.Nov"}));
    const QByteArray saved = fx.file(QStringLiteral("review.Nov"));
    // One byte per question, in question order, with nothing before or after them.
    QCOMPARE(saved.size(), noviceCount);
    QCOMPARE(saved, statusFile(noviceCount, {{question, status}}));
}

void TestReviewSaved::switchSavesThePoolBeingLeft() {
    Fixture fx;
    fx.start();
    fx.answer(1, 'B');
    fx.f().Technician1->click();
    // The save goes to the pool being left, under its caption's letters.
    QCOMPARE(fx.texts(), QStringList{confirmText});
    QCOMPARE(folderEntries(fx.dir()), (QStringList{"POOLS", "review.Nov"}));
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), statusFile(noviceCount, {{1, 2}}));
    QCOMPARE(fx.f().windowTitle(), QStringLiteral("Technician - Element 3A"));
    // The new pool starts as a fresh review; the answer given in the Novice pool must not carry
    // over.
    QCOMPARE(fx.f().UnAnsLabel->caption(), QString::number(techCount));
    QCOMPARE(statusBytes(fx.f()), statusFile(techCount));

    // And back: the Technician review is saved, then the Novice one offered.
    MessageBox::clear();
    fx.answer(2, 'B');
    // Answers are used in the order they are set: OK goes to the save question and No to the offer
    // that follows. With No alone, the save question would take it.
    MessageBox::setNextAnswer(mrOk);
    MessageBox::setNextAnswer(mrNo);
    fx.f().Novice1->click();
    QCOMPARE(fx.texts(), (QStringList{confirmText, offerText()}));
    QCOMPARE(fx.file(QStringLiteral("review.Tec")), statusFile(techCount, {{2, 0}}));
    // Declining the offer leaves the Novice file as the first switch wrote it, with the wrong B on
    // question 1 stored as 2.
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), statusFile(noviceCount, {{1, 2}}));
}

// The name is matched without regard to case, and the spelling found on disk is the one used for
// writing.
void TestReviewSaved::anySpellingIsFoundLoadedAndReplaced_data() {
    QTest::addColumn<QString>("spelling");
    QTest::newRow("REVIEW.NOV") << "REVIEW.NOV";
    QTest::newRow("review.NOV") << "review.NOV";
    QTest::newRow("Review.nov") << "Review.nov";
    QTest::newRow("review.Nov") << "review.Nov";
}

void TestReviewSaved::anySpellingIsFoundLoadedAndReplaced() {
    QFETCH(QString, spelling);
    Fixture fx;
    QVERIFY(writeFile(fx.dir() + spelling, statusFile(noviceCount, {{1, 0}, {2, 3}})));
    // The program is built and activated directly here, so the records still hold the About box
    // ahead of the offer.
    fx.program = std::make_unique<Program>(fx.dir());
    fx.program->activate({mrYes});
    // Takes the records out, so that the check after saving sees the save question alone.
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 2); // the About box, then the offer
    QCOMPARE(boxes[1].text, offerText());
    QCOMPARE(boxes[1].text.size(), 159);
    QCOMPARE(boxes[1].kind, MsgKind::Custom);
    QCOMPARE(boxes[1].buttons, MsgButtons::YesNo);

    TMainForm& f = fx.f();
    QCOMPARE(statusBytes(f), statusFile(noviceCount, {{1, 0}, {2, 3}}));
    // Questions 1 and 2 have a status, right and wrong, so the review resumes at the first open
    // one.
    QCOMPARE(f.QuestionNo, int16_t(3));

    fx.answer(3, 'C');
    f.Save1->click();
    QCOMPARE(fx.texts(), QStringList{confirmText});
    // The same file is replaced, never doubled by another spelling beside it.
    QCOMPARE(folderEntries(fx.dir()), (QStringList{"POOLS", spelling}));
    QCOMPARE(fx.file(spelling), statusFile(noviceCount, {{1, 0}, {2, 3}, {3, 0}}));
}

// The counters read right/wrong/unanswered and add up to 15. First and last are the bounds of the
// open questions, and shown is the question displayed after loading.
void TestReviewSaved::loads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("counters");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("shown");

    const int n = noviceCount;
    QTest::newRow("all 255") << statusFile(n) << "0/0/15" << 1 << n << 1;
    // With nothing left open both bounds are 0, and the display falls back to question 1.
    QTest::newRow("all 0") << QByteArray(n, '\0') << "15/0/0" << 0 << 0 << 1;
    QTest::newRow("0-2-0") << statusFile(n, {{1, 0}, {2, 2}, {3, 0}}) << "2/1/12" << 4 << n << 4;
    // The nine bytes past the last question are ignored; counted, they would have added to the
    // right answers and given 11/0/13.
    QTest::newRow("longer file") << statusFile(n, {{1, 0}, {2, 0}}) + QByteArray(9, '\0')
                                 << "2/0/13" << 3 << n << 3;
    // Values outside the known ones count as wrong answers: two wrong, 13 open, and the review
    // resumes at 3.
    QTest::newRow("bytes 7 and 200")
        << statusFile(n, {{1, 7}, {2, 200}}) << "0/2/13" << 3 << n << 3;
    QTest::newRow("first question unanswered")
        << QByteArray(1, char(255)) + QByteArray(n - 1, '\1') << "0/14/1" << 1 << 1 << 1;
    QTest::newRow("only the last question unanswered")
        << QByteArray(n - 1, '\0') + QByteArray(1, char(255)) << "14/0/1" << n << n << n;
    // Five wrong answers, three open questions and seven right ones: the open ones are 6 to 8,
    // hence the bounds, and the review resumes at 6.
    QTest::newRow("unanswered in the middle")
        << QByteArray(5, '\4') + statusFile(3) + QByteArray(7, '\0') << "7/5/3" << 6 << 8 << 6;
}

void TestReviewSaved::loads() {
    QFETCH(QByteArray, file);
    QFETCH(QString, counters);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, shown);
    Fixture fx;
    QVERIFY(writeFile(fx.dir() + QStringLiteral("review.Nov"), file));
    fx.start({mrYes});
    TMainForm& f = fx.f();
    // Compares the bytes as loaded, cut to the pool's length, so unknown values must survive
    // loading unchanged and not be turned into a known status.
    QCOMPARE(statusBytes(f), file.left(noviceCount));
    QCOMPARE(QStringLiteral("%1/%2/%3")
                 .arg(f.RightLabel->caption(), f.WrongLabel->caption(), f.UnAnsLabel->caption()),
             counters);
    QCOMPARE(f.FirstUnanswered, int16_t(first));
    QCOMPARE(f.LastUnanswered, int16_t(last));
    QCOMPARE(f.QuestionNo, int16_t(shown));
    // The space after the number keeps question 1 from matching 10 to 15.
    QVERIFY(f.QText->caption().startsWith(QStringLiteral("Question %1 ").arg(shown)));
    // An empty result means that the form's state agrees with itself; otherwise the text says what
    // differs and becomes the failure message.
    const QString disagreement = reviewDisagreement(f);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    // The file is only read.
    QCOMPARE(fx.file(QStringLiteral("review.Nov")), file);
}

void TestReviewSaved::unknownBytesAreWrittenBack() {
    Fixture fx;
    QVERIFY(writeFile(fx.dir() + QStringLiteral("review.Nov"),
                      statusFile(noviceCount, {{1, 7}, {2, 200}})));
    fx.start({mrYes});
    // Bytes 7 and 200 count as answered, so question 3 is the first open one.
    QCOMPARE(fx.f().QuestionNo, int16_t(3));
    fx.answer(3, 'A'); // wrong: the key of question 3 is C
    fx.f().Save1->click();
    // The new answer is stored beside the two unknown bytes, which go back to disk as they were
    // read.
    QCOMPARE(fx.file(QStringLiteral("review.Nov")),
             statusFile(noviceCount, {{1, 7}, {2, 200}, {3, 1}}));
}

void TestReviewSaved::noLeavesTheFileOnDisk() {
    Fixture fx;
    const QString path = fx.dir() + QStringLiteral("review.Nov");
    const QByteArray saved = statusFile(noviceCount, {{1, 0}, {2, 2}, {3, 0}});
    QVERIFY(writeFile(path, saved));
    // Read before the program starts. A rewrite with the same content would pass the byte
    // comparison, and the time stamp is there to show it.
    const QDateTime modified = QFileInfo(path).lastModified();
    fx.program = std::make_unique<Program>(fx.dir());
    fx.program->activate({mrNo});
    QCOMPARE(MessageBox::records().last().text, offerText());
    TMainForm& f = fx.f();
    // The fresh review stands.
    QCOMPARE(statusBytes(f), statusFile(noviceCount));
    QCOMPARE(f.RightLabel->caption(), QStringLiteral("0"));
    QCOMPARE(f.WrongLabel->caption(), QStringLiteral("0"));
    QCOMPARE(f.UnAnsLabel->caption(), QString::number(noviceCount));
    QCOMPARE(f.FirstUnanswered, int16_t(1));
    QCOMPARE(f.LastUnanswered, int16_t(noviceCount));
    QCOMPARE(f.QuestionNo, int16_t(1));
    QCOMPARE(readFile(path), saved);
    QCOMPARE(QFileInfo(path).lastModified(), modified);

    // The next save replaces it.
    MessageBox::clear();
    // D is a wrong answer to question 1 and is stored as 4. The old statuses of questions 2 and 3
    // must be gone from the file, since the declined review was not merged into the new one.
    fx.answer(1, 'D');
    f.Save1->click();
    QCOMPARE(readFile(path), statusFile(noviceCount, {{1, 4}}));
}

void TestReviewSaved::noFileNoOffer() {
    Fixture fx;
    // Another pool's review file is not this pool's.
    QVERIFY(writeFile(fx.dir() + QStringLiteral("review.Tec"), statusFile(techCount, {{1, 0}})));
    // The program opens on the Novice pool, so the Technician file must bring up no offer and
    // leave the statuses unanswered.
    fx.program = std::make_unique<Program>(fx.dir());
    fx.program->activate();
    QCOMPARE(MessageBox::records().size(), 1); // the About box alone
    QCOMPARE(statusBytes(fx.f()), statusFile(noviceCount));
}

QTEST_MAIN(TestReviewSaved)
#include "tst_review_saved.moc"
