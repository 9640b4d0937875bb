// SPDX-License-Identifier: GPL-3.0-or-later
// The message-box routine: the recording seam the window tests answer boxes
// through, and the real dialog with its captions, order, keys and close.

#include "platform/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace vel;

// The data tables store their values by meta type, so both enums are declared as such for
// addColumn() and QFETCH. The macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(vel::MsgButtons)
Q_DECLARE_METATYPE(vel::MsgKind)

namespace {

// The captions keep the ampersand that marks the access key, so the tests compare with "&OK" and
// not "OK".
QStringList captionsOf(const MessageDialog& dialog) {
    QStringList captions;
    for (const QPushButton* button : dialog.buttons())
        captions << button->text();
    return captions;
}

// The caption has to match exactly, ampersand included. Null means that the dialog has no such
// button.
QPushButton* buttonWithCaption(const MessageDialog& dialog, const QString& caption) {
    for (QPushButton* button : dialog.buttons()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// Shows the dialog and waits until it is the active window, as a modal box
// is for the user.
bool showActive(MessageDialog& dialog) {
    // show() returns at once, where a modal call would wait for an answer, so the test can go on
    // and work the dialog itself.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Keys and focus depend on the window being active. The wait ends with false when its time
    // runs out, so callers have to check the result.
    return QTest::qWaitForWindowActive(&dialog);
}

} // namespace

// The first tests go through messageBox() with recording on, so no window opens. Those on text,
// buttons and keys build a MessageDialog directly, and the last one turns recording off to let
// messageBox() open a real box.
class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void recordsEveryBox();
    void unansweredBoxTakesTheEnterButton_data();
    void unansweredBoxTakesTheEnterButton();
    void answersAreTakenInTheOrderQueued();
    void hookSeesTheBoxBeforeTheCallerGetsTheAnswer();
    void takeRecordsEmptiesTheRecord();

    void carriageReturnBreaksTheLine_data();
    void carriageReturnBreaksTheLine();
    void captionsOfTheKinds_data();
    void captionsOfTheKinds();

    void buttonsInOrderWithTheirCaptions_data();
    void buttonsInOrderWithTheirCaptions();
    void buttonsCentredInOneRow_data();
    void buttonsCentredInOneRow();
    void iconOnlyWhereTheKindHasOne_data();
    void iconOnlyWhereTheKindHasOne();
    void textShownAsPlainText();
    void longTextWrapsWithinTheScreen();
    void clickingAButtonGivesItsResult_data();
    void clickingAButtonGivesItsResult();
    void keysPressTheirButtons_data();
    void keysPressTheirButtons();
    void enterPressesOkEvenWithFocusOnCancel();
    void spaceOnTheFocusedButtonPressesIt();
    void closingFromTheTitleBarCountsAsCancel_data();
    void closingFromTheTitleBarCountsAsCancel();
    void realBoxIsModalCentredAndReturnsTheButton();
};

// Recording is on before each test, so a call of messageBox() returns at once and does not wait
// for a user.
void TestMessageBox::init() {
    MessageBox::setTestMode(true);
    MessageBox::clear();
}

// The record and the mode are shared by all tests, so both are put back even after a failed check.
void TestMessageBox::cleanup() {
    MessageBox::clear();
    MessageBox::setTestMode(false);
}

void TestMessageBox::recordsEveryBox() {
    messageBox(QStringLiteral("Sorry--first"), MsgKind::Information, MsgButtons::OK);
    messageBox(QStringLiteral("second"), MsgKind::Confirmation, MsgButtons::OKCancel, 0);
    QCOMPARE(MessageBox::records().size(), 2);
    // The references are taken after the last box: a further record could move the elements of the
    // list.
    const MessageBox::Record& first = MessageBox::records().at(0);
    QCOMPARE(first.text, QStringLiteral("Sorry--first"));
    QCOMPARE(first.kind, MsgKind::Information);
    QCOMPARE(first.buttons, MsgButtons::OK);
    // The first call leaves the help context out, so this checks its default.
    QCOMPARE(first.helpContext, 0);
    const MessageBox::Record& second = MessageBox::records().at(1);
    QCOMPARE(second.text, QStringLiteral("second"));
    QCOMPARE(second.kind, MsgKind::Confirmation);
    QCOMPARE(second.buttons, MsgButtons::OKCancel);
}

// The results are stored as int, the type messageBox() returns, so the constants are converted in
// every row.
void TestMessageBox::unansweredBoxTakesTheEnterButton_data() {
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK alone") << MsgButtons::OK << int(mrOk);
    QTest::newRow("OK and Cancel") << MsgButtons::OKCancel << int(mrOk);
    QTest::newRow("Yes and No") << MsgButtons::YesNo << int(mrYes);
}

// With no answer queued, recording returns what Enter would give: mrOk where there is an OK
// button, mrYes for Yes and No. The record has to hold the same value as the caller gets.
void TestMessageBox::unansweredBoxTakesTheEnterButton() {
    QFETCH(MsgButtons, buttons);
    QFETCH(int, answer);
    QCOMPARE(messageBox(QStringLiteral("x"), MsgKind::Custom, buttons), answer);
    QCOMPARE(MessageBox::records().constLast().answer, answer);
}

void TestMessageBox::answersAreTakenInTheOrderQueued() {
    // Answers are used up from the front, one for each box: "a" gets mrNo and "b" gets mrCancel.
    MessageBox::setNextAnswer(mrNo);
    MessageBox::setNextAnswer(mrCancel);
    QCOMPARE(messageBox(QStringLiteral("a"), MsgKind::Custom, MsgButtons::YesNo), int(mrNo));
    QCOMPARE(messageBox(QStringLiteral("b"), MsgKind::Confirmation, MsgButtons::OKCancel),
             int(mrCancel));
    // The queue is used up: the next box takes its Enter button.
    QCOMPARE(messageBox(QStringLiteral("c"), MsgKind::Custom, MsgButtons::YesNo), int(mrYes));
    QCOMPARE(MessageBox::records().at(0).answer, int(mrNo));
    QCOMPARE(MessageBox::records().at(1).answer, int(mrCancel));
}

void TestMessageBox::hookSeesTheBoxBeforeTheCallerGetsTheAnswer() {
    bool answered = false;
    QStringList seen;
    // The lambda holds references to locals of this test, so it may run only while the test does.
    MessageBox::setOnShow([&](const MessageBox::Record& record) {
        // The hook runs inside messageBox(), before the flag is set below. A failure here leaves
        // only the lambda, but Qt Test still counts it against the test.
        QVERIFY(!answered);
        seen << record.text;
    });
    MessageBox::setNextAnswer(mrNo);
    const int answer = messageBox(QStringLiteral("offer"), MsgKind::Custom, MsgButtons::YesNo);
    answered = true;
    QCOMPARE(answer, int(mrNo));
    // One entry exactly, so the hook ran once for the one box.
    QCOMPARE(seen, QStringList{QStringLiteral("offer")});
}

void TestMessageBox::takeRecordsEmptiesTheRecord() {
    messageBox(QStringLiteral("one"), MsgKind::Information, MsgButtons::OK);
    // The list is handed over to the caller, so it stays usable although the viewer's own record
    // is empty afterwards.
    const QList<MessageBox::Record> taken = MessageBox::takeRecords();
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken.at(0).text, QStringLiteral("one"));
    QVERIFY(MessageBox::records().isEmpty());
}

