// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of Debian's hamexam package: one question per file, named by
// its id, in folders T/, G/ and E/, without header lines. A small folder of
// that layout is made by each test; the package's own data is imported too
// when the package is installed.

#include "files/StringList.h"
#include "format/PoolFile.h"
#include "ImporterFixtures.h"

using namespace vel::importertest;

namespace {

// Builds the six lines of one question: a header such as "T1A02 (B)", the text and four fixed
// answers. The key is not checked, so a test can ask for a bad one, and calls can be joined to put
// two questions into one file.
QByteArray questionFile(const QString& id, const QString& key, const QString& text,
                        const QByteArray& lineEnd = "\n") {
    const QList<QByteArray> lines = {
        (id + QStringLiteral(" (") + key + QStringLiteral(")")).toUtf8(),
        text.toUtf8(),
        "A. One",
        "B. Two",
        "C. Three",
        "D. Four"};
    // The last line gets its line end too, which lets a second question follow directly.
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + lineEnd;
    return bytes;
}

// A package folder: T with five questions in three sub-elements, G with
// two, E with 701.
QString makePackage(const QString& root) {
    // The files are written out of order, T1A02 before T1A01 and sub-element 0 before 1, so the
    // expected output shows the importer's sorting and not the order of writing.
    writeFile(root, QStringLiteral("T/T1A02"), questionFile("T1A02", "B", "Second of T1A?"));
    writeFile(root, QStringLiteral("T/T0A01"), questionFile("T0A01", "D", "Safety first?"));
    // The one file with CR LF line ends; its question must come out like the others.
    writeFile(root, QStringLiteral("T/T1A01"), questionFile("T1A01", "A", "First of T1A?", "\r\n"));
    writeFile(root, QStringLiteral("T/T2A01"), questionFile("T2A01", "C", "Operating?"));
    writeFile(root, QStringLiteral("T/T1B01"),
              questionFile("T1B01", "A", "Caf\u00E9 in figure T1?"));
    // Not named like a question id, so it must be passed over: the pool still counts five
    // questions and draws no warning.
    writeFile(root, QStringLiteral("T/README"), "not a question");
    writeFile(root, QStringLiteral("Tpngs/T1.png"), pictureBytes(900, 600));
    writeFile(root, QStringLiteral("G/G1A01"), questionFile("G1A01", "A", "General?"));
    // Names figure G7-1, while the picture below is G1.png. It gets its picture only when the
    // caller gives that name along with the file.
    writeFile(root, QStringLiteral("G/G7A09"),
              questionFile("G7A09", "B", "In figure G7-1, what is 1?"));
    writeFile(root, QStringLiteral("Gpngs/G1.png"), pictureBytes(887, 638));
    int n = 0;
    // The full grid would be 10 x 8 x 9 = 720 ids, and n stops it at 701. Nine sub-elements take
    // 648, and the remaining 53 fill five groups of E9 and eight questions of the sixth, so E9F08
    // is the last file written. That makes 9 x 8 + 6 = 78 groups.
    for (int s = 0; s < 10 && n < 701; ++s) {
        for (int g = 0; g < 8 && n < 701; ++g) {
            for (int q = 1; q <= 9 && n < 701; ++q, ++n) {
                // The letter is passed as a QChar because u'A' + g is an int and would be inserted
                // as a number such as 65. The question number is padded to two digits: 0, 0 and 1
                // give "E0A01".
                const QString id = QStringLiteral("E%1%2%3")
                                       .arg(s)
                                       .arg(QChar(u'A' + g))
                                       .arg(q, 2, 10, QLatin1Char('0'));
                writeFile(root, QStringLiteral("E/") + id, questionFile(id, "A", "Extra?"));
            }
        }
    }
    return root;
}

} // namespace

// Each test writes only below its own QTemporaryDir, which is removed at the end of the test, so
// the tests can run in any order.
class TestImporterHamexam : public QObject {
    Q_OBJECT
private slots:
    void wholePackageIsRefusedForItsExtraPool();
    void selectedPoolsAreWritten();
    void oneQuestionFolder();
    void brokenQuestionFiles_data();
    void brokenQuestionFiles();
    void folderWithoutQuestions();
    void installedPackage();
};

