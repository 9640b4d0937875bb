// SPDX-License-Identifier: GPL-3.0-or-later
// The program folder as the install lays it out (a fresh `cmake --install`
// before this test): the pools in force with their figures and their
// explanations and no sample pool, so that the window opens the Technician
// pool of 2026-2030 at start, and velmora-progress beside it finds all three
// pools.

#include "format/Explanations.h"
#include "format/PoolCatalog.h"
#include "session/QuestionNotes.h"
#include "support/ExplanationCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace vel;
using namespace vel::test;

namespace {

// Ends in a slash because callers append relative names such as "POOLS/" or "velmora-progress"
// straight onto it, without a separator.
QString installed() {
    return QStringLiteral(VELMORA_INSTALLED_FOLDER "/");
}

} // namespace

// The tests all work on the one installed folder. Each slot whose name ends in _data supplies the
// rows for the slot of the same name without that ending, which Qt Test then runs once per row.
class TestAppInstalled : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one.
    void init() { recordPlatform(); }
    void holdsThePoolsInForce();
    void opensTheTechnicianPoolAtStart();
    void explanationsBesideTheirPools_data();
    void explanationsBesideTheirPools();
    void practiceNotesOfAnInstalledQuestion();
    void figureQuestionsShowTheirFigure_data();
    void figureQuestionsShowTheirFigure();
    void progressFindsTheThreePools();
};

void TestAppInstalled::holdsThePoolsInForce() {
    const QDir folder(installed());
    QVERIFY2(folder.exists(), qPrintable(installed()));
    // The whole listing is compared, so an extra file, such as a sample pool, fails as surely as a
    // missing one. entryList sorts by name, so a new file has to be added here at its sorted
    // place.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("POOLS"))).entryList(QDir::Files),
             (QStringList{"EXTRA.FCC", "EXTRA.IDS", "EXTRA.TST", "EXTRA.WHY", "GENERAL.FCC",
                          "GENERAL.TST", "GENERAL.WHY", "TECH.FCC", "TECH.TST", "TECH.WHY"}));
    QStringList figures{"E5-1", "E6-1", "E6-2", "E6-3", "E7-1", "E7-2", "E7-3",
                        "E9-1", "E9-2", "E9-3", "G7-1", "T-1",  "T-2",  "T-3"};
    QStringList files;
    // Each figure gives two neighbouring names, .bmp before .png, which keeps the list in the
    // order entryList returns: 14 figures make 28 files.
    for (const QString& f : figures)
        files << f + QStringLiteral(".bmp") << f + QStringLiteral(".png");
    QCOMPARE(QDir(folder.filePath(QStringLiteral("Bitmaps"))).entryList(QDir::Files), files);
    // E5-1 at the resolution of the publisher's PDF, beside its 320-pixel BMP.
    QCOMPARE(QImage(folder.filePath(QStringLiteral("Bitmaps/E5-1.png")), "png").size(),
             QSize(817, 805));
    QCOMPARE(QImage(folder.filePath(QStringLiteral("Bitmaps/E5-1.bmp")), "bmp").height(), 320);
    for (const char* file : {"velmora", "velmora-import", "velmora-import-reader",
                             "libvelmora-import-reader.so", "velmora-progress", "VELMORA.HLP"})
        QVERIFY2(QFileInfo::exists(folder.filePath(QLatin1String(file))), file);
}

