// SPDX-License-Identifier: GPL-3.0-or-later
// The six pictures of the arrow buttons and picture holders, pixel by
// pixel: where each triangle's base and tip lie, the bars, the colours of
// the normal and disabled images and the transparent corner.

#include "app/Pictures.h"

#include <functional>
#include <QtTest>

using namespace vel;

namespace {

const QRgb olive = qRgb(128, 128, 0);
const QRgb black = qRgb(0, 0, 0);
const QRgb red = qRgb(255, 0, 0);
const QRgb white = qRgb(255, 255, 255);
const QRgb grey = qRgb(128, 128, 128);

using Picture = std::function<Glyph()>;

// One triangle: the column of its base, the column of its tip, and whether
// its base and tip are fully in view (a triangle lying under another one is
// not).
struct Triangle {
    int base;
    int tip;
    bool baseInView = true;
    bool tipInView = true;
};

struct Shape {
    Picture picture;
    QList<Triangle> triangles;
    QList<int> bars;
};

QRgb at(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0x00ffffffu) | 0xff000000u;
}

// The columns of the normal image that hold anything but the background.
QList<int> usedColumns(const QImage& source) {
    QList<int> columns;
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            if (at(source, x, y) != olive) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void shapes_data();
    void shapes();
    void colours_data();
    void colours();
    void redFillHasABlackOutline_data();
    void redFillHasABlackOutline();
    void disabledImageIsTheOutlineInWhiteShadedGrey_data();
    void disabledImageIsTheOutlineInWhiteShadedGrey();
    void bottomLeftIsTransparent_data();
    void bottomLeftIsTransparent();
};

namespace {

void addPictures() {
    QTest::addColumn<Shape>("shape");
    QTest::newRow("right arrow") << Shape{pictures::rightArrow, {{4, 12}}, {}};
    QTest::newRow("left arrow") << Shape{pictures::leftArrow, {{11, 3}}, {}};
    // Where two triangles overlap the rear one lies on top: the base of the
    // leading one is covered in the middle rows.
    QTest::newRow("two right arrows")
        << Shape{pictures::twoRightArrows, {{1, 9}, {7, 14, false, true}}, {}};
    QTest::newRow("two left arrows")
        << Shape{pictures::twoLeftArrows, {{9, 1, false, true}, {14, 8}}, {}};
    QTest::newRow("double bar and left arrow")
        << Shape{pictures::barsAndLeftArrow, {{13, 5}}, {2, 4}};
    QTest::newRow("right arrow and double bar")
        << Shape{pictures::rightArrowAndBars, {{2, 10}}, {11, 13}};
}

} // namespace

void TestPictures::shapes_data() {
    addPictures();
}

void TestPictures::shapes() {
    QFETCH(Shape, shape);
    const QImage source = shape.picture().source().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(source.size(), QSize(32, 16));

    int first = 16;
    int last = -1;
    for (const Triangle& triangle : shape.triangles) {
        // A base is a black column 16 pixels high.
        for (int y = 0; y < 16; ++y) {
            if (triangle.baseInView || y < 2 || y > 13)
                QCOMPARE(at(source, triangle.base, y), black);
        }
        // The tip is black on the two middle rows and ends there.
        if (triangle.tipInView) {
            QCOMPARE(at(source, triangle.tip, 7), black);
            QCOMPARE(at(source, triangle.tip, 8), black);
            QCOMPARE(at(source, triangle.tip, 6) == black, false);
            const int beyond = triangle.tip + (triangle.tip > triangle.base ? 1 : -1);
            if (!shape.bars.contains(beyond) && beyond >= 0 && beyond < 16) {
                bool otherTriangleThere = false;
                for (const Triangle& other : shape.triangles) {
                    if (&other != &triangle && beyond >= qMin(other.base, other.tip) &&
                        beyond <= qMax(other.base, other.tip))
                        otherTriangleThere = true;
                }
                if (!otherTriangleThere) {
                    for (int y = 0; y < 16; ++y)
                        QCOMPARE(at(source, beyond, y), olive);
                }
            }
        }
        first = qMin(first, qMin(triangle.base, triangle.tip));
        last = qMax(last, qMax(triangle.base, triangle.tip));
    }
    if (shape.triangles.size() == 1) {
        // One triangle 9 pixels wide.
        QCOMPARE(qAbs(shape.triangles.first().tip - shape.triangles.first().base), 8);
    }
    for (int bar : shape.bars) {
        for (int y = 0; y < 16; ++y)
            QCOMPARE(at(source, bar, y), black);
        first = qMin(first, bar);
        last = qMax(last, bar);
    }
    // Nothing is drawn outside the shapes.
    const QList<int> used = usedColumns(source);
    QCOMPARE(used.first(), first);
    QCOMPARE(used.last(), last);
    // The bars are one pixel wide, with the background between them.
    if (shape.bars.size() == 2) {
        for (int y = 0; y < 16; ++y)
            QCOMPARE(at(source, shape.bars[0] + 1, y), olive);
    }
    // A triangle touching a bar: its tip is the column next to the bar.
    if (!shape.bars.isEmpty()) {
        const Triangle& triangle = shape.triangles.first();
        const int nextToTip = triangle.tip + (triangle.tip > triangle.base ? 1 : -1);
        QVERIFY(shape.bars.contains(nextToTip));
    }
}

