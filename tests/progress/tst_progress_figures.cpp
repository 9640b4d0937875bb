// SPDX-License-Identifier: GPL-3.0-or-later
// The exam figures, the rounding and the bars, against values worked out by
// hand.

#include "progress/Progress.h"
#include "progress/ProgressText.h"

#include <QtTest>

using namespace vel::progress;

Q_DECLARE_METATYPE(QList<ExamGroup>)

namespace {

QList<ExamGroup> repeat(int times, ExamGroup group) {
    return QList<ExamGroup>(times, group);
}

} // namespace

class TestProgressFigures : public QObject {
    Q_OBJECT

private slots:
    void passMarkIsExact_data() {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("mark");
        // 74 % of 35 is 25.9: 26. Of 50 it is 37 exactly, of 100 74 exactly:
        // a product in floating point (0.74 * 100 = 74.00000000000001) would
        // round those up to 38 and 75.
        QTest::newRow("Technician, 35 groups") << 35 << 26;
        QTest::newRow("Extra, 50 groups") << 50 << 37;
        QTest::newRow("100 groups") << 100 << 74;
        QTest::newRow("25 groups, 18.5") << 25 << 19;
        QTest::newRow("one group") << 1 << 1;
        QTest::newRow("five groups, 3.7") << 5 << 4;
        QTest::newRow("110 groups, 81.4") << 110 << 82;
    }
    void passMarkIsExact() {
        QFETCH(int, groups);
        QFETCH(int, mark);
        QCOMPARE(vel::passMark(groups), mark);
    }

    void examOdds_data() {
        QTest::addColumn<QList<ExamGroup>>("groups");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("chance");

        // A pure guesser: p = 1/4 in each of 35 groups; 35/4 = 8.75 rounds
        // half up to 8.8. Reaching 26 of 35 by guessing: about 1e-9.
        QTest::newRow("all unanswered, 35 groups")
            << repeat(35, {10, 0}) << QStringLiteral("8.8") << QStringLiteral("0.0");
        // Five groups (pass mark 4), all guesses: P(4) + P(5) = 5 (1/4)^4 (3/4)
        // + (1/4)^5 = 15/1024 + 1/1024 = 1/64 = 1.5625 %; 5/4 = 1.25.
        QTest::newRow("all unanswered, 5 groups")
            << repeat(5, {3, 0}) << QStringLiteral("1.3") << QStringLiteral("1.6");
        QTest::newRow("all right")
            << repeat(35, {12, 12}) << QStringLiteral("35.0") << QStringLiteral("100.0");
        // Ten groups (pass mark 8): seven sure, three guesses; at least one of
        // the three must hit: 1 - (3/4)^3 = 37/64 = 57.8125 %. 7 + 3/4 = 7.75.
        QTest::newRow("three groups weak") << repeat(7, {4, 4}) + repeat(3, {4, 0})
                                           << QStringLiteral("7.8") << QStringLiteral("57.8");
        // 35 groups, 25 sure, 10 guesses: one hit of ten is needed,
        // 1 - (3/4)^10 = 94.368...%; 25 + 10/4 = 27.5.
        QTest::newRow("ten groups unknown") << repeat(25, {6, 6}) + repeat(10, {6, 0})
                                            << QStringLiteral("27.5") << QStringLiteral("94.4");
        // One group weak where all others are known: 34 sure + 1 guess passes
        // anyway (26 of 35).
        QTest::newRow("one group weak, passes anyway")
            << repeat(34, {5, 5}) + repeat(1, {5, 1}) << QStringLiteral("34.4")
            << QStringLiteral("100.0");
        // 26 sure is just enough; with one of them weak (1 of 4 right, p =
        // (3 + 4)/16 = 7/16) and nine unknown, the pass needs that group or
        // one of the nine: 1 - (9/16)(3/4)^9 = 1 - 0.04223... = 95.776...%.
        // Expected 25 + 7/16 + 9/4 = 27.6875.
        QTest::newRow("one group weak")
            << repeat(25, {4, 4}) + repeat(1, {4, 1}) + repeat(9, {4, 0}) << QStringLiteral("27.7")
            << QStringLiteral("95.8");
        // The smallest pool: one group of one question, pass mark 1.
        QTest::newRow("smallest pool, unanswered")
            << repeat(1, {1, 0}) << QStringLiteral("0.3") << QStringLiteral("25.0");
        QTest::newRow("smallest pool, right")
            << repeat(1, {1, 1}) << QStringLiteral("1.0") << QStringLiteral("100.0");
        // One group of 100 questions, 3 right: p = (9 + 100)/400 = 27.25 %,
        // a half that must round up to 27.3.
        QTest::newRow("a half in the chance")
            << repeat(1, {100, 3}) << QStringLiteral("0.3") << QStringLiteral("27.3");
        // Two groups of p = 5/8 ((3 + 2)/8 and (6 + 4)/16), pass mark 2:
        // 25/64 = 39.0625 %; 5/4 = 1.25.
        QTest::newRow("two groups, both needed")
            << QList<ExamGroup>{{2, 1}, {4, 2}} << QStringLiteral("1.3") << QStringLiteral("39.1");
    }
    void examOdds() {
        QFETCH(QList<ExamGroup>, groups);
        QFETCH(QString, expected);
        QFETCH(QString, chance);
        const vel::ExamOdds odds = vel::progress::examOdds(groups);
        QCOMPARE(odds.groups, groups.size());
        QCOMPARE(vel::oneDecimal(odds.expected), expected);
        QCOMPARE(vel::oneDecimal(100.0 * odds.chance), chance);
        QCOMPARE(expectedScoreLine(odds),
                 QStringLiteral("Expected score: %1 of %2").arg(expected).arg(groups.size()));
        QCOMPARE(chanceLine(odds), QStringLiteral("Chance of passing: %1%").arg(chance));
    }

