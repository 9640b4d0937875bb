// SPDX-License-Identifier: GPL-3.0-or-later
// From published pool to program: each pool is imported into a program
// folder, opened by the program on the offscreen platform and stepped with
// Next through every question; every title, question, answer, key and
// figure the window shows is compared with the importer's own parse.

#include "app/PicForm.h"
#include "importer/Figures.h"
#include "ImporterFixtures.h"
#include "support/TestSupport.h"

using namespace vel;
using namespace vel::test;
using namespace vel::importertest;

namespace {

// Also serves as a marker: a row whose first input equals this path is treated as the package,
// every other row as a list of documents.
const QString hamexam = QStringLiteral("/usr/share/hamexam");

// A title as the window shows it: two blanks after its first colon, or in
// front when it has none.
QString shown(const QString& title) {
    // The callers put a blank before the title, and it counts too: " T1: Rules" becomes " T1:"
    // plus two blanks plus " Rules", so three blanks follow the colon; " T1" without a colon gets
    // three in front.
    const qsizetype colon = title.indexOf(u':');
    if (colon < 0)
        return QStringLiteral("  ") + title;
    return title.left(colon + 1) + QStringLiteral("  ") + title.mid(colon + 1);
}

QString windowTitleOf(QChar letter) {
    // These are the window's own texts and are compared whole. Their element numbers need not
    // agree with the importer's summary line, which calls the Technician pool Element 2. A letter
    // not listed gives an empty title.
    switch (letter.unicode()) {
    case u'T':
        return QStringLiteral("Technician - Element 3A");
    case u'G':
        return QStringLiteral("General - Element 3B");
    case u'E':
        return QStringLiteral("Extra - Element 4B");
    default:
        return QString();
    }
}

} // namespace

// QtTest pairs the test with the slot of the same name ending in _data and runs it once per row,
// with init() before each run.
class TestImporterE2e : public QObject {
    Q_OBJECT
private slots:
    void init() { recordPlatform(); }
    void everyQuestionAsTheProgramShowsIt_data();
    void everyQuestionAsTheProgramShowsIt();
};

void TestImporterE2e::everyQuestionAsTheProgramShowsIt_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("pools");
    QTest::addColumn<QStringList>("figures");
    // What the pool holds, where the document is known: questions,
    // sub-elements, groups and the figures written (0 and empty: not known).
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("Technician 2022-2026")
        << QStringList{earlierEdition(QStringLiteral("technician-2022-2026.docx"))} << QString()
        << QStringList{} << QList<int>{411, 10, 35}
        << QStringList{QStringLiteral("T-1"), QStringLiteral("T-2"), QStringLiteral("T-3")};
    QTest::newRow("General 2023-2027")
        << QStringList{earlierEdition(QStringLiteral("general-2023-2027.docx"))} << QString()
        << QStringList{} << QList<int>{427, 10, 35} << QStringList{QStringLiteral("G7-1")};
    QTest::newRow("Extra 2024-2028")
        << QStringList{earlierEdition(QStringLiteral("extra-2024-2028.docx"))} << QString()
        << QStringList{} << QList<int>{603, 10, 50} << QStringList{};
    QTest::newRow("Technician 2026-2030, PDF")
        << QStringList{poolInForce(QStringLiteral("technician-2026-2030.pdf"))} << QString()
        << QStringList{} << QList<int>{409, 10, 35}
        << QStringList{QStringLiteral("T-1"), QStringLiteral("T-2"), QStringLiteral("T-3")};
    QTest::newRow("General 2023-2027, 6th errata, PDF")
        << QStringList{poolInForce(QStringLiteral("general-2023-2027-errata6.pdf"))} << QString()
        << QStringList{} << QList<int>{423, 10, 35} << QStringList{QStringLiteral("G7-1")};
    // The input is the whole package, so the letter in "pools" is needed to get the single pool
    // the test expects.
    QTest::newRow("hamexam Technician") << QStringList{hamexam} << QStringLiteral("T")
                                        << QStringList{hamexam + QStringLiteral("/Tpngs/T1.png"),
                                                       hamexam + QStringLiteral("/Tpngs/T2.png"),
                                                       hamexam + QStringLiteral("/Tpngs/T3.png")}
                                        << QList<int>{0, 0, 0} << QStringList{};
    // The picture file is called G1.png but the questions speak of G7-1, so the figure's name has
    // to be given in front of the path.
    QTest::newRow("hamexam General")
        << QStringList{hamexam} << QStringLiteral("G")
        << QStringList{QStringLiteral("G7-1=") + hamexam + QStringLiteral("/Gpngs/G1.png")}
        << QList<int>{0, 0, 0} << QStringList{};
}

