// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, pool discovery, the commands of the menus and the ways of closing.

#include "platform/HelpViewer.h"
#include "support/TestSupport.h"

#include <QMenu>
#include <QtTest>

using namespace vel;
using namespace vel::test;

// Drives the main window through start-up, menu commands and closing, each time on a program
// folder that the test fills itself. A test writes its pools first, then builds a Program and
// activates it, because the search for pools and the About box come with activation; tests that
// need the bare form leave that step out. What the program does is read from the form and from the
// static records of MessageBox and HelpViewer. Since those records also hold the start-up boxes,
// tests of later commands clear them before acting.
class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    void beforeAnyPool();
    void discovery_data();
    void discovery();
    void noPoolEndsTheProgram();
    void laterActivationsRepeatNothing();
    void closeAndExitAlike_data();
    void closeAndExitAlike();
    void itemsThatDoNothing();
    void aboutBox();
    void sharedAccessLetters();
    void helpCommands();
};

void TestAppStartup::beforeAnyPool() {
    ProgramFolder folder;
    // The program is built but not activated, so this is the form as constructed.
    Program program(folder);
    TMainForm& f = program.form();
    QCOMPARE(f.windowTitle(), QStringLiteral("Velmora"));
    for (Label* counter : {f.RightLabel, f.WrongLabel, f.UnAnsLabel})
        QCOMPARE(counter->caption(), QStringLiteral("000"));
    // Tag tells whether start-up has opened a pool: 0 here and when none is found, 1 after a
    // successful activation.
    QCOMPARE(f.Tag, 0);
    QCOMPARE(f.PoolLines.count(), 0);
    // The folder is taken over only on activation; the discovery test finds its path here
    // afterwards.
    QVERIFY(f.ProgramDir.isEmpty());
    for (MenuItem* item : {f.Novice1, f.Technician1, f.General1, f.Advanced1, f.Extra1})
        QVERIFY(!item->isEnabled());
}

void TestAppStartup::discovery_data() {
    QTest::addColumn<QStringList>("present");
    // The object names of the menu items that must be enabled; the others must be disabled.
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("opened");
    QTest::newRow("only Extra") << QStringList{"EXTRA.TST"} << QStringList{"Extra1"}
                                << "Extra - Element 4B";
    QTest::newRow("Novice and Extra") << QStringList{"NOVICE.TST", "EXTRA.TST"}
                                      << QStringList{"Novice1", "Extra1"} << "Novice - Element 2";
    // The files are written with Advanced first, yet General must open: the order of the classes
    // decides, not that of the files.
    QTest::newRow("General and Advanced")
        << QStringList{"ADVANCED.TST", "GENERAL.TST"} << QStringList{"General1", "Advanced1"}
        << "General - Element 3B";
    QTest::newRow("all five") << QStringList{"NOVICE.TST", "TECH.TST", "GENERAL.TST",
                                             "ADVANCED.TST", "EXTRA.TST"}
                              << QStringList{"Novice1", "Technician1", "General1", "Advanced1",
                                             "Extra1"}
                              << "Novice - Element 2";
    // On a file system that tells case apart, this passes only if the search ignores the case of
    // the name.
    QTest::newRow("lower-case names")
        << QStringList{"tech.tst"} << QStringList{"Technician1"} << "Technician - Element 3A";
}

void TestAppStartup::discovery() {
    QFETCH(QStringList, present);
    QFETCH(QStringList, enabled);
    QFETCH(QString, opened);
    ProgramFolder folder;
    for (const QString& name : present)
        folder.writePool(name, fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    QCOMPARE(f.Tag, 1);
    QCOMPARE(f.ProgramDir, folder.path());
    QCOMPARE(f.windowTitle(), opened);
    for (MenuItem* item : {f.Novice1, f.Technician1, f.General1, f.Advanced1, f.Extra1}) {
        QCOMPARE(item->isEnabled(), enabled.contains(item->objectName()));
        // mid(1) drops the access-key mark at the front, so "&Novice" is compared as "Novice" with
        // the start of the title "Novice - Element 2". Thus only the item of the open pool may be
        // checked.
        QCOMPARE(item->checked(), f.windowTitle().startsWith(item->text().mid(1)));
    }
    const QList<MessageBox::Record> boxes = MessageBox::records();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, MsgKind::Custom);
    QVERIFY(boxes[0].text.startsWith(QStringLiteral("Velmora 1.0 for Windows\r")));
}