    void guesserChanceIsTiny() {
        // P(at least 26 of 35 at 1/4) = sum over k of C(35,k) (1/4)^k (3/4)^(35-k),
        // = 1.3215e-9 (the k = 26 term, C(35,26) 3^9 / 4^35, is 1.1772e-9).
        const vel::ExamOdds odds = vel::progress::examOdds(repeat(35, {8, 0}));
        QVERIFY(odds.chance > 1.3214e-9);
        QVERIFY(odds.chance < 1.3216e-9);
    }

    void oneDecimalRoundsHalfUp_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.25") << 12.25 << QStringLiteral("12.3");
        // 0.15 and 1.45 are stored a little below the half.
        QTest::newRow("0.15") << 0.15 << QStringLiteral("0.2");
        QTest::newRow("1.45") << 1.45 << QStringLiteral("1.5");
        QTest::newRow("100 x 0.1225") << 100.0 * 0.1225 << QStringLiteral("12.3");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("0.1");
        QTest::newRow("12.2499") << 12.2499 << QStringLiteral("12.2");
        QTest::newRow("99.95") << 99.95 << QStringLiteral("100.0");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("hundred") << 100.0 << QStringLiteral("100.0");
        QTest::newRow("22.44") << 22.44 << QStringLiteral("22.4");
    }
    void oneDecimalRoundsHalfUp() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(vel::oneDecimal(value), text);
    }

    void bars_data() {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<QString>("bar");
        QTest::newRow("nothing answered")
            << 0 << 0 << 7 << QStringLiteral("[....................]");
        QTest::newRow("all right") << 9 << 0 << 0 << QStringLiteral("[####################]");
        // Thirds of 20: 6 cells each and two left over, to right and wrong.
        QTest::newRow("thirds") << 1 << 1 << 1 << QStringLiteral("[#######xxxxxxx......]");
        // Two right and one wrong of 100: the one cell their 0.6 makes is a
        // right one, never a wrong one.
        QTest::newRow("more right than wrong in a cell")
            << 2 << 1 << 97 << QStringLiteral("[#...................]");
        QTest::newRow("right a majority")
            << 3 << 2 << 35 << QStringLiteral("[##x.................]");
        // Halves: 10 cells each.
        QTest::newRow("half wrong") << 0 << 4 << 4 << QStringLiteral("[xxxxxxxxxx..........]");
        // 1 of 80 is a quarter cell: none.
        QTest::newRow("a sliver") << 1 << 0 << 79 << QStringLiteral("[....................]");
        // 1 of 40 is half a cell: it rounds up to one.
        QTest::newRow("half a cell") << 1 << 0 << 39 << QStringLiteral("[#...................]");
        QTest::newRow("empty") << 0 << 0 << 0 << QStringLiteral("[....................]");
    }
    void bars() {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, unanswered);
        QFETCH(QString, bar);
        const Tally t{right + wrong + unanswered, right, wrong, unanswered};
        QCOMPARE(textBar(t), bar);
        QCOMPARE(textBar(t).size(), textBarWidth + 2);
    }

    // Every tally of up to 12 questions on bars of 1 to 25 cells: the three
    // fill the bar, a share of zero takes no cell, and a larger share never
    // takes fewer cells than a smaller one.
    void barCutsKeepTheOrderOfShares() {
        for (int width = 1; width <= 25; ++width) {
            for (int r = 0; r <= 12; ++r) {
                for (int w = 0; r + w <= 12; ++w) {
                    for (int u = 0; r + w + u <= 12; ++u) {
                        if (r + w + u == 0)
                            continue;
                        const BarCuts c = barCuts({r + w + u, r, w, u}, width);
                        const int cells[3] = {c.rightEnd, c.wrongEnd - c.rightEnd,
                                              width - c.wrongEnd};
                        const int shares[3] = {r, w, u};
                        const QByteArray where =
                            QByteArray::number(r) + "/" + QByteArray::number(w) + "/" +
                            QByteArray::number(u) + " on " + QByteArray::number(width);
                        for (int a = 0; a < 3; ++a) {
                            QVERIFY2(cells[a] >= 0, where.constData());
                            QVERIFY2(shares[a] > 0 || cells[a] == 0, where.constData());
                            for (int b = 0; b < 3; ++b)
                                QVERIFY2(shares[a] <= shares[b] || cells[a] >= cells[b],
                                         where.constData());
                        }
                    }
                }
            }
        }
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("png");
        QTest::addColumn<QString>("svg");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("usageError");
        QTest::newRow("nothing") << QStringList{} << ""
                                 << ""
                                 << "" << false << false;
        QTest::newRow("folder") << QStringList{"/x"} << "/x"
                                << ""
                                << "" << false << false;
        QTest::newRow("pictures") << QStringList{"--png", "a.png", "--svg=b.svg", "d"} << "d"
                                  << "a.png"
                                  << "b.svg" << false << false;
        QTest::newRow("help") << QStringList{"-h"} << ""
                              << ""
                              << "" << true << false;
        QTest::newRow("dash folder after --") << QStringList{"--", "--png"} << "--png"
                                              << ""
                                              << "" << false << false;
        QTest::newRow("png without file") << QStringList{"--png"} << ""
                                          << ""
                                          << "" << false << true;
        QTest::newRow("empty png") << QStringList{"--png="} << ""
                                   << ""
                                   << "" << false << true;
        QTest::newRow("two folders") << QStringList{"a", "b"} << ""
                                     << ""
                                     << "" << false << true;
        QTest::newRow("unknown") << QStringList{"--pdf", "x"} << ""
                                 << ""
                                 << "" << false << true;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, dir);
        QFETCH(QString, png);
        QFETCH(QString, svg);
        QFETCH(bool, help);
        QFETCH(bool, usageError);
        const CommandLine c = parseCommandLine(arguments);
        QCOMPARE(!c.error.isEmpty(), usageError);
        if (usageError)
            return;
        QCOMPARE(c.dir, dir);
        QCOMPARE(c.png, png);
        QCOMPARE(c.svg, svg);
        QCOMPARE(c.help, help);
    }
};

QTEST_GUILESS_MAIN(TestProgressFigures)
#include "tst_progress_figures.moc"
