// SPDX-License-Identifier: GPL-3.0-or-later
// The plain controls: labels that show plain text in a fixed box, bevelled
// panels, and menu items whose check mark only the program sets.

#include "platform/BitBtn.h"
#include "platform/Controls.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace vel;
using vel::test::focusRectAmiss;

namespace {

// The columns between the leftmost and the rightmost dark pixel.
int inkWidth(QWidget& widget) {
    // The widget is rendered without being shown. A pixel counts as dark below the middle grey of
    // 128, so the pale edges of smoothed letters are left out.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both limits start past the opposite edge. Dark columns 3 to 9 give 9 - 3 + 1 = 7, and with
    // no dark pixel right stays less than left and the result is 0.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return right < left ? 0 : right - left + 1;
}

// The label belongs to its parent. Its white ground makes the text the only dark thing in it, and
// 300 pixels leave room for the short captions to be measured uncut.
Label* whiteLabel(QWidget* parent, const QString& caption) {
    auto* label = new Label(parent);
    label->setBackground(Qt::white);
    label->setGeometry(0, 0, 300, 20);
    label->setCaption(caption);
    return label;
}

// Every call renders the widget afresh, so it sees changes made since the last one. The
// coordinates must lie inside the widget.
QColor pixel(QWidget& widget, int x, int y) {
    return widget.grab().toImage().pixelColor(x, y);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself but fills the table for the slot of the same name.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void focusRectIsEveryOtherPixel();
    void buttonShowsItsFocusAsADottedRectangle_data();
    void buttonShowsItsFocusAsADottedRectangle();
    void labelShowsMarkupAndAmpersandsAsTheyStand_data();
    void labelShowsMarkupAndAmpersandsAsTheyStand();
    void labelAmpersandIsNoAccessKey();
    void labelKeepsItsSize();
    void labelWrapsAndCutsOff();
    void labelAlignsTopLeftUnlessSet();
    void labelColours();

    void panelPaintsBorderAndBevels();
    void panelWithoutBevelsIsFilled();
    void panelBevelCornersTakeTheShadowColour();
    void panelFrameInset_data();
    void panelFrameInset();
    void panelCaptionLiesUnderTheChildren();

    void menuItemCheckMarkChangesOnlyWhenSet_data();
    void menuItemCheckMarkChangesOnlyWhenSet();
    void menuItemClickRunsTheCommandOnce();
    void disabledMenuItemDoesNothing();
    void menuItemChosenFromItsMenu();
};

void TestControls::labelShowsMarkupAndAmpersandsAsTheyStand_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plainEquivalent");
    // Each caption must take more room than what markup or an access key
    // would have made of it.
    QTest::newRow("bold markup") << QStringLiteral("<b>x</b>") << QStringLiteral("x");
    QTest::newRow("access key") << QStringLiteral("&A") << QStringLiteral("A");
    QTest::newRow("entity") << QStringLiteral("&amp;") << QStringLiteral("&");
    // Read as markup this would be two lines, each about as wide as one letter, so a single "a" is
    // the width to beat.
    QTest::newRow("line break tag") << QStringLiteral("a<br>b") << QStringLiteral("a");
}

void TestControls::labelShowsMarkupAndAmpersandsAsTheyStand() {
    QFETCH(QString, caption);
    QFETCH(QString, plainEquivalent);
    QWidget window;
    // The two labels share one place in the window, but each is rendered by itself, so neither
    // hides the other.
    Label* label = whiteLabel(&window, caption);
    Label* other = whiteLabel(&window, plainEquivalent);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->caption(), caption);
    // The caption has to be strictly wider. If the tags or the ampersand were taken out, both
    // labels would show about the same ink and the check would fail.
    QVERIFY2(inkWidth(*label) > inkWidth(*other),
             qPrintable(QStringLiteral("%1 vs %2").arg(inkWidth(*label)).arg(inkWidth(*other))));
}

void TestControls::labelAmpersandIsNoAccessKey() {
    QWidget window;
    Label* label = whiteLabel(&window, QStringLiteral("&Q"));
    auto* target = new QLineEdit(&window);
    target->move(0, 40);
    auto* first = new QLineEdit(&window);
    first->move(0, 80);
    // In a QLabel, an ampersand together with a buddy makes a shortcut that moves the focus to the
    // buddy. The buddy is set here so that an access key, if there were one, would have a visible
    // effect.
    label->setBuddy(target);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts on the field that is not the buddy, so a move to the buddy would show.
    first->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), first);
    // keyClick() delivers the key before it returns, so the focus can be compared straight away.
    QTest::keyClick(&window, Qt::Key_Q, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), first);
}