void TestAppStartup::noPoolEndsTheProgram() {
    ProgramFolder folder;
    // The POOLS folder exists but holds no pool, so the case tested is a folder without pools, not
    // a missing one.
    folder.write(QStringLiteral("POOLS/readme.txt"), "not a pool");
    Program program(folder);
    // The spy must exist before activation, because the window closes during that call.
    QSignalSpy closed(&program.form(), &TMainForm::closed);
    program.activate();
    const QList<MessageBox::Record> boxes = MessageBox::records();
    QCOMPARE(boxes.size(), 2); // the About box, then the message; no save offer
    QCOMPARE(boxes[0].kind, MsgKind::Custom);
    QCOMPARE(boxes[1].kind, MsgKind::Information);
    QCOMPARE(boxes[1].buttons, MsgButtons::OK);
    // folder.path() ends in a slash, so POOLS follows it directly in the expected text.
    QCOMPARE(boxes[1].text, QStringLiteral("Sorry--can't find any question pool files.\r"
                                           "If these files (NOVICE.TST, TECH.TST, etc.)\r"
                                           "aren't in the POOLS subdirectory of the program,\r"
                                           "directory (i.e. ") +
                                folder.path() + QStringLiteral("POOLS),\rthe program can't run."));
    QCOMPARE(program->Tag, 0);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!program->isVisible());
}

void TestAppStartup::laterActivationsRepeatNothing() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    // Moving to question 2 leaves a trace: opening the pool again would put the window back on
    // question 1.
    program->NextBitBtn->click();
    MessageBox::clear();
    for (int k = 0; k < 3; ++k) {
        // The event is sent straight to the form, so the test does not depend on the window system
        // activating the window.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&program.form(), &activate);
    }
    QVERIFY(MessageBox::records().isEmpty());
    // The cast gives the expected value the type of QuestionNo for QCOMPARE.
    QCOMPARE(program->QuestionNo, int16_t(2));
}

void TestAppStartup::closeAndExitAlike_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("Close button") << "CloseBitBtn";
    QTest::newRow("Exit command") << "Exit1";
    QTest::newRow("title bar") << "window";
}

void TestAppStartup::closeAndExitAlike() {
    QFETCH(QString, way);
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    f.BBitBtn->click(); // a wrong answer, so that closing offers to save
    MessageBox::clear();
    // The answer is set before the window is closed, since the question is asked while it closes.
    MessageBox::setNextAnswer(mrCancel);
    QSignalSpy closed(&f, &TMainForm::closed);
    if (way == QLatin1String("CloseBitBtn"))
        f.CloseBitBtn->click();
    else if (way == QLatin1String("Exit1"))
        f.Exit1->click();
    else
        f.close();
    // Exactly one signal: the button and the command must not close the window a second time on
    // their way through the common path.
    QCOMPARE(closed.size(), 1);
    QVERIFY(!f.isVisible());
    const QList<MessageBox::Record> boxes = MessageBox::records();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Do you want to save this review?"));
    QCOMPARE(boxes[0].kind, MsgKind::Confirmation);
    QCOMPARE(boxes[0].buttons, MsgButtons::OKCancel);
    // Cancel writes nothing, and the window closed all the same.
    QVERIFY(!QFile::exists(folder.path() + QStringLiteral("review.Nov")));
}

void TestAppStartup::itemsThatDoNothing() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    // With an answer given there is a review that could be saved or lost, so a command that did
    // either would show below.
    f.CBitBtn->click();
    MessageBox::clear();
    // Taken after the answer, so that the comparison below sees only what the three commands
    // change.
    const QPixmap before = f.grab();
    for (MenuItem* item : {f.SaveAs1, f.Print1, f.PrintSetup1}) {
        QVERIFY(item->isEnabled());
        item->click();
    }
    QVERIFY(MessageBox::records().isEmpty());
    QVERIFY(HelpViewer::requests().isEmpty());
    QCOMPARE(f.grab().toImage(), before.toImage());
    QCOMPARE(f.WrongLabel->caption(), QStringLiteral("1"));
    QVERIFY(!QFile::exists(folder.path() + QStringLiteral("review.Nov")));
}