void TestImporterHamexam::wholePackageIsRefusedForItsExtraPool() {
    QTemporaryDir dir;
    const QString root = makePackage(dir.filePath(QStringLiteral("hamexam")));
    // The output folder is only named here, not created. That is what gives the check for its
    // absence at the end a meaning.
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {root});
    // QCOMPARE wants both sides of one type, hence the cast of the enumerator to int.
    QCOMPARE(report.exitCode, int(ExitRefused));
    QCOMPARE(report.pools.size(), 3);
    QVERIFY(!report.pools[0].refused());
    QVERIFY(!report.pools[1].refused());
    // The reports come in the order Technician, General, Extra. A refused pool still has its
    // report, with the file name it would have had and its counts.
    const PoolReport& extra = report.pools[2];
    QCOMPARE(extra.fileName(), QStringLiteral("EXTRA.TST"));
    QCOMPARE(extra.refusals.size(), 1);
    // In the published order E0 comes last: the 701st question is its last.
    QCOMPARE(extra.refusals[0], (Finding{QStringLiteral("E0H09"),
                                         QStringLiteral("the question is number 701 of 701; the "
                                                        "program's tables hold at most 700 "
                                                        "questions")}));
    // Checked in two pieces because the path between them lies in a temporary folder and changes
    // from run to run.
    QVERIFY(summaryLine(extra).startsWith(QStringLiteral("EXTRA.TST from ")));
    QVERIFY(
        summaryLine(extra).contains(QStringLiteral(": refused (1 problem); Extra (Element 4), "
                                                   "701 questions, 10 sub-elements, 78 groups")));
    // Nothing of the run is written, not even the two pools that are fine.
    QVERIFY(!QFileInfo::exists(out));
}

