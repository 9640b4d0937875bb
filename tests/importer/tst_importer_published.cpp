// SPDX-License-Identifier: GPL-3.0-or-later
// The published pools, imported from their .docx files: counted exactly,
// spot-checked, read back with the program's own pool reader, and their
// figures checked against the program's figure rule and BMP reader. The PDF
// files that ship with Velmora (pools/): their summaries and warnings, as
// the user guide shows them, and the same bytes from every import.

#include "format/Ansi.h"
#include "format/FigureName.h"
#include "format/PoolFile.h"
#include "format/PoolIndex.h"
#include "format/QuestionIdentity.h"
#include "format/ReviewState.h"
#include "format/RuleCitations.h"
#include "importer/Charset.h"
#include "importer/Figures.h"
#include "ImporterFixtures.h"
#include "platform/Bitmap.h"
#include "reader/Docx.h"
#include "reader/ReadInput.h"

#include <map>
#include <memory>
#include <QRegularExpression>

using namespace vel;
using namespace vel::importertest;

namespace {

// The figures one pool must import to. The tests pass only an index around: the same number picks
// a row of publishedPools(), the document named in it, and the cached result of imported(). The
// order of figures matters, since it is compared with the importer's own order and with the order
// of the pictures in the document.
struct Published {
    QString docx;
    QString poolFile;
    int questions;
    int subelements;
    int groups;
    int deleted;
    QStringList figures;
    QString edition; // the pool, its element, edition and errata as the summary names them
};

// The order is fixed by use: spotChecks_data() and titles_data() write 0, 1 and 2 for Technician,
// General and Extra, so a new pool belongs at the end. The letter and digits in each figure name
// are also the file names expected under Bitmaps/.
QList<Published> publishedPools() {
    return {
        {QStringLiteral("technician-2022-2026.docx"),
         QStringLiteral("TECH.TST"),
         411,
         10,
         35,
         1,
         {QStringLiteral("T-1"), QStringLiteral("T-2"), QStringLiteral("T-3")},
         QStringLiteral("Technician (Element 2) pool 2022-2026, errata of March 7, 2022")},
        {QStringLiteral("general-2023-2027.docx"),
         QStringLiteral("GENERAL.TST"),
         427,
         10,
         35,
         5,
         {QStringLiteral("G7-1")},
         QStringLiteral("General (Element 3) pool 2023-2027, 3rd errata of December 1, 2023")},
        {QStringLiteral("extra-2024-2028.docx"),
         QStringLiteral("EXTRA.TST"),
         603,
         10,
         50,
         0,
         {QStringLiteral("E5-1"), QStringLiteral("E6-1"), QStringLiteral("E6-2"),
          QStringLiteral("E6-3"), QStringLiteral("E7-1"), QStringLiteral("E7-2"),
          QStringLiteral("E7-3"), QStringLiteral("E9-1"), QStringLiteral("E9-2"),
          QStringLiteral("E9-3")},
         QStringLiteral("Extra (Element 4) pool 2024-2028")},
    };
}

// Shared by the _data slots whose tests run once per pool. Each row carries just the index and is
// tagged with the pool's file name, so QtTest reports a failure as, say, countsExactly(TECH.TST).
void addPoolRows() {
    QTest::addColumn<int>("index");
    const QList<Published> pools = publishedPools();
    for (int i = 0; i < pools.size(); ++i)
        QTest::newRow(qPrintable(pools[i].poolFile)) << i;
}

// Names in report order, leaving out any entry that is an alias of another figure, so a figure
// reachable under two names is counted once.
QStringList figureNames(const PoolReport& report) {
    QStringList names;
    for (const FigureOutput& f : report.figures) {
        if (f.aliasOf.isEmpty())
            names << f.name;
    }
    return names;
}

// The display of a title: two blanks after its first colon, or in front.
QString shownTitle(const QString& title) {
    // "SAFETY" becomes "  SAFETY". In "Feed lines: types" the colon is at 10, so the first 11
    // characters, colon included, are kept, then come the two blanks, then " types" with its own
    // blank, three in all.
    const qsizetype colon = title.indexOf(u':');
    if (colon < 0)
        return QStringLiteral("  ") + title;
    return title.left(colon + 1) + QStringLiteral("  ") + title.mid(colon + 1);
}

// Keeps the order and any duplicates, so comparing the result with a list checks the sequence of
// the warnings as well as which ones there are.
QStringList warningIds(const PoolReport& report) {
    QStringList ids;
    for (const Finding& f : report.warnings)
        ids << f.id;
    return ids;
}

// A pool imported once for all the tests that only read the result.
struct Imported {
    // Deletes its folder when it is destroyed, and it can't be copied. An Imported must therefore
    // stay alive, in one place, for as long as a test reads the files written there.
    QTemporaryDir out;
    ImportReport report;
    QString problem; // why there is no pool to read: its document or the import
};

} // namespace