void TestMessageBox::carriageReturnBreaksTheLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("single CR") << QStringLiteral("one\rtwo") << QStringLiteral("one\ntwo");
    // The pair has to be handled as one. Turning the CR into a break and keeping the LF would give
    // two breaks and an empty line between the words.
    QTest::newRow("CR LF is one break")
        << QStringLiteral("one\r\ntwo") << QStringLiteral("one\ntwo");
    QTest::newRow("two CRs are an empty line")
        << QStringLiteral("one\r\rtwo") << QStringLiteral("one\n\ntwo");
    // A break at the end is kept and not trimmed away.
    QTest::newRow("trailing CR") << QStringLiteral("last\r") << QStringLiteral("last\n");
    QTest::newRow("no CR") << QStringLiteral("plain") << QStringLiteral("plain");
}

// Checks the conversion on its own and then the dialog's label, so that the dialog cannot show the
// text unconverted.
void TestMessageBox::carriageReturnBreaksTheLine() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(messageDisplayText(text), shown);
    MessageDialog dialog(text, MsgKind::Information, MsgButtons::OK);
    QCOMPARE(dialog.textLabel()->text(), shown);
}

void TestMessageBox::captionsOfTheKinds_data() {
    // Worked out at run time, because the name is that of this test program and not a fixed text.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("information") << MsgKind::Information << QStringLiteral("Information");
    QTest::newRow("confirmation") << MsgKind::Confirmation << QStringLiteral("Confirm");
    // Custom and error boxes have no caption word of their own and take the program's file name.
    QTest::newRow("custom") << MsgKind::Custom << exe;
    QTest::newRow("error") << MsgKind::Error << exe;
}