void TestControls::labelKeepsItsSize() {
    QWidget window;
    Label* label = whiteLabel(&window, QString());
    label->setGeometry(8, 3, 566, 56);
    // 500 letters are far too many for one line of 566 pixels, and a single letter needs almost
    // nothing. The box must neither grow for the one nor shrink for the other.
    label->setCaption(QString(500, QLatin1Char('W')));
    QCOMPARE(label->geometry(), QRect(8, 3, 566, 56));
    label->setCaption(QStringLiteral("x"));
    QCOMPARE(label->geometry(), QRect(8, 3, 566, 56));
    // Fixed policies keep a layout from stretching or squeezing the label as well.
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void TestControls::labelWrapsAndCutsOff() {
    QWidget window;
    Label* label = whiteLabel(&window, QString());
    // Ten words do not fit on one line of 120 pixels, while the height leaves room for several
    // lines.
    label->setGeometry(0, 0, 120, 100);
    QVERIFY(label->wordWrap());
    const QImage empty = label->grab().toImage();
    label->setCaption(QStringLiteral("one two three four five six seven eight nine ten"));
    const QImage image = label->grab().toImage();
    // Several lines of ink.
    int inkedRows = 0;
    // A row counts once, however many dark pixels it has, hence the break at the first one.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++inkedRows;
                break;
            }
        }
    }
    // A single line of text can ink no more rows than the font's height, so a larger count means
    // at least two lines.
    QVERIFY(inkedRows > label->fontMetrics().height());
    QCOMPARE(empty.size(), image.size());
}

void TestControls::labelAlignsTopLeftUnlessSet() {
    Label label;
    QCOMPARE(label.alignment(), Qt::AlignLeft | Qt::AlignTop);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QCOMPARE(label.alignment(), Qt::AlignHCenter | Qt::AlignTop);
    // Setting a caption must not put the alignment back to its default.
    label.setCaption(QStringLiteral("000"));
    QCOMPARE(label.alignment(), Qt::AlignHCenter | Qt::AlignTop);
}

void TestControls::labelColours() {
    QWidget window;
    // U+2588 is a solid block. Its inside is painted in the pure font colour, whereas thin letters
    // might have nothing but blended edge pixels, and the search for exact red would miss them.
    Label* label = whiteLabel(&window, QStringLiteral("\u2588\u2588\u2588\u2588"));
    label->resize(120, 30);
    label->setFontColor(colors::red);
    QCOMPARE(label->fontColor(), colors::red);
    // The font colour is also the palette's WindowText, so code that reads the palette sees the
    // same colour.
    QCOMPARE(label->palette().color(QPalette::WindowText), colors::red);
    label->setBackground(colors::desktop);
    QVERIFY(label->autoFillBackground());
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The last pixel of the 120 x 30 box lies well away from the text at the top left, so it shows
    // the background alone.
    QCOMPARE(image.pixelColor(119, 29), colors::desktop);
    bool redInk = false;
    for (int y = 0; y < image.height() && !redInk; ++y) {
        for (int x = 0; x < image.width() && !redInk; ++x)
            redInk = image.pixelColor(x, y) == colors::red;
    }
    QVERIFY(redInk);
}

