// SPDX-License-Identifier: GPL-3.0-or-later
// The figure window: its layout, the picture in its panel, and the swap
// back to the main window by the Text button or a close request.

#include "app/PicForm.h"
#include "ShowHideLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace vel;
using vel::test::ShowHideLog;

namespace {

// A picture of four quarters, red at the top left, the rest in other colours.
QImage quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y,
                           right ? (bottom ? qRgb(0, 0, 255) : qRgb(0, 160, 0))
                                 : (bottom ? qRgb(255, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

// Whether any pixel of the rectangle is dark, as caption text is.
bool hasDarkPixel(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 80)
                return true;
        }
    }
    return false;
}

} // namespace

class TestPicForm : public QObject {
    Q_OBJECT
private slots:
    void hasTheWindowsLayout();
    void opensCentredOnTheScreen();
    void showsThePictureAtNaturalSizeCutOffAtTheImage();
    void showsTheCaptionWhereNoPictureCoversIt();
    void bringsTheMainWindowBackFirst_data();
    void bringsTheMainWindowBackFirst();
    void closeRequestWithoutAMainWindowOnlyHides();
};

void TestPicForm::hasTheWindowsLayout() {
    TPicForm form;
    QCOMPARE(form.objectName(), QStringLiteral("PicForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Figures"));
    QVERIFY(form.isWindow());
    QVERIFY(!form.isVisible());
    // Fixed: the client area cannot grow or shrink.
    QCOMPARE(form.size(), QSize(632, 453));
    QCOMPARE(form.minimumSize(), QSize(632, 453));
    QCOMPARE(form.maximumSize(), QSize(632, 453));
    QVERIFY(form.windowFlags() & Qt::WindowSystemMenuHint);
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);

    QCOMPARE(form.PicPanel->objectName(), QStringLiteral("PicPanel"));
    QCOMPARE(form.PicPanel->parentWidget(), &form);
    QCOMPARE(form.PicPanel->geometry(), QRect(54, 60, 526, 334));
    QCOMPARE(form.PicPanel->caption(), QStringLiteral("PicPanel"));
    // A single border, a border width of 1 and a lowered inner bevel of 2.
    QCOMPARE(form.PicPanel->frameInset(), 4);

    QCOMPARE(form.FigImage->objectName(), QStringLiteral("FigImage"));
    QCOMPARE(form.FigImage->parentWidget(), form.PicPanel);
    QCOMPARE(form.FigImage->geometry(), QRect(6, 6, 512, 320));
    QVERIFY(form.picture().isNull());

    QCOMPARE(form.TextButton->objectName(), QStringLiteral("TextButton"));
    QCOMPARE(form.TextButton->parentWidget(), &form);
    QCOMPARE(form.TextButton->geometry(), QRect(336, 416, 89, 33));
    QCOMPARE(form.TextButton->text(), QStringLiteral("&Text"));
}

void TestPicForm::opensCentredOnTheScreen() {
    TPicForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint centre = form.frameGeometry().center();
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(centre.x()).arg(centre.y())));
}

void TestPicForm::showsThePictureAtNaturalSizeCutOffAtTheImage() {
    TPicForm form;
    const QImage picture = quarters(600, 400);
    form.setPicture(picture);
    QCOMPARE(form.picture(), picture);

    const QImage grab = form.grab().toImage();
    grab.save(QCoreApplication::applicationDirPath() + QStringLiteral("/picform_large.png"));
    // FigImage's top left lies at 54 + 6, 60 + 6 in the window.
    const QPoint origin(60, 66);
    QCOMPARE(grab.pixel(origin), picture.pixel(0, 0));
    QCOMPARE(grab.pixel(origin + QPoint(299, 199)), picture.pixel(299, 199));
    QCOMPARE(grab.pixel(origin + QPoint(300, 200)), picture.pixel(300, 200));
    // Not stretched: the picture's last visible pixels are its own 511, 319.
    QCOMPARE(grab.pixel(origin + QPoint(511, 319)), picture.pixel(511, 319));
    QCOMPARE(grab.pixel(origin + QPoint(511, 0)), picture.pixel(511, 0));
    // Cut off beyond 512 x 320: the panel's face shows there.
    QCOMPARE(QColor(grab.pixel(origin + QPoint(512, 100))), colors::btnFace);
    QCOMPARE(QColor(grab.pixel(origin + QPoint(100, 320))), colors::btnFace);
    // The panel's lowered bevel: shadow at its top left, highlight at its
    // bottom right, inside the single border.
    QCOMPARE(QColor(grab.pixel(54 + 2, 60 + 2)), colors::btnShadow);
    QCOMPARE(QColor(grab.pixel(54 + 525 - 2, 60 + 333 - 2)), colors::btnHighlight);
}

void TestPicForm::showsTheCaptionWhereNoPictureCoversIt() {
    TPicForm form;
    const QRect captionArea(54 + 263 - 40, 60 + 167 - 10, 80, 20);

    // No picture yet: the caption is drawn in the panel's centre.
    QVERIFY(hasDarkPixel(form.grab().toImage(), captionArea));

    // A small picture at the top left leaves it showing.
    form.setPicture(quarters(40, 30));
    const QImage small = form.grab().toImage();
    small.save(QCoreApplication::applicationDirPath() + QStringLiteral("/picform_small.png"));
    QVERIFY(hasDarkPixel(small, captionArea));
    QCOMPARE(small.pixel(60, 66), qRgb(255, 0, 0));

    // A white picture over the whole image control covers it.
    QImage white(512, 320, QImage::Format_RGB32);
    white.fill(Qt::white);
    form.setPicture(white);
    QVERIFY(!hasDarkPixel(form.grab().toImage(), captionArea));
}

// The Text button and a close request (as from the title bar or the system
// menu) both bring the main window back first and then hide the figure
// window, which stays there for the next figure with its picture.
void TestPicForm::bringsTheMainWindowBackFirst_data() {
    QTest::addColumn<bool>("byClose");
    QTest::newRow("Text button") << false;
    QTest::newRow("close request is refused") << true;
}

void TestPicForm::bringsTheMainWindowBackFirst() {
    QFETCH(bool, byClose);
    QWidget main;
    main.setObjectName(QStringLiteral("MainForm"));
    TPicForm form;
    form.setMainWindow(&main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage picture = quarters(20, 20);
    form.setPicture(picture);

    ShowHideLog log;
    log.watch(&main);
    log.watch(&form);
    if (byClose)
        QVERIFY(!form.close());
    else
        QTest::mouseClick(form.TextButton, Qt::LeftButton);

    QVERIFY(main.isVisible());
    QVERIFY(!form.isVisible());
    QCOMPARE(log.entries,
             QStringList({QStringLiteral("MainForm shown"), QStringLiteral("PicForm hidden")}));

    bringToFront(&form);
    QVERIFY(form.isVisible());
    QCOMPARE(form.picture(), picture);
}

void TestPicForm::closeRequestWithoutAMainWindowOnlyHides() {
    TPicForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.close());
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(TestPicForm)
#include "tst_figures_picform.moc"