void TestMessageBox::captionsOfTheKinds() {
    QFETCH(MsgKind, kind);
    QFETCH(QString, caption);
    // Checks the expected value itself: a slash would mean that it is a path and not a bare file
    // name.
    QVERIFY(!caption.contains(QLatin1Char('/')));
    QCOMPARE(messageCaption(kind), caption);
    MessageDialog dialog(QStringLiteral("x"), kind, MsgButtons::OK);
    QCOMPARE(dialog.windowTitle(), caption);
}

void TestMessageBox::buttonsInOrderWithTheirCaptions_data() {
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("OK alone") << MsgButtons::OK << QStringList{QStringLiteral("&OK")};
    QTest::newRow("OK and Cancel")
        << MsgButtons::OKCancel << QStringList{QStringLiteral("&OK"), QStringLiteral("&Cancel")};
    // The ampersands give Alt+Y and Alt+N, which keysPressTheirButtons() presses.
    QTest::newRow("Yes and No") << MsgButtons::YesNo
                                << QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")};
}

void TestMessageBox::buttonsInOrderWithTheirCaptions() {
    QFETCH(MsgButtons, buttons);
    QFETCH(QStringList, captions);
    MessageDialog dialog(QStringLiteral("x"), MsgKind::Confirmation, buttons);
    // The dialog has to be on screen first, since the positions compared below are settled by its
    // layout.
    QVERIFY(showActive(dialog));
    QCOMPARE(captionsOf(dialog), captions);
    // Left to right on screen in that order.
    for (int i = 1; i < dialog.buttons().size(); ++i)
        QVERIFY(dialog.buttons().at(i - 1)->geometry().right() <
                dialog.buttons().at(i)->geometry().left());
}

void TestMessageBox::buttonsCentredInOneRow_data() {
    QTest::addColumn<MsgButtons>("buttons");
    QTest::newRow("OK alone") << MsgButtons::OK;
    QTest::newRow("OK and Cancel") << MsgButtons::OKCancel;
    QTest::newRow("Yes and No") << MsgButtons::YesNo;
}