void TestPictures::colours_data() {
    addPictures();
}

void TestPictures::colours() {
    QFETCH(Shape, shape);
    const QImage source = shape.picture().source().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> normal;
    QSet<QRgb> disabled;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            normal << at(source, x, y);
            disabled << at(source, 16 + x, y);
        }
    }
    QCOMPARE(normal, (QSet<QRgb>{olive, black, red}));
    QCOMPARE(disabled, (QSet<QRgb>{olive, white, grey}));
    // The inside of every triangle is red.
    for (const Triangle& triangle : shape.triangles) {
        const int middle = (triangle.base + triangle.tip) / 2;
        if (triangle.baseInView && triangle.tipInView)
            QCOMPARE(at(source, middle, 8), red);
    }
    // The picture is a 16-colour one.
    QVERIFY(shape.picture().source().colorCount() <= 16);
}

void TestPictures::redFillHasABlackOutline_data() {
    addPictures();
}

void TestPictures::redFillHasABlackOutline() {
    QFETCH(Shape, shape);
    const QImage source = shape.picture().source().convertToFormat(QImage::Format_RGB32);
    int redPixels = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (at(source, x, y) != red)
                continue;
            ++redPixels;
            // Red never meets the background: a black pixel lies between.
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint next = QPoint(x, y) + step;
                QVERIFY(next.x() >= 0 && next.x() < 16 && next.y() >= 0 && next.y() < 16);
                QVERIFY(at(source, next.x(), next.y()) != olive);
            }
        }
    }
    QVERIFY(redPixels > 20);
    // The outline is one pixel wide: two columns in from the base, the
    // topmost pixel of the edge is black and the one below it already red.
    const Triangle& triangle = shape.triangles.last();
    const int step = triangle.tip > triangle.base ? 1 : -1;
    const int column = triangle.base + 2 * step;
    int topBlack = -1;
    for (int y = 0; y < 16 && topBlack < 0; ++y) {
        if (at(source, column, y) == black)
            topBlack = y;
    }
    QVERIFY(topBlack >= 0);
    QCOMPARE(at(source, column, topBlack + 1), red);
}

void TestPictures::disabledImageIsTheOutlineInWhiteShadedGrey_data() {
    addPictures();
}

void TestPictures::disabledImageIsTheOutlineInWhiteShadedGrey() {
    QFETCH(Shape, shape);
    const QImage source = shape.picture().source().convertToFormat(QImage::Format_RGB32);
    int greys = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb normal = at(source, x, y);
            const QRgb disabled = at(source, 16 + x, y);
            // The same shapes: the outline and bars are white, nothing is red
            // or filled.
            QCOMPARE(disabled == white, normal == black);
            if (disabled == grey) {
                ++greys;
                // The grey shade lies below and to the right of a white line.
                QVERIFY(x > 0 && y > 0);
                QCOMPARE(at(source, 16 + x - 1, y - 1), white);
            }
        }
    }
    QVERIFY(greys > 8);
}

void TestPictures::bottomLeftIsTransparent_data() {
    addPictures();
}

void TestPictures::bottomLeftIsTransparent() {
    QFETCH(Shape, shape);
    const Glyph glyph = shape.picture();
    QCOMPARE(at(glyph.source(), 0, 15), olive);
    for (const QPixmap& half : {glyph.normal(), glyph.disabled()}) {
        const QImage image = half.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(16, 16));
        int clear = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    ++clear;
                else
                    QVERIFY(qRgb(qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)),
                                 qBlue(image.pixel(x, y))) != olive);
            }
        }
        QCOMPARE(qAlpha(image.pixel(0, 15)), 0);
        QVERIFY(clear > 0);
    }
}

QTEST_MAIN(TestPictures)
#include "tst_app_pictures.moc"