// QtTest runs the private slots in the order they are declared, and calls the matching _data slot
// first to build the rows. Imports are slow to repeat, so results are kept in two caches that fill
// on first use. No test depends on an earlier one having run, and a single test can be started
// alone.
class TestImporterPublished : public QObject {
    Q_OBJECT
private slots:
    void countsExactly_data() { addPoolRows(); }
    void countsExactly();
    void fileFollowsThePoolLayout_data() { addPoolRows(); }
    void fileFollowsThePoolLayout();
    void figureReferencesAgreeWithTheProgram_data() { addPoolRows(); }
    void figureReferencesAgreeWithTheProgram();
    void figuresFitTheFigureWindow_data() { addPoolRows(); }
    void figuresFitTheFigureWindow();
    void textExportGivesTheSamePool_data();
    void textExportGivesTheSamePool();
    void spotChecks_data();
    void spotChecks();
    void titles_data();
    void titles();
    void warnings();
    void shippedDocuments_data();
    void shippedDocuments();
    void shippedImportIsTheSameEveryTime();
    void shippedRuleCitations_data();
    void shippedRuleCitations();
    // QtTest calls this once after the last test. Emptying the caches destroys the temporary
    // folders, so no reference obtained from imported() or shipped() may be used after it.
    void cleanupTestCase() {
        m_imported.clear();
        m_shipped.reset();
    }

private:
    // The documents in force imported once, as the install imports them.
    const Imported& shipped();
    // Imports the pool at this index on the first call and hands back the same result from then
    // on. QVERIFY returns from a void function, so it can't be used here; a failure is kept in
    // problem instead, and each caller must check that first. A failed import is kept too and
    // isn't tried again.
    const Imported& imported(int index) {
        // operator[] makes an empty pointer for an index not seen before, which is what marks it
        // as not yet imported. Entries of a std::map don't move when others are added, so the
        // reference stays good.
        std::unique_ptr<Imported>& slot = m_imported[index];
        if (!slot) {
            slot = std::make_unique<Imported>();
            const QString document = earlierEdition(publishedPools()[index].docx);
            slot->problem = missingDocuments({document});
            if (slot->problem.isEmpty()) {
                slot->report = importInto(slot->out.path(), {document});
                // With both conditions held, an empty problem promises exactly one pool in the
                // report. The tests rely on that when they call pools.first() without looking at
                // the size.
                if (slot->report.exitCode != ExitWritten || slot->report.pools.size() != 1)
                    slot->problem =
                        QStringLiteral("%1 gave no pool: %2").arg(document, errors(slot->report));
            }
        }
        return *slot;
    }
    // Keyed by the index into publishedPools(), one document to an import. The pointers keep each
    // Imported at a fixed address for the references handed out.
    std::map<int, std::unique_ptr<Imported>> m_imported;
    // Null until shipped() is first called. Unlike the entries above, this one holds all three
    // pools in a single report.
    std::unique_ptr<Imported> m_shipped;
};

// Compares the counts in the report, then the exact set of files on disk, then the summary line,
// so the three views of one import can't drift apart.
void TestImporterPublished::countsExactly() {
    QFETCH(int, index);
    const Published expected = publishedPools()[index];
    const Imported& done = imported(index);
    QVERIFY2(done.problem.isEmpty(), qPrintable(done.problem));
    const ImportReport& report = done.report;
    const QTemporaryDir& out = done.out;
    QCOMPARE(report.exitCode, int(ExitWritten));
    QCOMPARE(report.pools.size(), 1);
    const PoolReport& pool = report.pools.first();
    QCOMPARE(pool.fileName(), expected.poolFile);
    QCOMPARE(pool.pool.questionCount(), expected.questions);
    QCOMPARE(pool.pool.subelements.size(), expected.subelements);
    QCOMPARE(pool.pool.groupCount(), expected.groups);
    QCOMPARE(pool.deleted, expected.deleted);
    QCOMPARE(figureNames(pool), expected.figures);

    // The complete list of files the import may leave. For Technician that is 2 here and 2 for
    // each of 3 figures, 8 in all; for General 2 + 2 = 4; for Extra 2 + 20 and the file of ids,
    // 23.
    QStringList files{QStringLiteral("POOLS/") + expected.poolFile,
                      QStringLiteral("POOLS/") + vel::citationFileName(expected.poolFile)};
    for (const QString& f : expected.figures)
        files << QStringLiteral("Bitmaps/") + f + QStringLiteral(".bmp")
              << QStringLiteral("Bitmaps/") + f + QStringLiteral(".png");
    // The Extra pool's question lines carry no id: its published ids lie
    // beside it, one a line in pool order.
    if (pool.pool.letter == u'E') {
        files << QStringLiteral("POOLS/") + vel::recordedIdsFileName(expected.poolFile);
        // Collected by walking sub-elements, groups and questions as nested, which is pool order.
        // The recorded file is compared by position, so a right set of ids in another order fails.
        QStringList ids;
        for (const vel::Subelement& s : pool.pool.subelements)
            for (const vel::Group& g : s.groups)
                for (const vel::Question& q : g.questions)
                    ids << q.id;
        const auto recorded = vel::parseRecordedIds(
            readFile(QDir(out.path())
                         .filePath(QStringLiteral("POOLS/") +
                                   vel::recordedIdsFileName(expected.poolFile))),
            pool.pool.questionCount());
        QVERIFY(recorded.has_value());
        QCOMPARE(*recorded, ids);
    }
    // The list was built kind by kind, while the comparison goes entry by entry, so it has to be
    // put in order first. A file too many fails just as a missing one does.
    files.sort();
    QCOMPARE(entries(out.path()), files);
    // The edition in the report is the bare range of years. The pattern takes "2022-2026" out of
    // the Technician text and passes over "March 7, 2022", which has no second year after a
    // hyphen.
    QCOMPARE(
        pool.edition,
        QRegularExpression(QStringLiteral(R"(\d{4}-\d{4})")).match(expected.edition).captured());
    // Ends in "figure" without an s so that it fits both "1 figure" and "3 figures". The edition
    // goes in first, so it must not hold a % followed by a digit, which a later arg() would
    // replace. What comes before the colon and after the figures isn't checked here.
    QVERIFY2(summaryLine(pool).contains(QStringLiteral(": %1, %2 questions, %3 sub-elements, %4 "
                                                       "groups, %5 figure")
                                            .arg(expected.edition)
                                            .arg(expected.questions)
                                            .arg(expected.subelements)
                                            .arg(expected.groups)
                                            .arg(expected.figures.size())),
             qPrintable(summaryLine(pool)));
}