void TestMessageBox::buttonsCentredInOneRow() {
    QFETCH(MsgButtons, buttons);
    // The text has to be wider than the row of buttons. Otherwise the row could fill the dialog
    // and there would be no gaps to compare.
    MessageDialog dialog(QStringLiteral("A line of text that is wider than the buttons are."),
                         MsgKind::Information, buttons);
    QVERIFY(showActive(dialog));
    const QList<QPushButton*> row = dialog.buttons();
    for (const QPushButton* button : row)
        QCOMPARE(button->geometry().top(), row.first()->geometry().top());
    const int leftGap = row.first()->geometry().left();
    // QRect::right() is the last pixel inside the rectangle, hence the 1. In a dialog 300 wide
    // with buttons from pixel 100 to 199, the left gap is 100 and the right one 300 - 1 - 199 =
    // 100. The positions count from the parent widget, so this holds while the buttons sit
    // directly in the dialog.
    const int rightGap = dialog.width() - 1 - row.last()->geometry().right();
    // An odd number of spare pixels cannot be shared out evenly, so a difference of one is
    // allowed.
    QVERIFY2(qAbs(leftGap - rightGap) <= 1,
             qPrintable(QStringLiteral("left %1, right %2").arg(leftGap).arg(rightGap)));
    // Below the text.
    QVERIFY(row.first()->geometry().top() > dialog.textLabel()->geometry().bottom());
}

void TestMessageBox::iconOnlyWhereTheKindHasOne_data() {
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<bool>("hasIcon");
    QTest::newRow("information") << MsgKind::Information << true;
    QTest::newRow("confirmation") << MsgKind::Confirmation << true;
    // Custom is the only kind without an icon; an error box has one although it shares custom's
    // caption.
    QTest::newRow("custom") << MsgKind::Custom << false;
    QTest::newRow("error") << MsgKind::Error << true;
}

void TestMessageBox::iconOnlyWhereTheKindHasOne() {
    QFETCH(MsgKind, kind);
    QFETCH(bool, hasIcon);
    MessageDialog dialog(QStringLiteral("x"), kind, MsgButtons::OK);
    QVERIFY(showActive(dialog));
    // findChild() gives null when no label has this name, so one comparison covers both the kinds
    // with an icon and the one without.
    const auto* icon = dialog.findChild<QLabel*>(QStringLiteral("IconLabel"));
    QCOMPARE(icon != nullptr, hasIcon);
    if (icon != nullptr) {
        // The label alone is not enough; it has to carry a picture.
        QVERIFY(!icon->pixmap().isNull());
        // At the left of the text.
        QVERIFY(icon->geometry().right() < dialog.textLabel()->geometry().left());
    }
}

void TestMessageBox::textShownAsPlainText() {
    MessageDialog dialog(QStringLiteral("<b>bold</b> & more"), MsgKind::Custom, MsgButtons::OK);
    // Left to itself, QLabel guesses the format and would show the tags as bold type. The fixed
    // format keeps text that looks like markup as it was passed.
    QCOMPARE(dialog.textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.textLabel()->text(), QStringLiteral("<b>bold</b> & more"));
}

