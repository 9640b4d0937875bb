// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in its initial state: places, sizes, captions, fonts,
// colours, visibility, enabling, the menu tree, and a look at the picture.

#include "support/TestSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace vel;
using namespace vel::test;

// Compares the main window with a fixed description of itself: geometry, captions, fonts, menus,
// pictures, focus and a few pixels. Each test builds its own ProgramFolder and Program, so what
// one test clicks or answers does not reach the next. Tests that only read properties leave the
// window unshown, while those that need visibility, pixels or focus show or activate it first.
// Where questions are needed, the pool file is written before the Program is made. Two tests also
// leave a PNG of the window in the temporary folder.
class TestAppWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each test function and, for controls(), before each data row.
    void init() { recordPlatform(); }
    void controls_data();
    void controls();
    void windowFrame();
    void menuTree();
    void answerButtonsAndFonts();
    void picturesOnButtons();
    void statusWordsClearOfCounters();
    void tabOrder();
    void grabsWindow();
    void focusShowsOnEveryButton();
    void pictureButtonsSayWhatTheyDo();
};

void TestAppWindow::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("caption");
    const QString window = QStringLiteral("ClientArea");
    // The name serves twice, as the row's tag and as the object name that controls() looks up. A
    // row that stops after the size expects a visible, enabled control without a caption.
    auto row = [](const char* name, const QString& parent, int l, int t, int w, int h,
                  bool visible = true, bool enabled = true, const QString& caption = QString()) {
        QTest::newRow(name) << QString::fromLatin1(name) << parent << QRect(l, t, w, h) << visible
                            << enabled << caption;
    };
    // Places are relative to the parent, as geometry() gives them. PSubBitBtn at 4 within a panel
    // at 8 therefore begins at column 12 of the client area.
    row("TopOuterPanel", window, 8, 2, 616, 85);
    row("PSubBitBtn", "TopOuterPanel", 4, 4, 30, 27);
    row("NSubBitBtn", "TopOuterPanel", 35, 4, 30, 27);
    row("PGroupBitBtn", "TopOuterPanel", 4, 31, 30, 48);
    row("NGroupBitBtn", "TopOuterPanel", 35, 31, 30, 48);
    row("Panel1", "TopOuterPanel", 66, 4, 544, 75);
    row("SubEleText", "Panel1", 8, 6, 528, 20);
    row("GroupText", "Panel1", 8, 26, 528, 48);
    row("OuterPanel", window, 8, 92, 616, 298);
    row("NextBitBtn", "OuterPanel", 3, 3, 30, 27);
    row("PrevBitBtn", "OuterPanel", 3, 31, 30, 26);
    row("ABitBtn", "OuterPanel", 3, 58, 30, 56, true, true, "&A");
    row("BBitBtn", "OuterPanel", 3, 115, 30, 56, true, true, "&B");
    row("CBitBtn", "OuterPanel", 3, 172, 30, 56, true, true, "&C");
    row("DBitBtn", "OuterPanel", 3, 229, 30, 62, true, true, "&D");
    row("InnerPanel", "OuterPanel", 34, 4, 576, 288);
    row("QText", "InnerPanel", 8, 3, 566, 56);
    row("AText", "InnerPanel", 8, 60, 566, 56);
    row("BText", "InnerPanel", 8, 117, 566, 56);
    row("CText", "InnerPanel", 8, 174, 566, 56);
    row("DText", "InnerPanel", 8, 231, 566, 56);
    row("StatusPanel", window, 8, 396, 300, 33);
    row("RightLabel", "StatusPanel", 52, 7, 33, 16, true, true, "000");
    row("WrongLabel", "StatusPanel", 144, 7, 33, 16, true, true, "000");
    row("UnAnsLabel", "StatusPanel", 232, 7, 41, 16, true, true, "000");
    // Hidden but enabled: at the start the button is held back by its visibility alone.
    row("FigButton", window, 336, 396, 89, 33, false, true, "&Figure");
    row("CloseBitBtn", window, 484, 396, 89, 33, true, true, "&Close");
    // The four picture holders straddle the left edge: from -8 with a width of 17, columns 0 to 8
    // would be in view. Being hidden and disabled is what keeps them out of sight and out of use.
    row("FFBitBtn", window, -8, 120, 17, 20, false, false);
    row("RewBitBtn", window, -8, 152, 17, 20, false, false);
    row("FirstBitBtn", window, -8, 200, 17, 20, false, false);
    row("LastBitBtn", window, -8, 232, 17, 20, false, false);
}