// Checks the written file in three steps: first the raw bytes, then what the program's own reader
// and scan make of them, and last that the lines equal those the importer makes from its parse.
void TestImporterPublished::fileFollowsThePoolLayout() {
    QFETCH(int, index);
    const Published expected = publishedPools()[index];
    const Imported& done = imported(index);
    QVERIFY2(done.problem.isEmpty(), qPrintable(done.problem));
    const ImportReport& report = done.report;
    const QTemporaryDir& out = done.out;
    QCOMPARE(report.exitCode, int(ExitWritten));
    const QByteArray bytes = readFile(out.filePath(QStringLiteral("POOLS/") + expected.poolFile));
    QVERIFY(!bytes.isEmpty());

    // Windows-1252 with CR LF after every line, nothing the program would
    // stop at or cut, and no typographic quote or dash left.
    QVERIFY(!bytes.contains('\x1A'));
    QVERIFY(!bytes.contains('\0'));
    QVERIFY(bytes.endsWith("\r\n"));
    // Together with the next comparison this shows that each CR is followed by an LF and each LF
    // has a CR before it. A line ending in CR CR LF would give two CRs against one pair and fail.
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // These are Windows-1252 codes; 85 is the ellipsis. The cast to uchar is for the message:
    // where char is signed, '\x91' is negative and would not print as 91.
    for (const char typographic : {'\x91', '\x92', '\x93', '\x94', '\x96', '\x97', '\x85'})
        QVERIFY2(!bytes.contains(typographic), qPrintable(QString::number(uchar(typographic), 16)));
    // A no-break space only where it keeps the program from taking "figure"
    // or "diagram" for a figure reference.
    for (qsizetype at = bytes.indexOf('\xA0'); at >= 0; at = bytes.indexOf('\xA0', at + 1)) {
        // Seven is the length of "diagram". In "wiring diagram", followed by the no-break space at
        // 14, the slice is bytes 7 to 13, the whole word. "Figure" is one shorter, hence endsWith.
        // The lower bound of 0 keeps the start from going negative near the top of the file.
        const QByteArray before = bytes.mid(std::max<qsizetype>(at - 7, 0), 7).toUpper();
        QVERIFY2(before == "DIAGRAM" || before.endsWith("FIGURE"), before.constData());
    }
    // Splitting at LF leaves the CR on each line, and the 1 added to the limit below makes room
    // for it. The last piece is empty, because the file ends in CR LF.
    const QList<QByteArray> raw = bytes.split('\n');
    for (const QByteArray& line : raw)
        QVERIFY2(line.size() <= vel::maxLineLength + 1, line.constData());

    // The program's own reader and layout check take it, and its scan counts
    // the questions the importer wrote.
    ReviewState state;
    // The bytes go through the same split the program uses, so the check and the scan that follow
    // work on the lines as the program would hold them.
    state.PoolLines = stringListOf(splitPoolText(bytes));
    // An empty optional means that the layout is accepted. This comes before scanPool(), so a bad
    // layout is reported with its own message rather than as a wrong count.
    const std::optional<PoolProblem> problem = checkPool(state.PoolLines);
    QVERIFY2(!problem, problem ? qPrintable(problem->message()) : "");
    scanPool(state);
    QCOMPARE(int(state.QuestionCount), expected.questions);
    QCOMPARE(int(state.SubIdx), expected.subelements);

    // The lines are the importer's own parse, byte for byte.
    const QStringList lines = writePoolLines(report.pools.first().pool);
    // The sizes are compared first, which keeps the index in the loop below within both lists.
    QCOMPARE(state.PoolLines.count(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(fromAnsi(state.PoolLines[int(i)]), lines[i]);
}

// Runs the program's search and the importer's search over each question and demands the same
// answer. If the two rules came apart, the importer could warn about, or rewrite, text that the
// program reads differently.
void TestImporterPublished::figureReferencesAgreeWithTheProgram() {
    QFETCH(int, index);
    const Published expected = publishedPools()[index];
    const Imported& done = imported(index);
    QVERIFY2(done.problem.isEmpty(), qPrintable(done.problem));
    const ImportReport& report = done.report;
    const QTemporaryDir& out = done.out;
    const Pool& pool = report.pools.first().pool;
    const char letter = char(pool.letter.unicode());
    // For every question, the importer's reading of the figure phrase is the
    // program's: same position, same name, and the file is there.
    int referring = 0;
    for (const Subelement& s : pool.subelements) {
        for (const Group& g : s.groups) {
            for (const Question& q : g.questions) {
                // The program searches bytes, the importer a QString. Windows-1252 has one byte
                // for a character, so a position in one can be compared directly with a position
                // in the other.
                const QByteArray shown = toWindows1252(q.text);
                const int start = findFigureStart(shown, letter);
                const FigurePhrase mine = findFigurePhrase(q.text, pool.letter);
                QCOMPARE(mine.name, start);
                // A position of 0 stands for no figure phrase, and both searches have agreed on
                // that by now.
                if (!start)
                    continue;
                ++referring;
                const QString name = figureName(fromAnsi(shown), start);
                QCOMPARE(figureName(q.text, mine.name), name);
                // A phrase can be found without yielding a name; there is then no file to look
                // for, but the question has still been counted as referring.
                if (name.isEmpty())
                    continue;
                QVERIFY2(QFileInfo::exists(out.filePath(QStringLiteral("Bitmaps/") + name +
                                                        QStringLiteral(".bmp"))),
                         qPrintable(q.id + u' ' + name));
            }
        }
    }
    // Keeps the test from passing just because neither search found anything. It asks for at least
    // as many referring questions as there are figures, 3 for Technician; it doesn't show that
    // each figure is referred to.
    QVERIFY(referring >= expected.figures.size());
}

// Reads the document a second time to get its original pictures, pairs them by position with the
// expected figure names, and compares each with the bitmap written for that name.
void TestImporterPublished::figuresFitTheFigureWindow() {
    QFETCH(int, index);
    const Published expected = publishedPools()[index];
    const Imported& done = imported(index);
    QVERIFY2(done.problem.isEmpty(), qPrintable(done.problem));
    const ImportReport& report = done.report;
    const QTemporaryDir& out = done.out;
    QCOMPARE(report.exitCode, int(ExitWritten));

    // The pictures after the text, in document order, are the figures in
    // the order of their names.
    DocxText docx;
    QString error;
    QVERIFY2(readDocx(earlierEdition(expected.docx), docx, error), qPrintable(error));
    const ParsedText parsed = parsePublishedText(docx.lines);
    // The position of the end of the text separates the figures from pictures inside the text.
    // Were it 0, the filter below could let those in and shift the pairing.
    QVERIFY(parsed.endLine > 0);
    QList<QImage> pictures;
    for (const DocumentPicture& image : docx.images) {
        if (image.position > parsed.endLine)
            pictures << QImage::fromData(image.bytes);
    }
    // Must hold before the loop, which uses one index for both lists. An extra or missing picture
    // would otherwise pair names with the wrong pictures or run past the end.
    QCOMPARE(pictures.size(), expected.figures.size());

    for (int i = 0; i < expected.figures.size(); ++i) {
        const QString path =
            out.filePath(QStringLiteral("Bitmaps/") + expected.figures[i] + QStringLiteral(".bmp"));
        const BitmapLoad load = loadBitmap(path);
        QVERIFY2(load.outcome == BitmapLoad::Outcome::Loaded, qPrintable(path));
        const QSize size = load.image.size();
        const QSize original = pictures[i].size();
        // The area is 512 by 320 pixels. This is the upper bound on both sides; the next check
        // asks that one side meets it exactly.
        QVERIFY(size.width() <= 512 && size.height() <= 320);
        // Scaled down to touch the area's limit on one side, keeping the
        // aspect ratio to within a pixel.
        QVERIFY(size.width() == 512 || size.height() == 320);
        // The width that fits the written height at the original proportions. An original of 1024
        // x 400 written as 512 x 200 gives 1024 * 200 / 400 = 512. The double avoids integer
        // division, and the tolerance of 1 covers the rounding of a side to whole pixels.
        const double expectedWidth = double(original.width()) * size.height() / original.height();
        QVERIFY2(qAbs(expectedWidth - size.width()) <= 1.0,
                 qPrintable(QStringLiteral("%1: %2 x %3 from %4 x %5")
                                .arg(expected.figures[i])
                                .arg(size.width())
                                .arg(size.height())
                                .arg(original.width())
                                .arg(original.height())));
        // The same picture, not another one: compare the scaled original.
        const QImage reference = pictures[i]
                                     .convertToFormat(QImage::Format_RGB32)
                                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The conversion to RGB32 above gives transparent pixels no background of its own
        // choosing, so grey values could differ for a correct bitmap. Such a picture gets the size
        // checks only.
        if (pictures[i].hasAlphaChannel())
            continue;
        // Sums the absolute grey differences over the pixels. The reference was scaled to exactly
        // this size, so the same x and y are valid in both images.
        qint64 difference = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                difference += qAbs(qGray(reference.pixel(x, y)) - qGray(load.image.pixel(x, y)));
        }
        // The average difference has to stay under 8 of 255 grey levels. At the full 512 x 320,
        // which is 163840 pixels, the sum must be below 1310720. Two ways of smoothing may differ
        // a little; a different picture should differ by more.
        QVERIFY2(difference / (size.width() * size.height()) < 8, qPrintable(expected.figures[i]));
    }
}

// Three forms of text for each of the three pools, 9 rows. The test compares the encoding names
// literally: "Windows-1252" and "UTF-8 BOM" are special, and anything else is written as UTF-8
// without a mark.
void TestImporterPublished::textExportGivesTheSamePool_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("lineEnd");
    const QList<Published> pools = publishedPools();
    for (int i = 0; i < pools.size(); ++i) {
        QTest::newRow(qPrintable(pools[i].poolFile + QStringLiteral(" UTF-8 LF")))
            << i << QStringLiteral("UTF-8") << QStringLiteral("\n");
        QTest::newRow(qPrintable(pools[i].poolFile + QStringLiteral(" Windows-1252 CR")))
            << i << QStringLiteral("Windows-1252") << QStringLiteral("\r");
        QTest::newRow(qPrintable(pools[i].poolFile + QStringLiteral(" UTF-8 BOM CR LF")))
            << i << QStringLiteral("UTF-8 BOM") << QStringLiteral("\r\n");
    }
}

