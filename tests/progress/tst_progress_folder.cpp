// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a program folder: the pools found as the program finds them, their
// review files, the report's exact lines and the picture.

#include "format/PoolFile.h"
#include "progress/Progress.h"
#include "progress/ProgressPicture.h"
#include "progress/ProgressText.h"
#include "ProgressFixtures.h"

#include <QImage>
#include <QtTest>

using namespace vel::progress;
using progress_test::makePool;
using progress_test::statuses;
using progress_test::writeFile;

class TestProgressFolder : public QObject {
    Q_OBJECT

    static QString folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

private slots:
    void subElementsAndGroups() {
        // Two sub-elements: groups of 2 and 1 questions, then groups of 1, 1, 3.
        const QByteArray pool = makePool({{2, 1}, {1, 1, 3}});
        vel::StringList lines = vel::poolLines(pool);
        const QList<SubElementSpan> spans = indexPool(lines);
        QCOMPARE(spans.size(), 2);
        // Shown as the program shows it: from character 13, two blanks after
        // the first colon.
        QCOMPARE(spans[0].title, QStringLiteral(" Topic 1:  part 1"));
        QCOMPARE(spans[1].groups.size(), 3);
        // A group title without a colon gets the blanks in front.
        QCOMPARE(spans[1].groups[2].title, QStringLiteral("   Group 23"));
        const QList<std::pair<int, int>> expected{{1, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 8}};
        QList<std::pair<int, int>> got;
        for (const SubElementSpan& s : spans)
            for (const GroupSpan& g : s.groups)
                got.append({g.firstQuestion, g.lastQuestion});
        QCOMPARE(got, expected);
    }