void TestAppInstalled::opensTheTechnicianPoolAtStart() {
    Program program(installed());
    program.activate();
    TMainForm& f = program.form();
    // The About box first, then the lowest class present: Technician.
    const QStringList boxes = takeMessageTexts();
    // QCOMPARE leaves the function when it fails, so boxes[0] below is reached only when there is
    // exactly one box.
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].startsWith(QStringLiteral("Velmora 1.0 for Windows")));
    QCOMPARE(f.Tag, 1);
    // The window's title says Element 3A, while velmora-progress is expected to print Element 2
    // for the same class; the two texts are separate expectations.
    QCOMPARE(f.windowTitle(), QStringLiteral("Technician - Element 3A"));
    QVERIFY(f.Technician1->checked());
    for (MenuItem* item : {f.Technician1, f.General1, f.Extra1})
        QVERIFY(item->isEnabled());
    // No NOVICE or ADVANCED pool is among the installed files, so these two classes cannot be
    // chosen.
    for (MenuItem* item : {f.Novice1, f.Advanced1})
        QVERIFY(!item->isEnabled());
    // Question T1A01 of the 2026-2030 pool, 409 questions to go.
    QCOMPARE(f.QText->caption(), QStringLiteral("Which of the following is part of the Basis and "
                                                "Purpose of the Amateur Radio Service?"));
    QCOMPARE(f.DText->caption(), QStringLiteral("All these choices are correct"));
    // The full size of the pool, the same 409 that progressFindsTheThreePools expects as its
    // total, so it holds only while no question counts as answered.
    QCOMPARE(f.UnAnsLabel->caption(), QStringLiteral("409"));
    QVERIFY(f.SubEleText->caption().contains(QStringLiteral("COMMISSION'S RULES")));
    QVERIFY(f.GroupText->caption().contains(QStringLiteral("Purpose and permissible use")));
    QVERIFY(!f.FigButton->isVisible());
    // The window as a learner first sees it, to look at.
    QVERIFY(f.grab().save(QStringLiteral(VELMORA_INSTALLED_FOLDER "-start.png")));
}

void TestAppInstalled::explanationsBesideTheirPools_data() {
    QTest::addColumn<QString>("pool");
    QTest::newRow("Technician") << "TECH.TST";
    QTest::newRow("General") << "GENERAL.TST";
    QTest::newRow("Extra") << "EXTRA.TST";
}

void TestAppInstalled::explanationsBesideTheirPools() {
    // The set as written, beside the pool it explains: every question of
    // the pool as installed has its record, under its id.
    QFETCH(QString, pool);
    const QString name = explanationFileName(pool);
    const QByteArray shipped = readFile(QStringLiteral(VELMORA_SOURCE_DIR "/explanations/") + name);
    // Without this, two empty reads would compare equal below and the test would pass with no
    // explanations at all.
    QVERIFY(!shipped.isEmpty());
    QCOMPARE(readFile(installed() + QStringLiteral("POOLS/") + name), shipped);
    const ExplanationsRead read = readExplanations(installed(), pool);
    QVERIFY2(read.used(), qPrintable(read.name + u' ' + read.problem));
    QCOMPARE(read.set.problemCount, 0);
    const PoolEntry* entry = poolOfLetter(pool[0]);
    QVERIFY(entry);
    // loadStudyPool takes a position in poolEntries, got here by subtracting the start of the
    // array from the entry's pointer; the null check above has to come first.
    const StudyPoolLoad load = loadStudyPool(installed(), int(entry - poolEntries.data()));
    QVERIFY2(load.ok(), qPrintable(load.text));
    const QList<CheckedQuestion> questions = checkedQuestions(load.pool);
    // An empty list would skip the loop and leave the questions unchecked.
    QVERIFY(!questions.isEmpty());
    for (const CheckedQuestion& q : questions) {
        // The record is looked up by the question's identity, and its published id is then
        // compared separately, so a record found under the right identity but carrying another
        // question's id still fails.
        const Explanation* e = read.set.find(q.identity);
        QVERIFY2(e, qPrintable(q.id));
        QCOMPARE(e->publishedId, q.id);
    }
    // The loop shows that no question lacks a record; equal counts show the reverse, that no
    // record is left over. With 409 questions all found among 410 records, only this line would
    // fail.
    QCOMPARE(read.set.records.size(), questions.size());
}