// Turns the lines read from the .docx back into a text file, imports that, and compares the pool
// file with the one made from the .docx itself. The encoding and line ends of the text must leave
// no trace in the pool.
void TestImporterPublished::textExportGivesTheSamePool() {
    QFETCH(int, index);
    QFETCH(QString, encoding);
    QFETCH(QString, lineEnd);
    const Published expected = publishedPools()[index];
    const Imported& fromDocx = imported(index);
    QVERIFY2(fromDocx.problem.isEmpty(), qPrintable(fromDocx.problem));
    DocxText docx;
    QString error;
    QVERIFY2(readDocx(earlierEdition(expected.docx), docx, error), qPrintable(error));
    // The byte order mark goes in once, before the first line.
    QByteArray bytes = encoding == u"UTF-8 BOM" ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const QString& line : docx.lines) {
        if (encoding == u"Windows-1252") {
            // Each character is tested before the conversion, so one that a pool can't hold is
            // named by its code here and doesn't turn up later as an unexplained difference
            // between two files.
            for (QChar c : line)
                QVERIFY2(isPoolCharacter(c), qPrintable(QString::number(c.unicode(), 16)));
            bytes += toWindows1252(line);
        } else {
            bytes += line.toUtf8();
        }
        // Added after the last line as well, so the text always ends in a line end.
        bytes += lineEnd.toLatin1();
    }
    QTemporaryDir work;
    const QString file = writeFile(work.path(), QStringLiteral("pool.txt"), bytes);

    const ImportReport& a = fromDocx.report;
    QTemporaryDir fromText;
    const ImportReport b = importInto(fromText.path(), {file});
    QCOMPARE(b.exitCode, int(ExitWritten));
    // The note records which encoding the importer recognised. The text is the same with and
    // without the byte order mark, hence startsWith.
    QCOMPARE(b.pools.first().note, encoding.startsWith(QStringLiteral("UTF-8"))
                                       ? QStringLiteral("UTF-8 text")
                                       : QStringLiteral("Windows-1252 text"));
    const QString poolPath = QStringLiteral("POOLS/") + expected.poolFile;
    QCOMPARE(readFile(fromText.filePath(poolPath)), readFile(fromDocx.out.filePath(poolPath)));
    // A text has no pictures: the references are reported instead.
    QCOMPARE(b.pools.first().figureCount(), 0);
    // Each figure that can't be found adds a warning, so the text import must give more of them
    // than the .docx import did. A pool without figures is exempt.
    QVERIFY(b.pools.first().warnings.size() > a.pools.first().warnings.size() ||
            expected.figures.isEmpty());
}