void TestAppWindow::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(QString, caption);
    ProgramFolder folder;
    Program program(folder);
    // isVisible() is true only when all parents are shown too, so without this every row that
    // expects a visible control would fail.
    program->show();
    // The search goes through all levels by object name, so the parent is checked separately
    // below.
    auto* widget = program->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->isVisible(), visible);
    QCOMPARE(widget->isEnabled(), enabled);
    // Captions are compared for buttons and Labels only. For a plain panel the caption column has
    // no effect.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), caption);
    if (auto* label = qobject_cast<Label*>(widget))
        QCOMPARE(label->caption(), caption);
}

void TestAppWindow::windowFrame() {
    ProgramFolder folder;
    Program program(folder);
    TMainForm& f = program.form();
    // The window is shown before it is measured, so that the central widget has been given its
    // final size by the layout.
    f.show();
    QCOMPARE(f.centralWidget()->size(), QSize(631, 434));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The icon built into the program is the picture of the install, as
    // the window's pixmap of it would be.
    const QImage picture(QStringLiteral(VELMORA_ICON_PNG));
    // Stops here if the picture could not be read, since the comparisons below would then say
    // nothing about the icon.
    QVERIFY(!picture.isNull());
    QCOMPARE(f.windowIcon().availableSizes(), QList<QSize>{picture.size()});
    // Both sides pass through a QPixmap, so a change of pixel format on the way affects them alike
    // and only the picture itself can differ.
    QCOMPARE(f.windowIcon().pixmap(picture.size()).toImage(),
             QPixmap::fromImage(picture).toImage());
    // One label carries all three words. The runs of spaces leave room for the counters, which
    // statusWordsClearOfCounters() measures.
    QCOMPARE(f.StatusLabel->caption(), QStringLiteral("Right             Wrong             To Go"));
    QCOMPARE(f.StatusLabel->pos(), QPoint(8, 7));
    // The width depends on the font in use, so it is worked out from the label's own metrics
    // instead of being a fixed number.
    QCOMPARE(f.StatusLabel->width(),
             f.StatusLabel->fontMetrics().horizontalAdvance(f.StatusLabel->caption()));
}

void TestAppWindow::menuTree() {
    ProgramFolder folder;
    Program program(folder);
    TMainForm& f = program.form();
    const QList<QAction*> bar = f.menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    // The title of the File menu is padded with 22 spaces, which moves Help to the right on the
    // bar.
    QCOMPARE(bar[0]->text(), QStringLiteral("&File") + QString(22, QLatin1Char(' ')));
    QCOMPARE(bar[1]->text(), QStringLiteral("&Help"));
    QStringList file;
    // Each entry becomes "objectName=text" and each separator "-", so one comparison covers the
    // order, names, captions and separators together.
    for (QAction* a : f.File1->actions())
        file << (a->isSeparator() ? QStringLiteral("-")
                                  : a->objectName() + QLatin1Char('=') + a->text());
    QCOMPARE(file, (QStringList{"Novice1=&Novice", "Technician1=&Technician", "General1=&General",
                                "Advanced1=&Advanced", "Extra1=&Extra", "-", "Save1=&Save",
                                "SaveAs1=Save &As...", "-", "Print1=&Print...",
                                "PrintSetup1=P&rint Setup...", "-", "Exit1=E&xit"}));
    QStringList help;
    for (QAction* a : f.Help1->actions())
        help << (a->isSeparator() ? QStringLiteral("-")
                                  : a->objectName() + QLatin1Char('=') + a->text());
    QCOMPARE(help, (QStringList{"Contents1=&Contents", "SearchforHelpOn1=&Search for Help On...",
                                "HowtoUseHelp1=&How to Use Help", "-", "About1=&About..."}));
    // The entries have mnemonics, marked by &, but no shortcut keys.
    for (QAction* a : f.File1->actions() + f.Help1->actions())
        QVERIFY(a->shortcut().isEmpty());
}