void TestMessageBox::longTextWrapsWithinTheScreen() {
    QStringList words;
    // word0 to word119 joined by blanks make 849 characters, far too long for one line of a box.
    for (int i = 0; i < 120; ++i)
        words << QStringLiteral("word%1").arg(i);
    MessageDialog dialog(words.join(QLatin1Char(' ')), MsgKind::Information, MsgButtons::OK);
    QVERIFY(showActive(dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    // The frame counts too, since it has to fit on the screen together with the contents.
    QVERIFY(dialog.frameGeometry().width() <= screen.width());
    // A label taller than two lines of its font shows that the text was wrapped and not cut off.
    QVERIFY(dialog.textLabel()->height() > 2 * dialog.textLabel()->fontMetrics().height());
    // The buttons stay below the whole text.
    QVERIFY(dialog.buttons().first()->geometry().top() > dialog.textLabel()->geometry().bottom());
}

void TestMessageBox::clickingAButtonGivesItsResult_data() {
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("result");
    QTest::newRow("OK of OK") << MsgButtons::OK << QStringLiteral("&OK") << int(mrOk);
    // OK is tried in both sets that have it, since its result must not depend on the button beside
    // it.
    QTest::newRow("OK of OK/Cancel") << MsgButtons::OKCancel << QStringLiteral("&OK") << int(mrOk);
    QTest::newRow("Cancel") << MsgButtons::OKCancel << QStringLiteral("&Cancel") << int(mrCancel);
    QTest::newRow("Yes") << MsgButtons::YesNo << QStringLiteral("&Yes") << int(mrYes);
    QTest::newRow("No") << MsgButtons::YesNo << QStringLiteral("&No") << int(mrNo);
}

void TestMessageBox::clickingAButtonGivesItsResult() {
    QFETCH(MsgButtons, buttons);
    QFETCH(QString, caption);
    QFETCH(int, result);
    MessageDialog dialog(QStringLiteral("x"), MsgKind::Confirmation, buttons);
    QVERIFY(showActive(dialog));
    QPushButton* button = buttonWithCaption(dialog, caption);
    // Checked before the click, because the helper gives null for a caption that the dialog does
    // not have.
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The click is delivered and handled before mouseClick() returns, so the result can be read
    // without waiting, unlike after an access key.
    QCOMPARE(dialog.result(), result);
    QVERIFY(!dialog.isVisible());
}

// The key is stored as int and the Alt key as a flag; the test turns both back into Qt's types.
void TestMessageBox::keysPressTheirButtons_data() {
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<int>("result");
    const MsgButtons ok = MsgButtons::OK;
    const MsgButtons okCancel = MsgButtons::OKCancel;
    const MsgButtons yesNo = MsgButtons::YesNo;
    QTest::newRow("Enter, OK alone") << ok << int(Qt::Key_Return) << false << int(mrOk);
    QTest::newRow("keypad Enter, OK alone") << ok << int(Qt::Key_Enter) << false << int(mrOk);
    // With OK alone there is no Cancel to press, so Esc gives mrOk. Closing the same box from the
    // title bar gives mrCancel.
    QTest::newRow("Esc, OK alone") << ok << int(Qt::Key_Escape) << false << int(mrOk);
    QTest::newRow("Enter, OK/Cancel") << okCancel << int(Qt::Key_Return) << false << int(mrOk);
    QTest::newRow("Esc, OK/Cancel") << okCancel << int(Qt::Key_Escape) << false << int(mrCancel);
    QTest::newRow("Enter, Yes/No") << yesNo << int(Qt::Key_Return) << false << int(mrYes);
    // Here Esc stands for No, again unlike the close button of the title bar, which gives
    // mrCancel.
    QTest::newRow("Esc, Yes/No") << yesNo << int(Qt::Key_Escape) << false << int(mrNo);
    QTest::newRow("Alt+N, Yes/No") << yesNo << int(Qt::Key_N) << true << int(mrNo);
    QTest::newRow("Alt+Y, Yes/No") << yesNo << int(Qt::Key_Y) << true << int(mrYes);
    QTest::newRow("Alt+C, OK/Cancel") << okCancel << int(Qt::Key_C) << true << int(mrCancel);
}

void TestMessageBox::keysPressTheirButtons() {
    QFETCH(MsgButtons, buttons);
    QFETCH(int, key);
    QFETCH(bool, alt);
    QFETCH(int, result);
    MessageDialog dialog(QStringLiteral("x"), MsgKind::Confirmation, buttons);
    QVERIFY(showActive(dialog));
    // The key goes where the user's key goes: to the widget with the focus.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    // A focus left in some other window would send the key there, so the target has to be the
    // dialog or something inside it.
    QVERIFY(target == &dialog || dialog.isAncestorOf(target));
    QTest::keyClick(target, static_cast<Qt::Key>(key), alt ? Qt::AltModifier : Qt::NoModifier);
    // An access key presses its button with a short animation, as a click
    // with the mouse looks.
    QTRY_VERIFY(!dialog.isVisible());
    // Read only after the dialog has closed, since the access key sets the result with a delay.
    QCOMPARE(dialog.result(), result);
}

// Push buttons in a Qt dialog normally take Enter when they have the focus, so Cancel would answer
// here. The dialog has to give Enter to OK all the same.
void TestMessageBox::enterPressesOkEvenWithFocusOnCancel() {
    MessageDialog dialog(QStringLiteral("x"), MsgKind::Confirmation, MsgButtons::OKCancel);
    QVERIFY(showActive(dialog));
    QPushButton* cancel = buttonWithCaption(dialog, QStringLiteral("&Cancel"));
    cancel->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), cancel);
    // The key goes to Cancel itself, so mrOk can come about only if the dialog sends Enter on to
    // its own button.
    QTest::keyClick(cancel, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(mrOk));
}