void TestControls::panelPaintsBorderAndBevels() {
    Panel panel;
    panel.setGeometry(0, 0, 40, 30);
    // The frame is 1 pixel of border, 2 of outer bevel and 2 of inner bevel, so the fill begins at
    // column and row 5.
    panel.setBevels(Panel::Bevel::Raised, Panel::Bevel::Lowered, 2, true);
    panel.setColor(colors::desktop);
    const int w = 40;
    const int h = 30;
    // Single black border.
    QCOMPARE(pixel(panel, 0, 0), colors::black);
    QCOMPARE(pixel(panel, w - 1, h - 1), colors::black);
    QCOMPARE(pixel(panel, w / 2, 0), colors::black);
    QCOMPARE(pixel(panel, 0, h / 2), colors::black);
    // Raised outer bevel, two pixels: white at the top and left, grey at the
    // bottom and right.
    for (int i : {1, 2}) {
        // The probes sit in the middle of each side, away from the corners where light and dark
        // edges meet. For the lower side, i = 1 and 2 give rows 28 and 27.
        QCOMPARE(pixel(panel, w / 2, i), colors::btnHighlight);
        QCOMPARE(pixel(panel, i, h / 2), colors::btnHighlight);
        QCOMPARE(pixel(panel, w / 2, h - 1 - i), colors::btnShadow);
        QCOMPARE(pixel(panel, w - 1 - i, h / 2), colors::btnShadow);
    }
    // Lowered inner bevel, two pixels: the other way round.
    for (int i : {3, 4}) {
        // The inner bevel follows directly on the outer one: rows 3 and 4 from the top, rows 26
        // and 25 at the bottom.
        QCOMPARE(pixel(panel, w / 2, i), colors::btnShadow);
        QCOMPARE(pixel(panel, i, h / 2), colors::btnShadow);
        QCOMPARE(pixel(panel, w / 2, h - 1 - i), colors::btnHighlight);
        QCOMPARE(pixel(panel, w - 1 - i, h / 2), colors::btnHighlight);
    }
    // Filled inside.
    QCOMPARE(pixel(panel, 5, 5), colors::desktop);
    QCOMPARE(pixel(panel, w / 2, h / 2), colors::desktop);
    QCOMPARE(pixel(panel, w - 6, h - 6), colors::desktop);
}

void TestControls::panelWithoutBevelsIsFilled() {
    Panel panel;
    panel.setGeometry(0, 0, 20, 20);
    // The bevel width is 1 here, but with both bevels set to None it must add nothing to the
    // frame.
    panel.setBevels(Panel::Bevel::None, Panel::Bevel::None, 1, false);
    panel.setColor(colors::white);
    const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            QCOMPARE(image.pixelColor(x, y), colors::white);
    }
    QCOMPARE(panel.frameInset(), 0);
}

void TestControls::panelBevelCornersTakeTheShadowColour() {
    Panel panel;
    panel.setGeometry(0, 0, 20, 20);
    panel.setBevels(Panel::Bevel::Raised, Panel::Bevel::None, 1, false);
    panel.setColor(colors::btnFace);
    // A raised edge is light at the top and left and dark at the bottom and right. At (19, 0) and
    // (0, 19) the two meet, and the dark one must win. Only the top-left corner stays light.
    QCOMPARE(pixel(panel, 0, 0), colors::btnHighlight);
    QCOMPARE(pixel(panel, 19, 0), colors::btnShadow);
    QCOMPARE(pixel(panel, 0, 19), colors::btnShadow);
    QCOMPARE(pixel(panel, 19, 19), colors::btnShadow);
    QCOMPARE(pixel(panel, 1, 1), colors::btnFace);
}

void TestControls::panelFrameInset_data() {
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("bevelWidth");
    QTest::addColumn<bool>("border");
    QTest::addColumn<int>("borderWidth");
    QTest::addColumn<int>("inset");
    // 1 for the border plus 2 for each of the two bevels makes 5.
    QTest::newRow("window bands") << 1 << 2 << 2 << true << 0 << 5;
    // Without bevels the width of 2 is not counted, so the inset is 0.
    QTest::newRow("plain") << 0 << 0 << 2 << false << 0 << 0;
    QTest::newRow("outer only") << 1 << 0 << 3 << false << 0 << 3;
    // The gap is counted once, between the bevels: 1 + 4 + 1 = 6.
    QTest::newRow("gap between bevels") << 1 << 2 << 1 << false << 4 << 6;
}

void TestControls::panelFrameInset() {
    QFETCH(int, outer);
    QFETCH(int, inner);
    QFETCH(int, bevelWidth);
    QFETCH(bool, border);
    QFETCH(int, borderWidth);
    QFETCH(int, inset);
    Panel panel;
    panel.setGeometry(0, 0, 30, 30);
    // The table holds the bevels as plain numbers, which are turned into the enumeration here. The
    // rows rely on 0 meaning no bevel.
    panel.setBevels(static_cast<Panel::Bevel>(outer), static_cast<Panel::Bevel>(inner), bevelWidth,
                    border, borderWidth);
    panel.setColor(colors::desktop);
    QCOMPARE(panel.frameInset(), inset);
    // The fill starts right inside the frame.
    QCOMPARE(pixel(panel, inset, 15), colors::desktop);
    // With an inset of 0 there is no column to the left to look at. A row with a gap passes
    // whatever that pixel holds, so the inset check above is what tests it.
    if (inset > 0)
        QVERIFY(pixel(panel, inset - 1, 15) != colors::desktop || borderWidth > 0);
}