void TestAppWindow::answerButtonsAndFonts() {
    ProgramFolder folder;
    Program program(folder);
    TMainForm& f = program.form();
    QCOMPARE(f.QText->font().pixelSize(), 13);
    QVERIFY(!f.QText->font().bold());
    QVERIFY(!f.AText->font().bold());
    // AText is left out because it is not bold, unlike the other three answers.
    for (Label* label : {f.BText, f.CText, f.DText, f.SubEleText, f.GroupText}) {
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pixelSize(), 13);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->fontColor(), colors::black);
    }
    // Arial is served by its metric-compatible face.
    QVERIFY2(QFontInfo(f.QText->font()).family().contains(QStringLiteral("Liberation Sans")) ||
                 QFontInfo(f.QText->font()).family() == QStringLiteral("Arial"),
             qPrintable(QFontInfo(f.QText->font()).family()));
    for (Label* label : {f.QText, f.AText, f.BText, f.CText, f.DText})
        QCOMPARE(label->size(), QSize(566, 56));
}

void TestAppWindow::picturesOnButtons() {
    ProgramFolder folder;
    Program program(folder);
    TMainForm& f = program.form();
    for (BitBtn* b :
         {f.NextBitBtn, f.PrevBitBtn, f.NSubBitBtn, f.PSubBitBtn, f.NGroupBitBtn, f.PGroupBitBtn}) {
        QVERIFY(!b->glyph().isNull());
        QVERIFY(b->text().isEmpty());
        // These buttons have no text, so the accessible name is what a screen reader has to go by.
        QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
    }
    QCOMPARE(f.NextBitBtn->glyph().source(), f.NSubBitBtn->glyph().source());
    QCOMPARE(f.PrevBitBtn->glyph().source(), f.PGroupBitBtn->glyph().source());
    // Without this, the two comparisons above would also pass if all the buttons carried one and
    // the same picture.
    QVERIFY(f.NextBitBtn->glyph().source() != f.PrevBitBtn->glyph().source());
    // The holders are never shown here, yet each must have its picture.
    for (BitBtn* holder : {f.FFBitBtn, f.RewBitBtn, f.FirstBitBtn, f.LastBitBtn})
        QVERIFY(!holder->glyph().isNull());
    for (BitBtn* b : {f.ABitBtn, f.BBitBtn, f.CBitBtn, f.DBitBtn, f.CloseBitBtn})
        QVERIFY(b->glyph().isNull());
}

// Works out where each word is drawn from the font metrics and checks that it ends before the next
// counter and starts after the previous one.
void TestAppWindow::statusWordsClearOfCounters() {
    // The words of the status line stand in the gaps the counters leave.
    ProgramFolder folder;
    Program program(folder);
    TMainForm& f = program.form();
    const QFontMetrics m = f.StatusLabel->fontMetrics();
    const QString text = f.StatusLabel->caption();
    const int x0 = f.StatusLabel->x();
    struct Word {
        QString word;
        int before, after; // the free span: after the previous box, before the next
    };
    // right() is the last column inside a box, hence the + 1. With the places in controls_data(),
    // RightLabel covers 52 to 84, so "Wrong" must fit from 85 to 144, and "To Go" from 177 to 232.
    const Word words[] = {
        {QStringLiteral("Right"), 0, f.RightLabel->x()},
        {QStringLiteral("Wrong"), f.RightLabel->geometry().right() + 1, f.WrongLabel->x()},
        {QStringLiteral("To Go"), f.WrongLabel->geometry().right() + 1, f.UnAnsLabel->x()},
    };
    for (const Word& w : words) {
        // The word starts where the text before it, spaces included, ends.
        const int start = x0 + m.horizontalAdvance(text.left(text.indexOf(w.word)));
        const int end = start + m.horizontalAdvance(w.word);
        QVERIFY2(start >= w.before && end <= w.after,
                 qPrintable(QStringLiteral("%1 at %2..%3, free %4..%5")
                                .arg(w.word)
                                .arg(start)
                                .arg(end)
                                .arg(w.before)
                                .arg(w.after)));
    }
}