void TestAppStartup::aboutBox() {
    const QStringList lines = aboutText().split(QLatin1Char('\r'));
    // Twelve lines, the last of them empty: the text ends with a break.
    QCOMPARE(lines.size(), 12);
    QVERIFY(aboutText().endsWith(QLatin1Char('\r')));
    QCOMPARE(lines[0], QStringLiteral("Velmora 1.0 for Windows"));
    QVERIFY(lines[1].startsWith(QStringLiteral("by ")));
    for (int k = 0; k < 12; ++k)
        QCOMPARE(lines[k].isEmpty(), k == 3 || k == 6 || k == 9 || k == 11);
    // The lines of our own say what Velmora is, under which licence it may be
    // shared, and where problems go.
    QCOMPARE(lines.mid(1, 2), (QStringList{"by the Velmora project and its contributors", "2026"}));
    QCOMPARE(lines.mid(4, 2),
             (QStringList{"Velmora is a program for practising the written",
                          "amateur-radio licence examinations, question by question."}));
    QCOMPARE(lines.mid(7, 2),
             (QStringList{"It is free software under the GNU General Public License,",
                          "version 3 or later, and comes with no warranty (see LICENSE)."}));
    QCOMPARE(lines[10], QStringLiteral("Report problems in the project's issue tracker."));
    ProgramFolder folder;
    Program program(folder);
    // Without activation no About box has been shown yet, so the one recorded comes from this
    // click.
    program->About1->click();
    const QList<MessageBox::Record> boxes = MessageBox::records();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, MsgKind::Custom);
    QCOMPARE(boxes[0].buttons, MsgButtons::OK);
    QCOMPARE(boxes[0].helpContext, 0);
    QCOMPARE(boxes[0].text, aboutText());

    // The box as it is shown, with the focus on OK.
    MessageDialog dialog(aboutText(), MsgKind::Custom, MsgButtons::OK);
    // show() returns at once, unlike exec(), so the test can go on to examine the open box.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // value(0) gives a null pointer for an empty list, and the cast passes it on, so a box without
    // buttons fails the next check instead of crashing.
    auto* ok = qobject_cast<PushButton*>(dialog.buttons().value(0));
    QVERIFY(ok);
    // Qt treats focus gained by Tab as keyboard focus, the case in which styles draw the focus
    // rectangle.
    ok->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ok->hasFocus());
    const QString amiss = focusRectAmiss(ok->grab().toImage(), ok->focusRect(),
                                         ok->palette().color(QPalette::ButtonText));
    // An empty text means the rectangle is as it should be; otherwise the text becomes the failure
    // message.
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
    QVERIFY(dialog.grab().save(QDir::tempPath() + QStringLiteral("/velmora-about.png")));
}

void TestAppStartup::sharedAccessLetters() {
    ProgramFolder folder;
    QStringList lines = fourQuestionPool();
    // The line of question 1 is replaced by one that names a figure, so the figure button is in
    // view at once and can compete for its letter.
    lines[3] = QStringLiteral("1. Which lamp is lit in Figure N-1?");
    folder.writePool(QStringLiteral("NOVICE.TST"), lines);
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    QVERIFY(f.FigButton->isVisible());
    QApplication::setActiveWindow(&f);
    // Shortcuts reach only the active window, so the keys are held back until it is active.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    MessageBox::clear();
    // Alt+C answers C (wrong here: the key is A) and leaves the window open.
    QSignalSpy closed(&f, &TMainForm::closed);
    QTest::keyClick(&f, Qt::Key_C, Qt::AltModifier);
    // Waiting for the colour of a wrong answer shows that the key was handled; only then does the
    // count of zero closings mean anything.
    QTRY_COMPARE(f.CText->fontColor(), colors::gray);
    QCOMPARE(closed.size(), 0);
    QVERIFY(f.isVisible());
    // Alt+F opens the File menu, not the figure window.
    QTest::keyClick(&f, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(f.File1->isVisible());
    QVERIFY(f.isVisible());
    QVERIFY(!program.pic().isVisible());
    // An open menu is a popup that takes the input, so it is closed before the test ends.
    f.File1->close();
}

void TestAppStartup::helpCommands() {
    ProgramFolder folder;
    // No pool is opened, so the help commands must work without one.
    Program program(folder);
    setHelpFile(QStringLiteral("VELMORA.HLP"));
    TMainForm& f = program.form();
    f.Contents1->click();
    f.HowtoUseHelp1->click();
    f.SearchforHelpOn1->click();
    const QList<HelpViewer::Request> requests = HelpViewer::requests();
    // Three clicks make four requests, because the search command sends two.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0].command, HELP_CONTENTS);
    QCOMPARE(requests[1].command, HELP_HELPONHELP);
    // Search opens the contents first, then the search on top of them.
    QCOMPARE(requests[2].command, HELP_CONTENTS);
    QCOMPARE(requests[3].command, HELP_COMMAND);
    QCOMPARE(requests[3].macro, QStringLiteral("Search()"));
    for (const HelpViewer::Request& r : requests)
        QCOMPARE(r.file, QStringLiteral("VELMORA.HLP"));
}

QTEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