void TestImporterHamexam::selectedPoolsAreWritten() {
    QTemporaryDir dir;
    const QString root = makePackage(dir.filePath(QStringLiteral("hamexam")));
    const QString out = dir.filePath(QStringLiteral("program"));
    ImportOptions options;
    // Leaves out the Extra pool, whose 701 questions would have the whole run refused.
    options.pools = QStringLiteral("TG");
    // The first picture has no name given and is written as T1.bmp, after its own file name. The
    // second needs the name G7-1, since its file name G1 is not what the question says.
    options.figures = {
        {QString(), QDir(root).filePath(QStringLiteral("Tpngs/T1.png"))},
        {QStringLiteral("G7-1"), QDir(root).filePath(QStringLiteral("Gpngs/G1.png"))}};
    const ImportReport report = importInto(out, {root}, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(report.pools.size(), 2);
    // The whole list is compared, so a stray file would fail the test just as a missing one would.
    // Each pool gives a .TST and a .FCC file.
    QCOMPARE(entries(out), (QStringList{"Bitmaps/G7-1.bmp", "Bitmaps/T1.bmp", "POOLS/GENERAL.FCC",
                                        "POOLS/GENERAL.TST", "POOLS/TECH.FCC", "POOLS/TECH.TST"}));
    QVERIFY2(report.pools[0].warnings.isEmpty(), qPrintable(errors(report)));
    // The three sub-elements are T1, T2 and T0; the four groups are T1A, T1B, T2A and T0A.
    QCOMPARE(
        summaryLine(report.pools[0]),
        QStringLiteral("TECH.TST from %1: Technician (Element 2), 5 questions, 3 sub-elements, "
                       "4 groups, 1 figure, 0 warnings")
            .arg(QDir::toNativeSeparators(QDir(root).filePath(QStringLiteral("T")))));
    // Sorted by id with sub-element 0 last, titled by the ids.
    QCOMPARE(QString::fromLatin1(readFile(QDir(out).filePath(QStringLiteral("POOLS/TECH.TST")))),
             (QStringList{"SUBELEMENT 1 T1",
                          "2",
                          "GROUP 1A T1A",
                          "01 First of T1A?",
                          "1",
                          "A.One",
                          "B.Two",
                          "C.Three",
                          "D.Four",
                          "02 Second of T1A?",
                          "2",
                          "A.One",
                          "B.Two",
                          "C.Three",
                          "D.Four",
                          "GROUP 1B T1B",
                          QStringLiteral("01 Caf\u00E9 in figure T1?"),
                          "1",
                          "A.One",
                          "B.Two",
                          "C.Three",
                          "D.Four",
                          "SUBELEMENT 2 T2",
                          "1",
                          "GROUP 2A T2A",
                          "01 Operating?",
                          "3",
                          "A.One",
                          "B.Two",
                          "C.Three",
                          "D.Four",
                          "SUBELEMENT 0 T0",
                          "1",
                          "GROUP 0A T0A",
                          "01 Safety first?",
                          "4",
                          "A.One",
                          "B.Two",
                          "C.Three",
                          "D.Four",
                          ""})
                 .join(QStringLiteral("\r\n")));
    // The é is one byte of Windows-1252.
    QVERIFY(readFile(QDir(out).filePath(QStringLiteral("POOLS/TECH.TST"))).contains("Caf\xE9 in"));
}

void TestImporterHamexam::oneQuestionFolder() {
    QTemporaryDir dir;
    const QString root = makePackage(dir.filePath(QStringLiteral("hamexam")));
    const QString out = dir.filePath(QStringLiteral("program"));
    // Given a question folder itself instead of the package around it, the importer takes just
    // that pool.
    const ImportReport report = importInto(out, {QDir(root).filePath(QStringLiteral("G"))});
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    // A missing picture is a warning and does not stop the import: both pool files are written,
    // and no bitmap is.
    QCOMPARE(entries(out), (QStringList{"POOLS/GENERAL.FCC", "POOLS/GENERAL.TST"}));
    QCOMPARE(report.pools.first().pool.questionCount(), 2);
    // No picture was given for the figure G7A09 names.
    QCOMPARE(report.pools.first().warnings.size(), 1);
    QCOMPARE(report.pools.first().warnings.first().id, QStringLiteral("G7A09"));
}

void TestImporterHamexam::brokenQuestionFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Holds a part of the expected message, which is searched for and not compared whole.
    QTest::addColumn<QString>("rule");
    // The file name and the id inside differ; the refusal is expected under the file name, T1A03.
    QTest::newRow("another question's id")
        << "T1A03" << questionFile("T1A04", "A", "Q?") << "the question file holds question T1A04";
    QTest::newRow("no header line") << "T1A03" << QByteArray("Q?\nA. a\nB. b\nC. c\nD. d\n")
                                    << "the question file holds no question";
    // The + binds tighter than <<, so both questions go into the one "bytes" column.
    QTest::newRow("two questions")
        << "T1A03" << questionFile("T1A03", "A", "Q?") + questionFile("T1A05", "B", "R?")
        << "the question file holds 2 questions";
    QTest::newRow("a key other than A to D")
        << "T1A03" << questionFile("T1A03", "X", "Q?") << "the key is \"(X)\"";
    // The length is given because the constructor would otherwise stop at the zero byte: five
    // characters, the zero and three more make 9.
    QTest::newRow("no text file") << "T1A03" << QByteArray("T1A03\0(A)", 9)
                                  << "the question file is no text file";
}

void TestImporterHamexam::brokenQuestionFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rule);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("hamexam"));
    // A good question beside the broken one. As exactly one refusal is expected, it shows that the
    // fault is reported for the broken file alone, while the whole pool is still held back.
    writeFile(root, QStringLiteral("T/T1A01"), questionFile("T1A01", "A", "Fine?"));
    writeFile(root, QStringLiteral("T/") + name, bytes);
    const ImportReport report = importInto(dir.filePath(QStringLiteral("out")), {root});
    QCOMPARE(report.exitCode, int(ExitRefused));
    QCOMPARE(report.pools.size(), 1);
    QCOMPARE(report.pools.first().refusals.size(), 1);
    // The id reported is the name of the file, also in the rows where the content has another id
    // or none.
    QCOMPARE(report.pools.first().refusals.first().id, name);
    QVERIFY2(report.pools.first().refusals.first().text.contains(rule), qPrintable(errors(report)));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
}