// A key of 0, an empty text and an answerNo of 0 each mean that the item isn't checked. key and
// answerNo are independent: T1A01 has key 3, while the answer compared is number 4. The index is a
// place in publishedPools().
void TestImporterPublished::spotChecks_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("answerNo");
    QTest::newRow("T1A01") << 0 << QStringLiteral("T1A01") << 3
                           << QStringLiteral("Which of the following is part of the Basis and "
                                             "Purpose of the Amateur Radio Service?")
                           << QStringLiteral("All these choices are correct") << 4;
    QTest::newRow("T6A12, key without a blank")
        << 0 << QStringLiteral("T6A12") << 1
        << QStringLiteral("What type of switch is represented by component 3 in figure T-2?")
        << QStringLiteral("Single-pole single-throw") << 1;
    QTest::newRow("T5C08, the Symbol font's times sign")
        << 0 << QStringLiteral("T5C08") << 1 << QString() << QStringLiteral("P = I \u00D7 E") << 1;
    // With nothing to compare, this row asks only that the question exists, which shows that the
    // parse reached the end of the pool.
    QTest::newRow("T0C13, the last Technician question")
        << 0 << QStringLiteral("T0C13") << 0 << QString() << QString() << 0;
    QTest::newRow("G2E02, answer without a blank")
        << 1 << QStringLiteral("G2E02") << 2 << QStringLiteral("What is VARA?")
        << QStringLiteral("A DX spotting system using a network of software defined radios") << 4;
    QTest::newRow("G2E12, errata applied")
        << 1 << QStringLiteral("G2E12") << 4
        << QStringLiteral("Which of the following describes Winlink?")
        << QStringLiteral("All these choices are correct") << 4;
    // The document writes these two references with Word's non-breaking
    // hyphen, which is a hyphen: the questions name E7-3 and E9-2.
    QTest::newRow("E7G07, non-breaking hyphen")
        << 2 << QStringLiteral("E7G07") << 3
        << QStringLiteral("What voltage gain can be expected from the circuit in Figure E7-3 "
                          "when R1 is 10 ohms and RF is 470 ohms?")
        << QString() << 0;
    QTest::newRow("E9B04, non-breaking hyphen")
        << 2 << QStringLiteral("E9B04") << 2
        << QStringLiteral("What is the front-to-back ratio of the radiation pattern shown in "
                          "Figure E9-2?")
        << QString() << 0;
    // The document names the figure without the word the program looks for.
    QTest::newRow("E7G02, Figure written before a bare name")
        << 2 << QStringLiteral("E7G02") << 2
        << QStringLiteral("What is the frequency response of the circuit in Figure E7-3 if a "
                          "capacitor is added across the feedback resistor?")
        << QString() << 0;
    QTest::newRow("E4D12, shortened to the line")
        << 2 << QStringLiteral("E4D12") << 3 << QString() << QStringLiteral("-8dB") << 1;
}

// Looks a question up by its id in the cached import and compares just the items its row fills in.
void TestImporterPublished::spotChecks() {
    QFETCH(int, index);
    QFETCH(QString, id);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(int, answerNo);
    const Imported& done = imported(index);
    QVERIFY2(done.problem.isEmpty(), qPrintable(done.problem));
    const ImportReport& report = done.report;
    const Question* q = findQuestion(report.pools.first().pool, id);
    // QVERIFY2 leaves the function on failure, so the pointer isn't null in the lines below.
    QVERIFY2(q, qPrintable(id));
    if (key)
        QCOMPARE(q->key, key);
    if (!text.isEmpty())
        QCOMPARE(q->text, text);
    // Answers are numbered from 1 in the rows and from 0 in the question, so answer 4 is
    // answers[3].
    if (answerNo)
        QCOMPARE(q->answers[answerNo - 1], answer);
    // This question is cut to fit a line, so its start, end and length are checked rather than the
    // whole text. The absence of an opening parenthesis shows that the aside is gone and not
    // merely clipped.
    if (id == u"E4D12") {
        // Without its aside, the question keeps the ratio it asks about.
        QVERIFY(q->text.size() <= vel::maxLineLength);
        QVERIFY(q->text.endsWith(QStringLiteral("and a required signal-to-noise ratio of 6 dB?")));
        QVERIFY(q->text.startsWith(QStringLiteral("What is the link margin in a system with a "
                                                  "transmit power level of 100 W, a system")));
        QVERIFY(!q->text.contains(u'('));
    }
}