void TestControls::panelCaptionLiesUnderTheChildren() {
    Panel panel;
    panel.setGeometry(0, 0, 200, 40);
    panel.setBevels(Panel::Bevel::None, Panel::Bevel::None, 1, false);
    panel.setColor(colors::white);
    panel.setCaption(QStringLiteral("\u2588\u2588\u2588"));
    QImage image = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The three blocks are centred in the 200 x 40 panel, so they cover its middle and leave the
    // left end white.
    QVERIFY(qGray(image.pixel(100, 20)) < 128);
    QCOMPARE(image.pixelColor(5, 20), colors::white);
    auto* child = new Label(&panel);
    // The child covers columns 60 to 139 and has no caption, so its plain red must replace the
    // dark ink at (100, 20).
    child->setBackground(colors::red);
    child->setGeometry(60, 0, 80, 40);
    image = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.pixelColor(100, 20), colors::red);
}

void TestControls::menuItemCheckMarkChangesOnlyWhenSet_data() {
    QTest::addColumn<bool>("checked");
    QTest::newRow("unchecked item") << false;
    QTest::newRow("checked item") << true;
}

void TestControls::menuItemCheckMarkChangesOnlyWhenSet() {
    QFETCH(bool, checked);
    MenuItem item(QStringLiteral("&Novice"), nullptr);
    item.setItemChecked(checked);
    QCOMPARE(item.isChecked(), checked);
    // What others connected to the action see when it is triggered is the
    // mark as the program set it.
    bool seenInCommand = !checked;
    // The flag starts as the opposite of the expected mark, so the comparison below fails if the
    // command never runs.
    connect(&item, &MenuItem::chosen, this, [&] { seenInCommand = item.isChecked(); });
    // QAction::trigger() flips a checkable action before it tells anyone, so this is where the
    // mark could change by itself. Both ways of reading it must still give the value that was set.
    item.trigger();
    QCOMPARE(item.checked(), checked);
    QCOMPARE(item.isChecked(), checked);
    QCOMPARE(seenInCommand, checked);
    item.click();
    QCOMPARE(item.isChecked(), checked);

    // The mark set by the program must hold in the other direction too, and survive another
    // trigger.
    item.setItemChecked(!checked);
    QCOMPARE(item.isChecked(), !checked);
    item.trigger();
    QCOMPARE(item.isChecked(), !checked);
}

void TestControls::menuItemClickRunsTheCommandOnce() {
    MenuItem item(QStringLiteral("&About..."), nullptr);
    QSignalSpy chosen(&item, &MenuItem::chosen);
    // click() and trigger() are separate ways to the same command. Each must emit chosen exactly
    // once, so the count goes from 1 to 2.
    item.click();
    QCOMPARE(chosen.count(), 1);
    item.trigger();
    QCOMPARE(chosen.count(), 2);
}

void TestControls::disabledMenuItemDoesNothing() {
    MenuItem item(QStringLiteral("&Extra"), nullptr);
    item.setEnabled(false);
    QSignalSpy chosen(&item, &MenuItem::chosen);
    item.click();
    item.trigger();
    QCOMPARE(chosen.count(), 0);
    // Enabling the item again shows that the spy was connected all along and that the zero above
    // came from the disabled state.
    item.setEnabled(true);
    item.click();
    QCOMPARE(chosen.count(), 1);
}

void TestControls::menuItemChosenFromItsMenu() {
    QMenu menu;
    auto* item = new MenuItem(QStringLiteral("&General"), &menu);
    item->setItemChecked(true);
    menu.addAction(item);
    QSignalSpy chosen(item, &MenuItem::chosen);
    // popup() returns at once, unlike exec(), so the test can go on and click in the open menu.
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The item's rectangle is given in the menu's own coordinates, which is what mouseClick()
    // expects.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    QTRY_COMPARE(chosen.count(), 1);
    // A choice with the mouse must leave the mark as it was, just as trigger() does.
    QVERIFY(item->isChecked());
}