void TestImporterE2e::everyQuestionAsTheProgramShowsIt() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, pools);
    QFETCH(QStringList, figures);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, written);
    // The folder T stands for the whole package, in the General row as well. QSKIP ends just the
    // current row.
    if (inputs.first() == hamexam) {
        if (!QFileInfo(hamexam + QStringLiteral("/T")).isDir())
            QSKIP("Debian's hamexam package is not installed (apt-get install hamexam)");
    } else {
        REQUIRE_DOCUMENTS(inputs);
    }
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ImportOptions options;
    options.pools = pools;
    for (const QString& f : figures) {
        // Only the first '=' separates name and path: "G7-1=/x/G1.png" has it at 4, giving "G7-1"
        // and the rest from 5 on. Without one, eq is -1, the name stays empty and mid(0) is the
        // whole path.
        const qsizetype eq = f.indexOf(u'=');
        options.figures.append({eq < 0 ? QString() : f.left(eq), f.mid(eq + 1)});
    }
    const ImportReport report = importInto(folder.path(), inputs, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    // Must hold before first() is used below. The pool is a reference into the report, which
    // therefore has to live until the end of the test.
    QCOMPARE(report.pools.size(), 1);
    const Pool& pool = report.pools.first().pool;
    if (counts.first() > 0) {
        QCOMPARE(pool.questionCount(), counts[0]);
        QCOMPARE(int(pool.subelements.size()), counts[1]);
        QCOMPARE(pool.groupCount(), counts[2]);
    }
    // Every figure written is a drawing on white: mostly white pixels, some
    // dark ones.
    const QString bitmaps = folder.path() + QStringLiteral("Bitmaps");
    // QDir sorts by name unless told otherwise, so the names in "written" must be listed in that
    // order. A folder that does not exist gives an empty list, and the loop below then does
    // nothing.
    const QStringList files = QDir(bitmaps).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    if (!written.isEmpty()) {
        QStringList names;
        for (const QString& file : files)
            names << QFileInfo(file).completeBaseName();
        QCOMPARE(names, written);
    }
    for (const QString& file : files) {
        const QImage image(bitmaps + u'/' + file);
        QVERIFY2(!image.isNull(), qPrintable(file));
        QVERIFY2(image.width() <= figureAreaWidth && image.height() <= figureAreaHeight,
                 qPrintable(file));
        qint64 white = 0;
        qint64 dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Grey values from 128 to 223, such as smoothed edges of lines, count as neither
                // white nor dark.
                const int g = qGray(image.pixel(x, y));
                white += g >= 224 ? 1 : 0;
                dark += g < 128 ? 1 : 0;
            }
        }
        // Widened before multiplying, so the product is not computed in int. For 600 by 400 pixels
        // it is 240000: more than 144000 must be white and more than 480 dark.
        const qint64 all = qint64(image.width()) * image.height();
        QVERIFY2(white > all * 6 / 10,
                 qPrintable(file + QStringLiteral(": %1 of %2 pixels white").arg(white).arg(all)));
        QVERIFY2(dark > all / 500,
                 qPrintable(file + QStringLiteral(": %1 of %2 pixels dark").arg(dark).arg(all)));
    }

    // The program is opened on the folder only now, when the import has filled it.
    Program program(folder);
    program.activate();
    TMainForm& f = program.form();
    QCOMPARE(f.windowTitle(), windowTitleOf(pool.letter));
    takeMessageTexts(); // the About box
    QCOMPARE(int(f.QuestionCount), pool.questionCount());

    int n = 0;
    const int total = pool.questionCount();
    // The walk follows the order of the parsed pool and clicks Next once per question, so n,
    // counted from 1, has to equal the program's QuestionNo at each stop.
    for (const Subelement& s : pool.subelements) {
        for (const Group& g : s.groups) {
            for (const Question& q : g.questions) {
                ++n;
                const QString where = q.id + QStringLiteral(" (question %1)").arg(n);
                QCOMPARE(int(f.QuestionNo), n);
                QVERIFY2(f.SubEleText->caption() == shown(u' ' + s.title),
                         qPrintable(where + QStringLiteral(": ") + f.SubEleText->caption()));
                QVERIFY2(f.GroupText->caption() == shown(u' ' + g.title),
                         qPrintable(where + QStringLiteral(": ") + f.GroupText->caption()));
                QVERIFY2(f.QText->caption() == q.text,
                         qPrintable(where + QStringLiteral(": ") + f.QText->caption()));
                // Labels count from 1 and the parsed answers from 0: label 3 shows answers[2].
                for (int k = 1; k <= 4; ++k)
                    QVERIFY2(
                        f.answerLabel(k)->caption() == q.answers[k - 1],
                        qPrintable(where + QStringLiteral(": ") + f.answerLabel(k)->caption()));
                QVERIFY2(f.CorrectAnswer == q.key, qPrintable(where));

                // The Figure button, and the picture loaded for it: the one
                // the importer wrote, or a report when the phrase names none.
                const FigurePhrase phrase = findFigurePhrase(q.text, pool.letter);
                QVERIFY2(f.FigButton->isHidden() == (phrase.phrase == 0), qPrintable(where));
                // Taken before Next is clicked, so that the messages belong to the question now
                // shown.
                const QStringList messages = takeMessageTexts();
                const QString name = phrase.phrase ? figureName(q.text, phrase.name) : QString();
                if (phrase.phrase && name.isEmpty()) {
                    // The start of the message is matched letter for letter, so its spelling here
                    // has to stay exactly as the program has it.
                    QVERIFY2(messages.size() == 1 && messages.first().startsWith(QStringLiteral(
                                                         "Sorry, can' find the picture file")),
                             qPrintable(where));
                } else {
                    QVERIFY2(messages.isEmpty(), qPrintable(where + u' ' + messages.join(u'|')));
                }
                if (!name.isEmpty()) {
                    const QImage expected(folder.path() + QStringLiteral("Bitmaps/") + name +
                                          QStringLiteral(".bmp"));
                    // A null image has the size 0 by 0, and an empty picture in the program would
                    // match it; this check rules that out. After it the sizes are compared, not
                    // the pixels.
                    QVERIFY2(!expected.isNull(), qPrintable(where + u' ' + name));
                    QVERIFY2(program.pic().picture().size() == expected.size(), qPrintable(where));
                }

                // Next must be off on the last question, so a pool of 411 is stepped through with
                // 410 clicks.
                QCOMPARE(f.NextBitBtn->isEnabled(), n < total);
                if (n < total)
                    f.NextBitBtn->click();
            }
        }
    }
    QCOMPARE(n, total);
}

// The test opens real windows and so needs the application object QTEST_MAIN makes. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestImporterE2e)
#include "tst_importer_e2e.moc"