    void reviewFiles_data() {
        QTest::addColumn<QString>("reviewName"); // empty: none
        QTest::addColumn<QByteArray>("review");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QList<int>>("firstSub"); // right, wrong, unanswered
        // The pool: sub-element 1 of groups 2 + 2, sub-element 2 of one group of 2.
        QTest::newRow("none") << QString() << QByteArray() << false << QList<int>{0, 0, 4};
        QTest::newRow("fits") << "review.Nov" << statuses("r3.r1r") << true << QList<int>{2, 1, 1};
        // Any value but 0 and 255 is a wrong first answer.
        QTest::newRow("odd byte counts wrong")
            << "review.Nov" << statuses("rr\x07r..") << true << QList<int>{3, 1, 0};
        QTest::newRow("upper-case name")
            << "REVIEW.NOV" << statuses("rrrr..") << true << QList<int>{4, 0, 0};
        QTest::newRow("too short")
            << "review.Nov" << statuses("rrrrr") << false << QList<int>{0, 0, 4};
        QTest::newRow("too long") << "review.Nov" << statuses("rrrrrrr") << false
                                  << QList<int>{0, 0, 4};
        QTest::newRow("empty") << "review.Nov" << QByteArray() << false << QList<int>{0, 0, 4};
    }
    void reviewFiles() {
        QFETCH(QString, reviewName);
        QFETCH(QByteArray, review);
        QFETCH(bool, used);
        QFETCH(QList<int>, firstSub);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{2, 2}, {2}})));
        if (!reviewName.isEmpty())
            QVERIFY(writeFile(dir.filePath(reviewName), review));
        const FolderProgress f = readFolder(folder(dir));
        QCOMPARE(f.pools.size(), 1);
        const PoolProgress& p = f.pools[0];
        QCOMPARE(p.state, PoolState::Read);
        QCOMPARE(p.review.present, !reviewName.isEmpty());
        QCOMPARE(p.review.used, used);
        QCOMPARE(p.review.problem.isEmpty(), used || reviewName.isEmpty());
        const Tally t = p.subElements[0].tally;
        QCOMPARE((QList<int>{t.right, t.wrong, t.unanswered}), firstSub);
        QCOMPARE(t.questions, 4);
        QCOMPARE(p.total.questions, 6);
        QCOMPARE(p.exam.groups, 3);
        if (!used && !reviewName.isEmpty()) {
            const Report r = report(folder(dir), f);
            QCOMPARE(r.exitCode, int(ExitShown));
            QCOMPARE(r.err.size(), 1);
            QVERIFY2(r.err[0].contains(QStringLiteral("bytes, but the pool has 6 questions")),
                     qPrintable(r.err[0]));
        }
    }

    void poolsFoundAsTheProgramFindsThem() {
        QTemporaryDir dir;
        // Mixed case on disk; the Technician pool breaks the layout (a group
        // count of 0); General is fine. They are reported lowest class first.
        QVERIFY(writeFile(dir.filePath("pools/general.tst"), makePool({{1}})));
        QVERIFY(writeFile(dir.filePath("Pools/Tech.Tst"), "SUBELEMENT 1 X\r\n0\r\n"));
        const FolderProgress f = readFolder(folder(dir));
        // Only one folder of the two spellings is reached, the first in byte
        // order ("Pools" before "pools"): as the program does.
        QCOMPARE(f.pools.size(), 1);
        QCOMPARE(f.pools[0].title, QStringLiteral("Technician (Element 2)"));
        QCOMPARE(f.pools[0].state, PoolState::Refused);
        const Report r = report(folder(dir), f);
        QCOMPARE(r.exitCode, int(ExitRefused));
        QVERIFY(r.err.join('\n').contains(QStringLiteral("group count of 0")));
    }

    void refusedPoolLeavesTheOthers() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/GENERAL.TST"), makePool({{1, 1}})));
        // The Extra pool ends inside a question block.
        QByteArray broken = makePool({{2}});
        broken.chop(20);
        QVERIFY(writeFile(dir.filePath("POOLS/EXTRA.TST"), broken));
        const FolderProgress f = readFolder(folder(dir));
        QCOMPARE(f.pools.size(), 2);
        QCOMPARE(f.pools[0].title, QStringLiteral("General (Element 3)"));
        QCOMPARE(f.pools[0].state, PoolState::Read);
        QCOMPARE(f.pools[1].state, PoolState::Refused);
        const Report r = report(folder(dir), f);
        QCOMPARE(r.exitCode, int(ExitRefused));
        QVERIFY(r.out.contains(QStringLiteral("Chance of passing: 6.3%"))); // (1/4)^2
        QVERIFY(r.out.contains(QStringLiteral("Not shown: Velmora refuses this pool file.")));
        QVERIFY(r.err.constFirst().startsWith(QStringLiteral("Sorry--")));
    }

    void folderProblems() {
        QTemporaryDir dir;
        FolderProgress f = readFolder(dir.filePath("missing/"));
        QVERIFY(f.folderMissing);
        QCOMPARE(report(dir.filePath("missing/"), f).exitCode, int(ExitUnreadable));
        f = readFolder(folder(dir));
        QVERIFY(f.pools.isEmpty());
        const Report r = report(folder(dir), f);
        QCOMPARE(r.exitCode, int(ExitRefused));
        QCOMPARE(r.err.constFirst(),
                 QStringLiteral("velmora-progress: no question pool files in %1POOLS/")
                     .arg(folder(dir)));
    }

    void exactReport() {
        QTemporaryDir dir;
        // Sub-element 1: groups of 4 and 2; sub-element 2: one group of 4.
        QVERIFY(writeFile(dir.filePath("POOLS/TECH.TST"), makePool({{4, 2}, {4}})));
        // Group 1: 2 right, 1 wrong, 1 unanswered; group 2: 2 right; group 3: 1
        // wrong, 3 unanswered.
        QVERIFY(writeFile(dir.filePath("review.Tec"), statuses("r2r.rr4...")));
        const FolderProgress f = readFolder(folder(dir));
        const Report r = report(folder(dir), f);
        // p = (6 + 4)/16 = 5/8, (6 + 2)/8 = 1, (0 + 4)/16 = 1/4; expected
        // 1.875 rounds to 1.9. Pass mark ceil(2.22) = 3: all three must be
        // right, 5/8 x 1 x 1/4 = 5/32 = 15.625 %.
        const QStringList expected{
            QStringLiteral("Technician (Element 2)"),
            QStringLiteral("Review file: %1review.Tec").arg(folder(dir)),
            QStringLiteral("Questions  Right  Wrong  To Go  Progress"),
            // 6 questions, 4 right, 1 wrong: the cumulative ends 13.3 and 16.7
            // of 20 cells round to 13 and 17.
            QStringLiteral("        6      4      1      1  [#############xxxx...]  Topic 1:  "
                           "part 1"),
            // 1 wrong of 4: five cells.
            QStringLiteral("        4      0      1      3  [xxxxx...............]  Topic 2:  "
                           "part 2"),
            QStringLiteral("       10      4      2      4  [########xxxx........]  Total"),
            QStringLiteral("(# right at the first try, x wrong at the first try, . unanswered)"),
            QStringLiteral("Expected score: 1.9 of 3"),
            QStringLiteral("Chance of passing: 15.6%"),
            QStringLiteral("Pass mark: 3 of 3"),
        };
        QCOMPARE(r.out, expected);
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.exitCode, int(ExitShown));
    }

    void picture() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("POOLS/NOVICE.TST"), makePool({{4, 4}, {2}})));
        // Sub-element 1: 4 right, 2 wrong, 2 unanswered: half, a quarter, a quarter.
        QVERIFY(writeFile(dir.filePath("review.Nov"), statuses("rr12rr....")));
        const FolderProgress f = readFolder(folder(dir));
        const PictureLayout layout = layoutPicture(f.pools);
        // Two sub-element bars and the total.
        QCOMPARE(layout.bars.size(), 3);
        const QImage image = progressImage(f.pools);
        QCOMPARE(image.size(), layout.size);
        QCOMPARE(image.width(), 960);
        QVERIFY(image.height() > 250 && image.height() < 600);
        const QRect bar = layout.bars[0].rect;
        QVERIFY(QRect(QPoint(0, 0), image.size()).contains(bar));
        const int y = bar.center().y();
        auto at = [&](double share) {
            return image.pixelColor(bar.left() + int(share * bar.width()), y);
        };
        QCOMPARE(at(0.02), rightColour);
        QCOMPARE(at(0.48), rightColour);
        QCOMPARE(at(0.52), wrongColour);
        QCOMPARE(at(0.73), wrongColour);
        QCOMPARE(at(0.77), unansweredColour);
        QCOMPARE(at(0.98), unansweredColour);
        // The second sub-element has nothing answered: all of it unanswered.
        const QRect second = layout.bars[1].rect;
        QCOMPARE(image.pixelColor(second.left() + 1, second.center().y()), unansweredColour);
        QCOMPARE(image.pixelColor(bar.left() - 2, y), backgroundColour);

        // The files: written whole, a PNG of the same size and an SVG.
        const QString png = dir.filePath("out.png");
        const QString svg = dir.filePath("out.svg");
        QCOMPARE(writePng(png, f.pools), QString());
        QCOMPARE(QImage(png).size(), layout.size);
        QCOMPARE(writeSvg(svg, f.pools), QString());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("Novice"));
        QVERIFY(!text.contains("Element"));
        QVERIFY(!writePng(dir.filePath("no/such/folder/out.png"), f.pools).isEmpty());
    }
};

QTEST_MAIN(TestProgressFolder)
#include "tst_progress_folder.moc"
