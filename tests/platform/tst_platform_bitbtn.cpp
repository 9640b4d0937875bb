// SPDX-License-Identifier: GPL-3.0-or-later
// Picture buttons: the glyph's two halves, its transparent colour, the
// disabled image on a disabled button, and copying a glyph.

#include "platform/BitBtn.h"

#include <QPainter>
#include <QtTest>

using namespace vel;

namespace {

// Each colour marks one thing: olive is the ground, which also fills the bottom-left pixel, green
// occurs only in the normal half and blue only in the disabled half. Counting green or blue
// therefore tells which half was drawn.
const QColor olive(128, 128, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor face(192, 192, 192);

// A 32 x 16 picture on an olive ground: a green 6 x 6 square centred in the
// normal half, a blue one in the disabled half, and an olive pixel inside
// each square that must come out transparent too.
QImage testPicture() {
    // RGB32 has no alpha channel, so a transparent pixel found in a glyph later comes from the
    // glyph's own work and not from the picture.
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(olive);
    // Rows and columns 5 to 10 leave five pixels free on every side of a 16 x 16 half. In the
    // disabled half the square covers columns 21 to 26 of the whole picture.
    for (int y = 5; y < 11; ++y) {
        for (int x = 5; x < 11; ++x) {
            picture.setPixelColor(x, y, green);
            picture.setPixelColor(16 + x, y, blue);
        }
    }
    // The hole leaves 6 x 6 - 1 = 35 coloured pixels in each square, a count the disabled button's
    // test relies on.
    picture.setPixelColor(7, 7, olive);
    picture.setPixelColor(16 + 7, 7, olive);
    return picture;
}

// QColor::rgb() reports the alpha as opaque, so two colours match here on red, green and blue
// alone.
int countPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == color.rgb())
                ++count;
        }
    }
    return count;
}

// The button as it appears, on a button face, with the style's own drawing.
QImage appearance(BitBtn& button) {
    // grab() renders the widget even if it was never shown, so these tests need no window on the
    // screen.
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestBitBtn : public QObject {
    Q_OBJECT
private slots:
    void halvesAreSplitAtTheMiddle();
    void bottomLeftColourIsTransparentInBothHalves_data();
    void bottomLeftColourIsTransparentInBothHalves();
    void narrowPictureServesBothStates();
    void nullPictureGivesNoGlyph();
    void xpmPictureIsRead();
    void buttonWithoutCaptionShowsGlyphCentred();
    void disabledButtonShowsTheDisabledImage();
    void copiedGlyphIsIndependentOfItsSource();
    void clearingTheGlyphLeavesTheCaptionAlone();
    void captionAccessLetterPressesTheButton();
};

void TestBitBtn::halvesAreSplitAtTheMiddle() {
    // Source column 21 becomes column 5 of the disabled half, so (5, 5) is the top-left corner of
    // the square in both halves. A split one column off would show the ground there.
    const Glyph glyph(testPicture());
    QCOMPARE(glyph.normal().size(), QSize(16, 16));
    QCOMPARE(glyph.disabled().size(), QSize(16, 16));
    const QImage normal = glyph.normal().toImage();
    const QImage disabled = glyph.disabled().toImage();
    QCOMPARE(normal.pixelColor(5, 5).rgb(), green.rgb());
    QCOMPARE(countPixels(normal, blue), 0);
    QCOMPARE(disabled.pixelColor(5, 5).rgb(), blue.rgb());
    QCOMPARE(countPixels(disabled, green), 0);
    QCOMPARE(glyph.source().size(), QSize(32, 16));
}

void TestBitBtn::bottomLeftColourIsTransparentInBothHalves_data() {
    QTest::addColumn<QColor>("ground");
    QTest::newRow("olive ground") << olive;
    QTest::newRow("any ground colour") << QColor(12, 34, 56);
}

void TestBitBtn::bottomLeftColourIsTransparentInBothHalves() {
    QFETCH(QColor, ground);
    QImage picture = testPicture();
    // The holes inside the squares are repainted along with the ground, so they must turn
    // transparent for either ground colour.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (picture.pixelColor(x, y) == olive)
                picture.setPixelColor(x, y, ground);
        }
    }
    // Olive elsewhere in the picture is an ordinary colour when the
    // bottom-left pixel has another one.
    if (ground != olive)
        picture.setPixelColor(10, 10, olive);
    const Glyph glyph(picture);
    // The points are the two opposite corners of the half, the hole at (7, 7), and (6, 6), which
    // is part of the square and must stay opaque.
    for (const QPixmap& half : {glyph.normal(), glyph.disabled()}) {
        const QImage image = half.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(image.pixel(0, 15)), 0);
        QCOMPARE(qAlpha(image.pixel(15, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(7, 7)), 0);
        QCOMPARE(qAlpha(image.pixel(6, 6)), 255);
    }
    const QImage normal = glyph.normal().toImage().convertToFormat(QImage::Format_ARGB32);
    // (10, 10) is the last pixel of the green square. It was painted olive only if the ground has
    // another colour, so the check is left out for the olive row.
    if (ground != olive)
        QCOMPARE(normal.pixelColor(10, 10), olive);
    // The source keeps the picture as it was given.
    QCOMPARE(glyph.source().pixelColor(0, 15).rgb(), ground.rgb());
}

void TestBitBtn::narrowPictureServesBothStates() {
    // The picture is as wide as it is high, so there is no second half to split off. The single
    // green pixel keeps the comparison below from being one of two blank images.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(olive);
    picture.setPixelColor(8, 8, green);
    const Glyph glyph(picture);
    QCOMPARE(glyph.normal().size(), QSize(16, 16));
    QCOMPARE(glyph.disabled().toImage(), glyph.normal().toImage());
}