// Follows the focus chain from the Close button. Twelve stops are collected but only the first
// eight are compared, so the order after FigButton is left open.
void TestAppWindow::tabOrder() {
    ProgramFolder folder;
    Program program(folder);
    TMainForm& f = program.form();
    QStringList chain;
    QWidget* w = f.CloseBitBtn;
    for (int k = 0; k < 12; ++k) {
        chain << w->objectName();
        w = w->nextInFocusChain();
        // The chain also links widgets that Tab does not stop at, so these are passed over. It
        // takes no account of visibility, which is why FigButton is listed although it is hidden.
        while (w && !(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
    }
    QCOMPARE(chain.mid(0, 8), (QStringList{"CloseBitBtn", "PrevBitBtn", "NextBitBtn", "ABitBtn",
                                           "BBitBtn", "CBitBtn", "DBitBtn", "FigButton"}));
}

void TestAppWindow::grabsWindow() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    f.BBitBtn->click();
    const QImage image = f.grab().toImage();
    // The name is fixed, so each run replaces the picture of the one before.
    const QString out = QDir::tempPath() + QStringLiteral("/velmora-main-window.png");
    QVERIFY(image.save(out));
    // The places of the panels and text areas show their colours.
    const int menu = f.centralWidget()->y();
    // Points are given in client area coordinates. The grab includes the menu bar, so they are
    // moved down by the height at which the central widget begins.
    auto at = [&](int x, int y) { return image.pixelColor(x, y + menu); };
    // StatusPanel ends at column 307 and FigButton starts at 336, so column 320 is bare window.
    QCOMPARE(at(320, 410), colors::btnFace);         // between the status panel and Figure
    // Panel1 starts at 74, 6 in the client area and its first label 8, 6 further in, so this point
    // is panel and not text.
    QCOMPARE(at(78, 9), colors::white);              // the title area
    // Within OuterPanel the buttons end at column 32 and InnerPanel starts at 34, which leaves
    // column 33 as the strip.
    QCOMPARE(at(8 + 33, 92 + 150), colors::desktop); // the strip behind the button column
    // InnerPanel starts at row 96 and QText three rows lower, so row 98 lies just above the label.
    QCOMPARE(at(342, 98), colors::white);            // the question area
}

void TestAppWindow::focusShowsOnEveryButton() {
    ProgramFolder folder;
    folder.writePool(QStringLiteral("NOVICE.TST"), fourQuestionPool());
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    // A widget has the keyboard focus only while its window is active, so the test waits for that
    // before it touches a button.
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.NextBitBtn->click(); // question 2: every arrow of the column can be used
    QStringList seen;
    for (PushButton* button : f.findChildren<PushButton*>()) {
        // A hidden or disabled button cannot take the focus. FigButton, PSubBitBtn and
        // PGroupBitBtn are missing from the list below for this reason.
        if (!button->isVisible() || !button->isEnabled())
            continue;
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2(button->hasFocus(), qPrintable(button->objectName()));
        // An empty text means that the focus rectangle is as it should be. Otherwise the text says
        // what is amiss and goes into the failure message.
        const QString amiss =
            focusRectAmiss(button->grab().toImage(), button->focusRect(), colors::black);
        QVERIFY2(amiss.isEmpty(), qPrintable(button->objectName() + QStringLiteral(": ") + amiss));
        seen << button->objectName();
    }
    // Sorting makes the comparison independent of the order in which the children are found.
    // Capitals sort before small letters, so NSubBitBtn comes before NextBitBtn.
    seen.sort();
    QCOMPARE(seen, (QStringList{"ABitBtn", "BBitBtn", "CBitBtn", "CloseBitBtn", "DBitBtn",
                                "NGroupBitBtn", "NSubBitBtn", "NextBitBtn", "PrevBitBtn"}));
    // The window as a learner sees it with the focus on Next.
    f.NextBitBtn->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.NextBitBtn->hasFocus());
    QVERIFY(f.grab().save(QDir::tempPath() + QStringLiteral("/velmora-focus-on-next.png")));
}

void TestAppWindow::pictureButtonsSayWhatTheyDo() {
    ProgramFolder folder;
    Program program(folder);
    TMainForm& f = program.form();
    // Each hint must appear both as the tool tip and as the accessible name, in the same words.
    const QList<QPair<BitBtn*, QString>> hints = {
        {f.NSubBitBtn, QStringLiteral("Next sub-element")},
        {f.PSubBitBtn, QStringLiteral("Previous sub-element")},
        {f.NGroupBitBtn, QStringLiteral("Next group")},
        {f.PGroupBitBtn, QStringLiteral("Previous group")},
        {f.NextBitBtn, QStringLiteral("Next question")},
        {f.PrevBitBtn, QStringLiteral("Previous question")},
    };
    for (const auto& [button, hint] : hints) {
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->accessibleName(), hint);
    }
}

// The class is declared in a .cpp file, so its moc output has to be included below it or the
// meta-object code would be missing from the build.
QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