void TestImporterHamexam::folderWithoutQuestions() {
    QTemporaryDir dir;
    writeFile(dir.path(), QStringLiteral("notes/README"), "nothing here");
    const ImportReport report =
        importInto(dir.filePath(QStringLiteral("out")), {dir.filePath(QStringLiteral("notes"))});
    // With no question file found there is no pool to refuse, so the run ends with ExitFailed and
    // the reason stands in the report's own errors, not in a pool's refusals.
    QCOMPARE(report.exitCode, int(ExitFailed));
    QVERIFY(report.errors.first().contains(QStringLiteral("holds no question files")));
}

void TestImporterHamexam::installedPackage() {
    const QString root = QStringLiteral("/usr/share/hamexam");
    if (!QFileInfo(root + QStringLiteral("/T")).isDir())
        QSKIP("Debian's hamexam package is not installed (apt-get install hamexam)");
    // The expected counts are taken from the folders, one question per file, so they follow
    // whatever edition of the package is installed.
    const int techFiles = int(QDir(root + QStringLiteral("/T")).entryList(QDir::Files).size());
    const int generalFiles = int(QDir(root + QStringLiteral("/G")).entryList(QDir::Files).size());
    const int extraFiles = int(QDir(root + QStringLiteral("/E")).entryList(QDir::Files).size());

    // All three: the Extra pool holds more questions than the program's
    // tables, so nothing is written.
    QTemporaryDir dir;
    const ImportReport all = importInto(dir.filePath(QStringLiteral("all")), {root});
    // With 700 questions or fewer the limit is not passed and this first import is not checked
    // further. Otherwise E0A01 has to be number 701: sub-element 0 is sorted last, so the other
    // sub-elements hold exactly 700.
    if (extraFiles > 700) {
        QCOMPARE(all.exitCode, int(ExitRefused));
        QVERIFY(errors(all).contains(
            QStringLiteral("refused: E0A01: the question is number 701 of %1").arg(extraFiles)));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("all"))));
    }

    // The Technician and General pools with their figures, as the run
    // command imports them.
    ImportOptions options;
    options.pools = QStringLiteral("TG");
    // The Technician pictures already carry the names the questions use, so the name is left
    // empty; G1.png below needs its own.
    for (const char* t : {"T1", "T2", "T3"})
        options.figures.append({QString(), root + QStringLiteral("/Tpngs/") + QLatin1String(t) +
                                               QStringLiteral(".png")});
    options.figures.append({QStringLiteral("G7-1"), root + QStringLiteral("/Gpngs/G1.png")});
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {root}, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(report.pools.size(), 2);
    // The order of the reports is Technician first, then General, as in the tests above.
    QCOMPARE(report.pools[0].pool.questionCount(), techFiles);
    QCOMPARE(report.pools[1].pool.questionCount(), generalFiles);
    QCOMPARE(entries(out), (QStringList{"Bitmaps/G7-1.bmp", "Bitmaps/T1.bmp", "Bitmaps/T2.bmp",
                                        "Bitmaps/T3.bmp", "POOLS/GENERAL.FCC", "POOLS/GENERAL.TST",
                                        "POOLS/TECH.FCC", "POOLS/TECH.TST"}));
    // Every figure a question names is there: the warnings are of other
    // kinds only (a phrase naming no figure, a line shortened).
    for (const PoolReport& pool : report.pools) {
        // The message is the third argument so that a failure shows which question and which
        // warning it was.
        for (const Finding& w : pool.warnings)
            QVERIFY2(!w.text.contains(QStringLiteral("for which there is no picture")),
                     qPrintable(w.message()));
        // The written file is read back from disk and put through the pool format's own check,
        // which looks at the result independently of the report.
        vel::StringList lines = vel::stringListOf(vel::splitPoolText(
            readFile(QDir(out).filePath(QStringLiteral("POOLS/") + pool.fileName()))));
        const auto problem = vel::checkPool(lines);
        // An empty result means the file passed. The condition in the message keeps it from
        // reading a problem that is not there.
        QVERIFY2(!problem, problem ? qPrintable(problem->message()) : "");
    }
}

// No window is opened here, so an application object without a GUI is enough, unlike in the test
// that runs the program.
QTEST_GUILESS_MAIN(TestImporterHamexam)
#include "tst_importer_hamexam.moc"