// An id such as T1 names a sub-element and one such as T9B a group. An empty line means that only
// the title is compared, not the line written to the pool file.
void TestImporterPublished::titles_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("line");
    QTest::newRow("T1, curly apostrophe and dash made plain")
        << 0 << QStringLiteral("T1")
        << QStringLiteral("COMMISSION'S RULES - [6 Exam Questions - 6 Groups]")
        << QStringLiteral("SUBELEMENT 1 COMMISSION'S RULES - [6 Exam Questions - 6 Groups]");
    QTest::newRow("T0, the last sub-element")
        << 0 << QStringLiteral("T0") << QStringLiteral("SAFETY - [3 Exam Questions - 3 Groups]")
        << QStringLiteral("SUBELEMENT 0 SAFETY - [3 Exam Questions - 3 Groups]");
    QTest::newRow("T9B, en dash after the id")
        << 0 << QStringLiteral("T9B")
        << QStringLiteral("Feed lines: types, attenuation vs frequency, selecting; SWR concepts; "
                          "Antenna tuners (couplers); RF Connectors: selecting, weather protection")
        << QString();
    QTest::newRow("G1, the body's header rather than the errata's or the syllabus's")
        << 1 << QStringLiteral("G1")
        << QStringLiteral("COMMISSION'S RULES [5 Exam Questions - 5 Groups]") << QString();
    QTest::newRow("E1A, no dash after the id")
        << 2 << QStringLiteral("E1A")
        << QStringLiteral("Frequency privileges; signal frequency range; automatic message "
                          "forwarding; stations aboard ships or aircraft; power restriction on "
                          "630- and 2200-meter bands")
        << QStringLiteral("GROUP 1A Frequency privileges; signal frequency range; automatic "
                          "message forwarding; stations aboard ships or aircraft; power "
                          "restriction on 630- and 2200-meter bands");
}

// Walks the pool until the id turns up, first among the sub-elements and then among the groups of
// each, and returns on the match. Reaching the end is therefore a failure.
void TestImporterPublished::titles() {
    QFETCH(int, index);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, line);
    const Imported& done = imported(index);
    QVERIFY2(done.problem.isEmpty(), qPrintable(done.problem));
    const ImportReport& report = done.report;
    const Pool& pool = report.pools.first().pool;
    for (const Subelement& s : pool.subelements) {
        if (s.id == id) {
            QCOMPARE(s.title, title);
            if (!line.isEmpty())
                QCOMPARE(subelementLine(s), line);
            // "SUBELEMENT 1" is 12 characters, so the rest begins with the blank before the title;
            // that is why a blank is put in front of the title on the other side. The count holds
            // only while the sub-element's number is one character.
            QCOMPARE(shownTitle(subelementLine(s).mid(12)), shownTitle(u' ' + title));
            return;
        }
        for (const Group& g : s.groups) {
            if (g.id == id) {
                QCOMPARE(g.title, title);
                if (!line.isEmpty())
                    QCOMPARE(groupLine(g), line);
                return;
            }
        }
    }
    QFAIL(qPrintable(id + QStringLiteral(" not found")));
}

// Imports all three documents in one run of its own, since the cache holds them one to an import.
// The reports come back in the order of the inputs, which the indexes 0, 1 and 2 below depend on.
void TestImporterPublished::warnings() {
    const QString technician = earlierEdition(QStringLiteral("technician-2022-2026.docx"));
    const QString general = earlierEdition(QStringLiteral("general-2023-2027.docx"));
    const QString extra = earlierEdition(QStringLiteral("extra-2024-2028.docx"));
    REQUIRE_DOCUMENTS({technician, general, extra});
    QTemporaryDir out;
    const ImportReport report = importInto(out.path(), {technician, general, extra});
    QCOMPARE(report.exitCode, int(ExitWritten));
    QCOMPARE(report.pools.size(), 3);
    // The three Technician group titles longer than a line, the one
    // Technician question the program takes for a figure reference without
    // a figure; the Extra question that names E7-3 without "Figure", the
    // Extra group title and the one Extra question longer than a line.
    QCOMPARE(warningIds(report.pools[0]), (QStringList{"T1C", "T1D", "T8B", "T6C01"}));
    // Index 3 exists because the list compared just before has four entries. The order is part of
    // that check: T6C01 comes after the group titles, although T6 precedes T8 in the pool.
    QCOMPARE(report.pools[0].warnings[3].id, QStringLiteral("T6C01"));
    QVERIFY(report.pools[0].warnings[3].text.contains(QStringLiteral("\"diagram that use\"")));
    QVERIFY(report.pools[0].warnings[3].text.contains(QStringLiteral("no-break space")));
    const Question* t6c01 = findQuestion(report.pools[0].pool, QStringLiteral("T6C01"));
    QVERIFY(t6c01);
    // The importer's cure is a no-break space after "diagram". With it in place the program's own
    // search finds no reference, and the next line shows that the wording is otherwise kept.
    QCOMPARE(findFigureStart(toWindows1252(t6c01->text), 'T'), 0);
    QVERIFY(t6c01->text.contains(QStringLiteral("wiring diagram\u00A0that uses")));
    QVERIFY(report.pools[1].warnings.isEmpty());
    // General has no warnings, and for Extra the order is again fixed: the question whose figure
    // reference was completed, the group title, then the shortened question.
    QCOMPARE(warningIds(report.pools[2]), (QStringList{"E7G02", "E4C", "E4D12"}));
    QCOMPARE(report.pools[2].warnings[2].id, QStringLiteral("E4D12"));
    QVERIFY(report.pools[2].warnings[2].text.contains(QStringLiteral("258 characters")));
    QVERIFY(report.pools[2].warnings[2].text.contains(QStringLiteral("without the aside "
                                                                     "\"(+40 dBm)\"")));

    // With --strict the long Extra question is refused, and nothing at all
    // is written, not even the other two pools.
    QTemporaryDir strictOut;
    // Differs from the default options in one flag, so the refusal below is due to strict alone.
    ImportOptions strict;
    strict.strict = true;
    const ImportReport refused = importInto(strictOut.path(), {technician, extra}, strict);
    QCOMPARE(refused.exitCode, int(ExitRefused));
    // Both pools are still reported though nothing is written. Extra is at index 1 and has a
    // single refusal: its overlong group title E4C, a warning in the normal run, isn't one even
    // here.
    QCOMPARE(refused.pools.size(), 2);
    QCOMPARE(refused.pools[1].refusals.size(), 1);
    QCOMPARE(refused.pools[1].refusals[0].id, QStringLiteral("E4D12"));
    QVERIFY(entries(strictOut.path()).isEmpty());
}