void TestControls::focusRectIsEveryOtherPixel() {
    QImage image(12, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&image);
        drawFocusRect(painter, QRect(2, 3, 7, 5), Qt::black);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The rectangle at (2, 3), 7 wide and 5 high, has its outline on columns 2 and 8 and
            // on rows 3 and 7.
            const bool onOutline =
                (x == 2 || x == 8) ? (y >= 3 && y <= 7) : (x > 2 && x < 8 && (y == 3 || y == 7));
            const bool inked = image.pixelColor(x, y) == QColor(Qt::black);
            // The dots follow the coordinates of the image and not the corner of the rectangle:
            // (2, 3) adds up to 5 and stays blank, while (3, 3) adds up to 6 and is inked.
            QVERIFY2(inked == (onOutline && (x + y) % 2 == 0),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
    // The helper returns an empty text if the outline is right. It is tried here on an image
    // already checked pixel by pixel, since the button test below relies on it.
    QCOMPARE(focusRectAmiss(image, QRect(2, 3, 7, 5), Qt::black), QString());
    // A rectangle too small to draw leaves everything as it was.
    QImage blank(4, 4, QImage::Format_RGB32);
    blank.fill(Qt::white);
    {
        QPainter painter(&blank);
        drawFocusRect(painter, QRect(1, 1, 0, 0), Qt::black);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(blank.pixelColor(x, y), QColor(Qt::white));
}

void TestControls::buttonShowsItsFocusAsADottedRectangle_data() {
    // The kind picks the class of button and what it shows. The colours vary because the dots are
    // expected in the colour of the button's text, on light and dark faces alike.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("face");
    QTest::newRow("plain button, black text")
        << "plain" << QSize(89, 33) << QColor(Qt::black) << QColor(192, 192, 192);
    QTest::newRow("picture button with a caption")
        << "caption" << QSize(30, 56) << QColor(Qt::black) << QColor(192, 192, 192);
    QTest::newRow("picture button with a picture only")
        << "picture" << QSize(30, 27) << QColor(Qt::black) << QColor(192, 192, 192);
    QTest::newRow("text in another colour")
        << "plain" << QSize(60, 24) << QColor(0, 0, 160) << QColor(230, 230, 200);
    QTest::newRow("white text on a dark face")
        << "caption" << QSize(40, 30) << QColor(Qt::white) << QColor(40, 40, 40);
}

void TestControls::buttonShowsItsFocusAsADottedRectangle() {
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QColor, text);
    QFETCH(QColor, face);
    QWidget window;
    PushButton* button = nullptr;
    // Either branch leaves a button owned by the window, and the rest of the test treats both
    // classes alike.
    if (kind == QLatin1String("plain")) {
        button = new PushButton(QStringLiteral("&Figure"), &window);
    } else {
        auto* bitBtn = new BitBtn(&window);
        if (kind == QLatin1String("caption")) {
            bitBtn->setText(QStringLiteral("&A"));
        } else {
            QImage picture(32, 16, QImage::Format_RGB32);
            picture.fill(QColor(128, 128, 0));
            picture.setPixelColor(8, 8, Qt::red);
            bitBtn->setGlyph(Glyph(picture));
        }
        button = bitBtn;
    }
    // A second widget is needed to hold the focus while the button is looked at without it.
    auto* other = new QLineEdit(&window);
    other->move(0, 100);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, text);
    // Button and Window get the same colour, so the face looks the same whichever of the two is
    // used to fill it.
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Window, face);
    button->setPalette(palette);
    button->setGeometry(QRect(QPoint(10, 10), size));
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), other);
    const QRect inside = button->focusRect();
    // The rectangle lies 4 pixels inside each edge. For a button of 89 x 33 it starts at (4, 4)
    // and is 81 x 25.
    QCOMPARE(inside, QRect(QPoint(0, 0), size).adjusted(4, 4, -4, -4));
    // Without the focus the helper must find something wrong. This also shows that the check after
    // it can fail.
    QVERIFY(!focusRectAmiss(button->grab().toImage(), inside, text).isEmpty());

    // The focus is given as the Tab key would give it, since a style may treat focus from the
    // keyboard differently.
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    const QString amiss = focusRectAmiss(button->grab().toImage(), inside, text);
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
}

QTEST_MAIN(TestControls)
#include "tst_platform_controls.moc"