// The counterpart of Enter: Space belongs to the button with the focus, so the answer is mrNo and
// not the mrYes that Enter would give.
void TestMessageBox::spaceOnTheFocusedButtonPressesIt() {
    MessageDialog dialog(QStringLiteral("x"), MsgKind::Custom, MsgButtons::YesNo);
    QVERIFY(showActive(dialog));
    QPushButton* no = buttonWithCaption(dialog, QStringLiteral("&No"));
    no->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), no);
    QTest::keyClick(no, Qt::Key_Space);
    QCOMPARE(dialog.result(), int(mrNo));
}

void TestMessageBox::closingFromTheTitleBarCountsAsCancel_data() {
    QTest::addColumn<MsgButtons>("buttons");
    QTest::newRow("OK alone") << MsgButtons::OK;
    QTest::newRow("OK and Cancel") << MsgButtons::OKCancel;
    QTest::newRow("Yes and No") << MsgButtons::YesNo;
}

// Closing gives mrCancel for every set of buttons, even for OK alone and for Yes and No, which
// have no Cancel button. Callers of those boxes can therefore get a result that none of the
// buttons gives.
void TestMessageBox::closingFromTheTitleBarCountsAsCancel() {
    QFETCH(MsgButtons, buttons);
    MessageDialog dialog(QStringLiteral("x"), MsgKind::Custom, buttons);
    QVERIFY(showActive(dialog));
    // The title bar's close button reaches the window as a close request.
    QVERIFY(dialog.close());
    QCOMPARE(dialog.result(), int(mrCancel));
    QVERIFY(!dialog.isVisible());
}

void TestMessageBox::realBoxIsModalCentredAndReturnsTheButton() {
    // From here messageBox() opens a real dialog and returns only once it is closed.
    MessageBox::setTestMode(false);
    bool checked = false;
    // Has to be set up before the call, which blocks. The timer fires as soon as the box runs its
    // own event loop, and by then the dialog is the active modal widget.
    QTimer::singleShot(0, this, [&checked] {
        auto* dialog = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        const QRect screen = dialog->screen()->availableGeometry();
        // Measured on the frame, title bar included, against the part of the screen that is free
        // for windows.
        const QPoint offset = dialog->frameGeometry().center() - screen.center();
        QVERIFY2(
            qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
            qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));
        // Set after the checks, so the test below can tell that the lambda got past all of them.
        checked = true;
        // Comes last because it closes the box and lets messageBox() return; the dialog is not
        // touched after it.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const int answer =
        messageBox(QStringLiteral("Save?"), MsgKind::Confirmation, MsgButtons::OKCancel);
    QVERIFY(checked);
    // Esc on a box with OK and Cancel, so the caller gets the result of the dialog itself.
    QCOMPARE(answer, int(mrCancel));
    // A box that was really shown leaves no record.
    QVERIFY(MessageBox::records().isEmpty());
}

// Starts a QApplication of its own, so this program runs apart from the other tests and shares no
// state with them.
QTEST_MAIN(TestMessageBox)
#include "tst_platform_messagebox.moc"
