// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of right and wrong: WCAG's contrast as published, and each set
// readable as text on the backgrounds it is for, light or dark.

#include "study/MarkColours.h"

#include <QtTest>

using namespace vel;

Q_DECLARE_METATYPE(vel::Rgb)

class TestStudyMarks : public QObject {
    Q_OBJECT
private slots:
    void contrastAsWcagGivesIt_data() {
        QTest::addColumn<Rgb>("a");
        QTest::addColumn<Rgb>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << Rgb{0, 0, 0} << Rgb{255, 255, 255} << 21.0;
        QTest::newRow("the same") << Rgb{90, 10, 200} << Rgb{90, 10, 200} << 1.0;
        // WCAG's own examples: #777 on white just fails AA (4.48), #767676
        // just passes it (4.54).
        QTest::newRow("#777 on white") << Rgb{0x77, 0x77, 0x77} << Rgb{255, 255, 255} << 4.478;
        QTest::newRow("#767676 on white") << Rgb{0x76, 0x76, 0x76} << Rgb{255, 255, 255} << 4.542;
        QTest::newRow("either way round") << Rgb{255, 255, 255} << Rgb{0x76, 0x76, 0x76} << 4.542;
    }
    void contrastAsWcagGivesIt() {
        QFETCH(Rgb, a);
        QFETCH(Rgb, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.005,
                 qPrintable(QString::number(contrastRatio(a, b))));
    }

    // The backgrounds of light and dark desktops: Qt's Fusion and Windows
    // palettes, GNOME's Adwaita and Adwaita-dark, KDE's Breeze and
    // Breeze Dark, the classic grey and pure black and white.
    void marksReadOnTheirBackgrounds_data() {
        QTest::addColumn<Rgb>("background");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << Rgb{255, 255, 255} << false;
        QTest::newRow("Fusion window") << Rgb{0xef, 0xef, 0xef} << false;
        QTest::newRow("Windows window") << Rgb{0xf0, 0xf0, 0xf0} << false;
        QTest::newRow("Adwaita") << Rgb{0xf6, 0xf5, 0xf4} << false;
        QTest::newRow("Breeze") << Rgb{0xef, 0xf0, 0xf1} << false;
        QTest::newRow("light grey") << Rgb{0xdc, 0xdc, 0xdc} << false;
        QTest::newRow("Adwaita-dark") << Rgb{0x24, 0x24, 0x24} << true;
        QTest::newRow("Adwaita-dark base") << Rgb{0x1e, 0x1e, 0x1e} << true;
        QTest::newRow("Breeze Dark") << Rgb{0x31, 0x36, 0x3b} << true;
        QTest::newRow("Breeze Dark base") << Rgb{0x23, 0x26, 0x29} << true;
        QTest::newRow("Fusion dark") << Rgb{0x35, 0x35, 0x35} << true;
        QTest::newRow("black") << Rgb{0, 0, 0} << true;
    }
    void marksReadOnTheirBackgrounds() {
        QFETCH(Rgb, background);
        QFETCH(bool, dark);
        const MarkColours& marks = marksOn(background);
        QCOMPARE(&marks, dark ? &marksOnDark : &marksOnLight);
        for (const Rgb& c : {marks.right, marks.wrong}) {
            const double ratio = contrastRatio(c, background);
            QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        }
    }
};

QTEST_APPLESS_MAIN(TestStudyMarks)
#include "tst_study_marks.moc"