// The three documents that ship with Velmora (pools/), imported as the
// install imports them: from their folder, by their names.
QStringList shippedDocumentNames() {
    // The order fixes the index used in the rows of shippedDocuments_data() and
    // shippedRuleCitations_data(). The names have no folder, because the importer repeats them in
    // its summary ("TECH.TST from technician-2026-2030.pdf").
    return {QStringLiteral("technician-2026-2030.pdf"),
            QStringLiteral("general-2023-2027-errata6.pdf"),
            QStringLiteral("extra-2024-2028-errata4.pdf")};
}

// The same documents with their location, used to make sure they are present before a test needs
// them; the import itself gets the bare names.
QStringList shippedDocumentPaths() {
    QStringList paths;
    for (const QString& document : shippedDocumentNames())
        paths << poolInForce(document);
    return paths;
}

// Runs the importer from the documents' folder so that the bare names are found. The output folder
// has to be an absolute path, since a relative one would be taken from that folder too.
ImportReport importShipped(const QString& out) {
    const QString current = QDir::currentPath();
    QDir::setCurrent(poolsInForceDir());
    ImportOptions options;
    options.inputs = shippedDocumentNames();
    options.outputDir = out;
    const ImportReport report = runImport(options);
    // The current folder belongs to the whole process, so it is put back before returning; later
    // tests would otherwise resolve relative paths from the wrong place.
    QDir::setCurrent(current);
    return report;
}

// Imports on the first call and keeps the result, as imported() does, but leaves problem empty
// even if the import fails. Callers check the documents first and the exit code afterwards, before
// they touch the pools.
const Imported& TestImporterPublished::shipped() {
    if (!m_shipped) {
        m_shipped = std::make_unique<Imported>();
        m_shipped->report = importShipped(m_shipped->out.path());
    }
    return *m_shipped;
}

// The texts are compared whole and in order, and must also stand in the user guide. A change to
// the wording of a summary or warning therefore means changing the importer, these rows and the
// guide together.
void TestImporterPublished::shippedDocuments_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("warnings"); // id and the start of the text
    QTest::newRow("Technician 2026-2030")
        << 0
        << "TECH.TST from technician-2026-2030.pdf: Technician (Element 2) pool 2026-2030, errata "
           "of February 19, 2026, 409 questions, 10 sub-elements, 35 groups, 3 figures, 3 warnings"
        << QStringList{"T1C: the group title line is 262 characters long; the program reads 255: "
                       "shortened to \"...e period, maintaining mailing address...\", without \"; "
                       "International communications\"",
                       "T4B: the group title line is 275 characters long; the program reads 255: "
                       "shortened to \"...on; Digital transceiver configuration...\", without \"; "
                       "DMR code plugs and talk groups\"",
                       "T8B: the group title line is 290 characters long; the program reads 255: "
                       "shortened to \"...ownlink mode definitions, spin fading...\", without \", "
                       "definition of \"LEO\", setting uplink power\""};
    QTest::newRow("General 2023-2027, 6th errata")
        << 1
        << "GENERAL.TST from general-2023-2027-errata6.pdf: General (Element 3) pool 2023-2027, "
           "6th errata of February 4, 2026, 423 questions, 10 sub-elements, 35 groups, 1 figure, "
           "0 warnings (9 deleted questions skipped)"
        << QStringList{};
    // The counts agree with the earlier edition: 599 questions and 4 deleted make the 603 of
    // extra-2024-2028.docx, as General's 423 and 9 make the 427 and 5 it had before.
    QTest::newRow("Extra 2024-2028, 4th errata")
        << 2
        << "EXTRA.TST from extra-2024-2028-errata4.pdf: Extra (Element 4) pool 2024-2028, 4th "
           "errata of February 4, 2026, 599 questions, 10 sub-elements, 50 groups, 10 figures, 3 "
           "warnings (4 deleted questions skipped)"
        << QStringList{"E7G02: \"E7-3\" names figure E7-3 without the word \"Figure\", so the "
                       "program would show no figure: written \"Figure E7-3\"",
                       "E4C: the group title line is 261 characters long; the program reads 255: "
                       "shortened to \"...ixing; selectivity; SDR non-linearity...\", without \"; "
                       "use of attenuators at low frequencies\"",
                       "E4D12: the question line is 257 characters long; the program reads 255: "
                       "written without the aside \"(+40 dBm)\""};
}

// Checks one pool of the shared import against its row, then looks for the same lines in the user
// guide, then gives the written file to the program's layout check.
void TestImporterPublished::shippedDocuments() {
    QFETCH(int, index);
    QFETCH(QString, summary);
    QFETCH(QStringList, warnings);
    REQUIRE_DOCUMENTS(shippedDocumentPaths());
    const ImportReport& report = shipped().report;
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(report.pools.size(), 3);
    const PoolReport& pool = report.pools[index];
    QCOMPARE(summaryLine(pool), summary);
    QStringList found;
    for (const Finding& f : pool.warnings)
        found << f.message();
    QCOMPARE(found, warnings);

    // The lines the user guide shows for the install's import are these.
    QFile guide(QStringLiteral(VELMORA_SOURCE_DIR "/docs/user-guide.md"));
    // The path comes from the source folder fixed when the test is built, so the test needs the
    // source tree. The file is opened without text translation: a guide saved with CR LF would not
    // match the searches below, which end in a bare LF.
    QVERIFY2(guide.open(QIODevice::ReadOnly), qPrintable(guide.fileName()));
    const QString text = QString::fromUtf8(guide.readAll());
    QVERIFY2(text.contains(summary + u'\n'), qPrintable(summary));
    // errorLines() covers the whole report. Only the lines that start with this pool's file name
    // are looked up here; the others are covered by the rows of their own pools.
    for (const QString& line : errorLines(report)) {
        if (line.startsWith(QStringLiteral("velmora-import: ") + pool.fileName()))
            QVERIFY2(text.contains(line + u'\n'), qPrintable(line));
    }
    // Velmora's own reader takes the file and finds the pool's first question.
    const QByteArray bytes =
        readFile(shipped().out.filePath(QStringLiteral("POOLS/") + pool.fileName()));
    QVERIFY(!checkPool(readPoolLines(bytes)).has_value());
}