void TestAppInstalled::practiceNotesOfAnInstalledQuestion() {
    // What the practice window is to show under T1A03 once it is graded:
    // its explanation from TECH.WHY, the rule its header line cites from
    // TECH.FCC.
    const StudyPoolLoad load = loadStudyPool(installed(), 1);
    QVERIFY2(load.ok(), qPrintable(load.text));
    const practice::PoolNotes notes = practice::PoolNotes::read(installed(), load.pool);
    QCOMPARE(notes.problems(), QStringList());
    int t1a03 = -1;
    // Keeps the index already found when the id differs, so t1a03 stays -1 if no question matches,
    // and the check below stops the test before that index is used.
    for (int q = 0; q < load.pool.questionCount(); ++q)
        t1a03 = load.pool.questions[q].id == u"T1A03" ? q : t1a03;
    QVERIFY(t1a03 >= 0);
    const practice::QuestionNotes n = notes.notes(t1a03);
    QCOMPARE(n.citation, QStringLiteral("FCC rule: § 97.119(b)(2)"));
    QVERIFY2(n.explanation.startsWith(QStringLiteral("Part 97.119 says that when you identify by "
                                                     "voice, use of a phonetic alphabet is "
                                                     "encouraged")),
             qPrintable(n.explanation));
}

void TestAppInstalled::figureQuestionsShowTheirFigure_data() {
    QTest::addColumn<QString>("pool");
    QTest::addColumn<QString>("question");
    // The text must match the window's caption exactly, capitals included: "figure T-1" here, but
    // "Figure E7-3" in the last row.
    QTest::newRow("figure T-1") << "Technician1"
                                << "What is component 1 in figure T-1?";
    QTest::newRow("G7A09, figure G7-1")
        << "General1"
        << "Which symbol in figure G7-1 represents a field effect transistor?";
    // The document names the figure without the word; the import adds it.
    QTest::newRow("E7G02, figure E7-3 named alone in the document")
        << "Extra1"
        << "What is the frequency response of the circuit in Figure E7-3 if a capacitor is added "
           "across the feedback resistor?";
}

void TestAppInstalled::figureQuestionsShowTheirFigure() {
    QFETCH(QString, pool);
    QFETCH(QString, question);
    Program program(installed());
    program.activate();
    TMainForm& f = program.form();
    // Technician1 needs no branch, since that pool is already open after the start.
    if (pool == u"General1")
        f.General1Click();
    else if (pool == u"Extra1")
        f.Extra1Click();
    takeMessageTexts();
    // The limit ends the walk if the question never appears. 700 is more than the 599 questions of
    // the largest pool, so every row can reach its question; after a failed walk the comparison
    // below reports the caption it stopped at.
    for (int step = 0; step < 700 && f.QText->caption() != question; ++step)
        f.NextBitBtnClick();
    QCOMPARE(f.QText->caption(), question);
    QVERIFY(f.FigButton->isVisible());
    QVERIFY(!program.pic().picture().isNull());
    // The picture must fit in 512 by 320 pixels; one as large as the 817 by 805 of E5-1.png would
    // fail.
    QVERIFY(program.pic().picture().width() <= 512 && program.pic().picture().height() <= 320);
}

void TestAppInstalled::progressFindsTheThreePools() {
    QProcess process;
    // Neither an argument nor a working directory is given, so the program has to find the pools
    // by itself.
    process.start(installed() + QStringLiteral("velmora-progress"), QStringList());
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QStringList pools;
    QStringList totals;
    for (const QString& line : out.split(u'\n')) {
        if (line.contains(QStringLiteral("(Element ")))
            pools << line;
        if (line.endsWith(QStringLiteral("Total")))
            totals << line.simplified().section(u' ', 0, 0);
    }
    // Order counts: the pools are expected from the lowest class to the highest, not in the
    // alphabetical order of their files, and the totals below follow the same order.
    QCOMPARE(pools,
             (QStringList{"Technician (Element 2)", "General (Element 3)", "Extra (Element 4)"}));
    QCOMPARE(totals, (QStringList{"409", "423", "599"}));
}

// Creates the application object that the windows of these tests need, unlike QTEST_APPLESS_MAIN.
QTEST_MAIN(TestAppInstalled)
#include "tst_app_installed.moc"