void TestBitBtn::nullPictureGivesNoGlyph() {
    // A glyph made from nothing and one made from a null image must both report themselves as
    // null.
    QVERIFY(Glyph().isNull());
    QVERIFY(Glyph(QImage()).isNull());
}

void TestBitBtn::xpmPictureIsRead() {
    // The header means 4 wide, 2 high, 2 colours and 1 character a pixel. Split at column 2, the
    // normal half is "r." over "..", and the disabled half is ".r" over "r.". The bottom-left
    // character is the ground, so the dots become transparent.
    static const char* const xpm[] = {
        "4 2 2 1", ". c #808000", "r c #FF0000", "r..r", "..r.",
    };
    const Glyph glyph = Glyph::fromXpm(xpm);
    QCOMPARE(glyph.normal().size(), QSize(2, 2));
    const QImage normal = glyph.normal().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(normal.pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(qAlpha(normal.pixel(1, 0)), 0);
    const QImage disabled = glyph.disabled().toImage().convertToFormat(QImage::Format_ARGB32);
    // These are pixels (3, 0) and (2, 1) of the whole picture, each moved left by the two columns
    // of the normal half.
    QCOMPARE(disabled.pixelColor(1, 0), QColor(255, 0, 0));
    QCOMPARE(disabled.pixelColor(0, 1), QColor(255, 0, 0));
    QCOMPARE(qAlpha(disabled.pixel(0, 0)), 0);
}

void TestBitBtn::buttonWithoutCaptionShowsGlyphCentred() {
    BitBtn button;
    button.setGlyph(Glyph(testPicture()));
    button.resize(30, 48);
    const QImage image = appearance(button);
    // The green square, 6 x 6, lies about the centre.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    // The limits start outside the image and crossed over, so a button without any green gives a
    // width of -1 - 99 + 1 = -99 and fails the size check.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() != green.rgb())
                continue;
            minX = qMin(minX, x);
            maxX = qMax(maxX, x);
            minY = qMin(minY, y);
            maxY = qMax(maxY, y);
        }
    }
    QCOMPARE(maxX - minX + 1, 6);
    QCOMPARE(maxY - minY + 1, 6);
    // A 16 x 16 image centred in 30 x 48 starts at (7, 16), which puts the square at columns 12 to
    // 17 and rows 21 to 26. The middles are then 15 and 24, and one pixel of difference is
    // allowed.
    QVERIFY(qAbs((minX + maxX + 1) / 2 - 15) <= 1);
    QVERIFY(qAbs((minY + maxY + 1) / 2 - 24) <= 1);
    QCOMPARE(countPixels(image, olive), 0);
}

void TestBitBtn::disabledButtonShowsTheDisabledImage() {
    BitBtn button;
    button.setGlyph(Glyph(testPicture()));
    button.resize(30, 27);
    QImage image = appearance(button);
    // While the button is enabled, blue must be absent as well as green present.
    QVERIFY(countPixels(image, green) > 0);
    QCOMPARE(countPixels(image, blue), 0);

    button.setEnabled(false);
    image = appearance(button);
    QCOMPARE(countPixels(image, green), 0);
    // The disabled image as drawn, not a greyed copy of the normal one.
    QCOMPARE(countPixels(image, blue), 6 * 6 - 1);

    // Enabling the button again must bring the normal image back, so the switch works in both
    // directions.
    button.setEnabled(true);
    QVERIFY(countPixels(appearance(button), green) > 0);
}

void TestBitBtn::copiedGlyphIsIndependentOfItsSource() {
    BitBtn holder;
    holder.setGlyph(Glyph(testPicture()));
    BitBtn answer;
    answer.setText(QString());
    answer.copyGlyphFrom(holder);
    QCOMPARE(answer.glyph().source(), holder.glyph().source());
    // The copy must reach the icon the button draws from, and not just the stored glyph.
    QCOMPARE(answer.icon().pixmap(16, 16).toImage(), holder.glyph().normal().toImage());

    // A later picture on the holder does not reach the copy.
    QImage other(32, 16, QImage::Format_RGB32);
    // This picture is ground and nothing else. If the copy followed the holder, no green would be
    // left on the answer button below.
    other.fill(olive);
    holder.setGlyph(Glyph(other));
    QCOMPARE(answer.glyph().source(), testPicture());
    answer.resize(30, 56);
    QVERIFY(countPixels(appearance(answer), green) > 0);
}

void TestBitBtn::clearingTheGlyphLeavesTheCaptionAlone() {
    BitBtn button;
    button.setText(QStringLiteral("&A"));
    button.setGlyph(Glyph(testPicture()));
    // The icon is checked before clearing, so that its absence afterwards is known to come from
    // clearGlyph().
    QVERIFY(!button.icon().isNull());
    button.clearGlyph();
    QVERIFY(button.icon().isNull());
    QVERIFY(button.glyph().isNull());
    QCOMPARE(button.text(), QStringLiteral("&A"));
}

void TestBitBtn::captionAccessLetterPressesTheButton() {
    QWidget window;
    auto* button = new BitBtn(&window);
    button->setText(QStringLiteral("&B"));
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The key goes to the window and not to the button, so it can only reach the button as the
    // access letter of its caption. The window has to be active first, or Qt would not match the
    // shortcut.
    QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
    // Qt presses a button reached by its access letter and releases it a moment later, and clicked
    // comes with the release. The check therefore keeps the event loop running until the count
    // arrives.
    QTRY_COMPARE(clicks, 1);
}

QTEST_MAIN(TestBitBtn)
#include "tst_platform_bitbtn.moc"