void TestImporterPublished::shippedImportIsTheSameEveryTime() {
    // Two imports into fresh folders write the same files, byte for byte;
    // a third one into the first folder changes nothing.
    REQUIRE_DOCUMENTS(shippedDocumentPaths());
    // Two new folders and two full imports, not the cached one, so that the comparison is between
    // independent runs.
    QTemporaryDir first;
    QTemporaryDir second;
    const ImportReport a = importShipped(first.path());
    const ImportReport b = importShipped(second.path());
    QVERIFY2(a.exitCode == ExitWritten, qPrintable(errors(a)));
    QVERIFY2(b.exitCode == ExitWritten, qPrintable(errors(b)));
    const QStringList files = entries(first.path());
    // Three pools with their rule citations, the Extra pool's published
    // ids, fourteen figures, each as its BMP and its picture at the
    // document's resolution.
    QCOMPARE(files.size(), 3 + 3 + 1 + 14 * 2);
    QVERIFY(files.contains(QStringLiteral("POOLS/EXTRA.IDS")));
    // The names are compared first, so the loop over the first folder's files also covers all of
    // the second's.
    QCOMPARE(entries(second.path()), files);
    for (const QString& f : files)
        QVERIFY2(readFile(first.filePath(f)) == readFile(second.filePath(f)), qPrintable(f));
    // The files are already in place with the same content, so all 35 (3 + 3 + 1 + 28) must be
    // listed as unchanged and none as written.
    const ImportReport again = importShipped(first.path());
    QCOMPARE(again.exitCode, int(ExitWritten));
    QCOMPARE(again.written, QStringList());
    QCOMPARE(again.unchanged.size(), files.size());
}

// examples is a flat list read in pairs, id then citation, so it must have an even number of
// entries. An empty citation is a real expectation: that question must have none.
void TestImporterPublished::shippedRuleCitations_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("cited");            // questions whose header line cites a rule
    QTest::addColumn<QStringList>("examples"); // id, then its citation ("" for none)
    QTest::newRow("Technician 2026-2030") << 0 << 68 << QStringList{"T1A01", "97.1",
                                                                    "T1A03", "97.119(b)(2)",
                                                                    "T1B02", "97.301, 97.207(c)",
                                                                    "T1C05", "",
                                                                    "T2A01", ""};
    QTest::newRow("General 2023-2027, 6th errata")
        << 1 << 60 << QStringList{"G1A01", "97.301(d)",
                                  "G1B06", "97.15(b), PRB-1, 101 FCC 2d 952 (1985)",
                                  "G1E06", "97.301, ITU Radio Regulations",
                                  "G2A01", ""};
    QTest::newRow("Extra 2024-2028, 4th errata")
        << 2 << 66
        << QStringList{"E1A01", "97.305, 97.307(b)", "E1F09", "FCC Part 97.113(a)(4)", "E1C04", ""};
}

void TestImporterPublished::shippedRuleCitations() {
    // The rule each question's header line cites ("T1A03 (B) [97.119(b)(2)]")
    // lies beside its pool, one line a question in pool order, and reads
    // back for the pool written.
    QFETCH(int, index);
    QFETCH(int, cited);
    QFETCH(QStringList, examples);
    REQUIRE_DOCUMENTS(shippedDocumentPaths());
    const ImportReport& report = shipped().report;
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    const PoolReport& pool = report.pools[index];
    QVERIFY(
        report.written.contains(QStringLiteral("POOLS/") + vel::citationFileName(pool.fileName())));
    // The folder is passed with a slash at its end, since the file name is joined to it. The
    // number of questions goes along, so the citations are read for this pool.
    const std::optional<QStringList> citations =
        vel::readCitations(shipped().out.path() + u'/', pool.fileName(), pool.pool.questionCount());
    QVERIFY(citations.has_value());
    // Questions without a citation keep an empty entry, so the cited ones are the size less the
    // empty entries: for Technician's 409 questions, 409 - 341 = 68.
    QCOMPARE(citations->size() - citations->count(QString()), cited);
    // Gathered in the same pool order as the citations, so that the place of an id in this list is
    // the place of its citation in the other.
    QStringList ids;
    for (const Subelement& s : pool.pool.subelements)
        for (const Group& g : s.groups)
            for (const Question& q : g.questions)
                ids << q.id;
    // Steps from pair to pair; the condition k + 1 < size keeps examples[k + 1] in range. Ten
    // entries give k = 0, 2, 4, 6 and 8.
    for (qsizetype k = 0; k + 1 < examples.size(); k += 2) {
        const qsizetype at = ids.indexOf(examples[k]);
        QVERIFY2(at >= 0, qPrintable(examples[k]));
        QCOMPARE(citations->at(at), examples[k + 1]);
    }
}

// Supplies main() with a QCoreApplication, so the test runs without a display; QImage, used for
// the figures, doesn't need one. The .moc file is included after it because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestImporterPublished)
#include "tst_importer_published.moc"
