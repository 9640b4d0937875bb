// SPDX-License-Identifier: GPL-3.0-or-later
// A new edition imported over a pool the learner has been studying: the
// review file follows its questions, the earlier one is kept under a name
// the program never reads, and a failure anywhere leaves every file as it
// was.

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "format/Explanations.h"
#include "format/Journal.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"
#include "format/ReviewFile.h"
#include "ImporterFixtures.h"
#include "reader/Docx.h"

#include <cerrno>
#include <QDate>
#include <QMap>

using namespace vel::importertest;
using vel::fileio::FaultInjector;

namespace {

// A question of a small published pool, in the order the pool lists them.
struct Item {
    // The first two characters name the sub-element and the first three the group, so T1B02
    // belongs to T1 and T1B. published() takes its headers from these prefixes.
    QString id;
    QString key; // A to D
    QString text;
    // Four entries in the order A to D, each beginning with its own letter and a full stop.
    QStringList answers;
};

// The answers are built from the text once, here. Changing the text of a finished Item later
// leaves its answers as they were, which is how secondEdition() rewords a question and nothing
// else about it.
Item item(const QString& id, const QString& key, const QString& text) {
    return {id,
            key,
            text,
            {QStringLiteral("A. ") + text + QStringLiteral(" one"),
             QStringLiteral("B. ") + text + QStringLiteral(" two"),
             QStringLiteral("C. ") + text + QStringLiteral(" three"),
             QStringLiteral("D. ") + text + QStringLiteral(" four")}};
}

// The published text of the items, with a header for each sub-element and
// group their ids name.
QByteArray published(const QList<Item>& items) {
    // A header is written whenever the prefix differs from that of the item before, so the items
    // must come sorted by id. A list that came back to an earlier group would get that group's
    // header a second time.
    QStringList lines;
    QString sub, group;
    for (const Item& i : items) {
        if (i.id.left(2) != sub) {
            sub = i.id.left(2);
            lines
                << QStringLiteral("SUBELEMENT %1 - Topic %1 - [1 Exam Question - 1 Group]").arg(sub)
                << QString();
        }
        if (i.id.left(3) != group) {
            group = i.id.left(3);
            lines << QStringLiteral("%1 - Group %1").arg(group) << QString();
        }
        lines << block(i.id, i.key, i.text, i.answers);
    }
    lines << QStringLiteral("~~~~End of question pool text~~~~");
    return utf8Text(lines);
}

// The position in this list is the position of the question's status in a review: the byte at
// index 3 of firstReview belongs to T1B01. Adding or moving an item means changing firstReview,
// carriedReview and the counts in the expected messages too.
QList<Item> firstEdition() {
    return {item("T1A01", "A", "What is a lamp?"),    item("T1A02", "B", "What is a switch?"),
            item("T1A03", "C", "What is a cable?"),   item("T1B01", "D", "How long is a cable?"),
            item("T1B02", "A", "How bright is it?"),  item("T2A01", "B", "Which band is this?"),
            item("T2A02", "C", "Which mode is this?")};
}

// T1A02 withdrawn, T1B01 reworded, T2A01 re-keyed, T2A03 added.
QList<Item> secondEdition() {
    QList<Item> items = firstEdition();
    // Taking out T1A02 moves all later items down by one, and the indexes below count on it: 2 is
    // now T1B01 and 4 is T2A01. The removal therefore has to come first.
    items.removeAt(1);
    items[2].text = QStringLiteral("How long is the cable?");
    // The key was B. Text and answers stay the same, so this question differs from its earlier
    // self by the key alone.
    items[4].key = QStringLiteral("D");
    items.append(item("T2A03", "A", "Which antenna is this?"));
    return items;
}

// Builds the array byte by byte because reviews contain zeros, at which a plain string literal
// would end. The value 255 becomes the same byte as char(255), which the later comparisons use.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// One byte for each question in pool order, with 255 for a question not yet answered. The 1 at
// index 1 belongs to T1A02 and is lost with it. T1A03 keeps its question but had 255 already, so
// it counts as unanswered: carriedReview holds 3 carried statuses (0, 0, 3) and 4 bytes of 255.
const QByteArray firstReview = bytes({0, 1, 255, 4, 0, 2, 3});
// T1A01 0, T1A03 255, T1B01 reworded, T1B02 0, T2A01 re-keyed, T2A02 3, T2A03 new.
const QByteArray carriedReview = bytes({0, 255, 255, 0, 255, 3, 255});

// The local date as yyyy-MM-dd, the form in which it ends the name of a kept review.
QString today() {
    return QDate::currentDate().toString(Qt::ISODate);
}

// Every file below dir with its bytes.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    // Keyed by the name relative to dir, so comparing two snapshots shows a file added, a file
    // gone and a file whose bytes changed, all in one check.
    QMap<QString, QByteArray> files;
    for (const QString& name : entries(dir))
        files.insert(name, readFile(QDir(dir).filePath(name)));
    return files;
}

// The General pool beside it: its first question is withdrawn next.
QList<Item> generalEdition(bool next) {
    QList<Item> items{item("G1A01", "A", "What is a fuse?"), item("G1A02", "B", "What is a plug?"),
                      item("G1A03", "C", "What is a wire?")};
    // With the first question gone, the saved review 4, 0, 255 has to come out as 0, 255. A
    // carry-over by position instead of by question would give 4, 0.
    if (next)
        items.removeFirst();
    return items;
}

// A program folder in which the first edition was imported and a review
// saved as the given name; with the General pool too, when asked, and its
// review.
// The runs whose subject is the writing: each input read once.
ImportOptions readingOnce() {
    ImportOptions options;
    options.readInProcess = &readOnce();
    return options;
}

struct Studied {
    QTemporaryDir dir;
    QString program;
    QStringList first;  // the inputs of the edition studied
    QStringList second; // the inputs of the next editions
    explicit Studied(const QByteArray& review,
                     const QString& reviewName = QStringLiteral("review.Tec"),
                     bool general = false) {
        program = dir.filePath(QStringLiteral("program"));
        first =
            QStringList{inputWrittenOnce(QStringLiteral("first.txt"), published(firstEdition()))};
        second =
            QStringList{inputWrittenOnce(QStringLiteral("second.txt"), published(secondEdition()))};
        if (general) {
            first << inputWrittenOnce(QStringLiteral("general.txt"),
                                      published(generalEdition(false)));
            second << inputWrittenOnce(QStringLiteral("general-next.txt"),
                                       published(generalEdition(true)));
        }
        const ImportReport report = importInto(program, first, readingOnce());
        if (report.exitCode != ExitWritten)
            qFatal("the first edition was not imported: %s", qPrintable(errors(report)));
        writeFile(program, reviewName, review);
        if (general)
            writeFile(program, QStringLiteral("review.Gen"), bytes({4, 0, 255}));
    }
    QString path(const QString& name) const { return QDir(program).filePath(name); }
};

// The importer puts the suffix after the file name as it is spelled on disk, so a review saved as
// REVIEW.TEC needs that spelling passed in.
QString keptName(const QString& review = QStringLiteral("review.Tec")) {
    return review + QStringLiteral(".kept-") + today();
}

} // namespace

class TestImporterReview : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FaultInjector::reset(); }
    void carriesTheReviewOver();
    void sameEditionChangesNothing();
    void setsAsideAReviewThatFitsNoPool_data();
    void setsAsideAReviewThatFitsNoPool();
    void reviewNamedInAnotherCase();
    void earlierKeptFilesStay();
    void reviewBehindASymbolicLink();
    void checkReportsAndWritesNothing();
    void noReviewNoKeptFile();
    void failureAnywhereLeavesEverythingAsItWas_data();
    void failureAnywhereLeavesEverythingAsItWas();
    void sharedDocuments_data();
    void sharedDocuments();
    void journalKeepsTheUnchangedQuestions();
    void explanationsFollowTheirQuestions();
    void extraIdsBesideThePool();
};

void TestImporterReview::carriesTheReviewOver() {
    Studied s(firstReview);
    const ImportReport report = importInto(s.program, s.second);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(readFile(s.path(QStringLiteral("review.Tec"))), carriedReview);
    QCOMPARE(readFile(s.path(keptName())), firstReview);
    QCOMPARE(entries(s.program),
             (QStringList{"POOLS/TECH.FCC", "POOLS/TECH.TST", "review.Tec", keptName()}));
    QCOMPARE(outputLines(report).value(1),
             QStringLiteral("review.Tec: 3 statuses carried over, 4 questions start unanswered; "
                            "the earlier review is kept as %1")
                 .arg(QDir::toNativeSeparators(s.path(keptName()))));
    // The program reads the new file under its name and never the kept one.
    QByteArray loaded;
    QCOMPARE(vel::loadReviewFile(s.program + u'/', QStringLiteral("TEC"), 7, loaded), 0);
    QCOMPARE(loaded, carriedReview);
    for (const char* letters : {"Nov", "Tec", "Gen", "Adv", "Ext"})
        QVERIFY(vel::matchCase(s.program + u'/', QStringLiteral("review.") + letters) !=
                s.path(keptName()));
}

void TestImporterReview::sameEditionChangesNothing() {
    Studied s(firstReview);
    const QMap<QString, QByteArray> before = snapshot(s.program);
    const ImportReport report = importInto(s.program, s.first);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(snapshot(s.program), before);
    QVERIFY(report.written.isEmpty());
    QCOMPARE(report.unchanged, (QStringList{"POOLS/TECH.TST", "POOLS/TECH.FCC"}));
    const QStringList lines = outputLines(report);
    QCOMPARE(lines.value(1), QStringLiteral("review.Tec: every status stays with its question; "
                                            "the review file is left as it is"));
    QCOMPARE(lines.value(2), QStringLiteral("Unchanged: POOLS/TECH.TST, POOLS/TECH.FCC in %1")
                                 .arg(QDir::toNativeSeparators(QDir(s.program).absolutePath())));
}

// The kind says what is done to the old pool before the import: nothing for an empty string,
// otherwise overwritten or removed. The why is the reason as it must appear in the report, word
// for word.
void TestImporterReview::setsAsideAReviewThatFitsNoPool_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("review");
    QTest::addColumn<QString>("why");
    // Chopping one byte leaves 6 statuses for 7 questions. One missing byte is enough to refuse
    // the whole review, as nothing tells which question lost its status.
    QTest::newRow("too short") << "" << firstReview.chopped(1)
                               << "review.Tec holds 6 statuses, but the POOLS/TECH.TST it would "
                                  "follow has 7 questions";
    QTest::newRow("too long") << "" << firstReview + bytes({0})
                              << "review.Tec holds 8 statuses, but the POOLS/TECH.TST it would "
                                 "follow has 7 questions";
    // The review itself has the right length here. It is the old pool that cannot be read, so the
    // statuses cannot be matched to questions.
    QTest::newRow("old pool not in the layout")
        << "mangled" << firstReview
        << "POOLS/TECH.TST does not follow the pool layout (Line 2: 'x' is not a valid integer "
           "value (the group count of sub-element 1).)";
    QTest::newRow("no old pool") << "gone" << firstReview
                                 << "there is no POOLS/TECH.TST to tell which question each "
                                    "status belongs to";
}

void TestImporterReview::setsAsideAReviewThatFitsNoPool() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, review);
    QFETCH(QString, why);
    Studied s(review);
    if (kind == u"mangled")
        writeFile(s.program, QStringLiteral("POOLS/TECH.TST"), "SUBELEMENT 1 A\r\nx\r\n");
    else if (kind == u"gone")
        QVERIFY(QFile::remove(s.path(QStringLiteral("POOLS/TECH.TST"))));
    const ImportReport report = importInto(s.program, s.second);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(entries(s.program), (QStringList{"POOLS/TECH.FCC", "POOLS/TECH.TST", keptName()}));
    QCOMPARE(readFile(s.path(keptName())), review);
    QVERIFY(!vel::reviewFileExists(s.program + u'/', QStringLiteral("TEC")));
    QCOMPARE(outputLines(report).value(1),
             QStringLiteral("review.Tec: nothing carried over, as %1; the review file is set "
                            "aside as %2")
                 .arg(why, QDir::toNativeSeparators(s.path(keptName()))));
}

void TestImporterReview::reviewNamedInAnotherCase() {
    // The program reads REVIEW.TEC as review.Tec: that file is carried over
    // and replaced, and no second spelling appears beside it.
    Studied s(firstReview, QStringLiteral("REVIEW.TEC"));
    const ImportReport report = importInto(s.program, s.second);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(entries(s.program), (QStringList{"POOLS/TECH.FCC", "POOLS/TECH.TST", "REVIEW.TEC",
                                              keptName("REVIEW.TEC")}));
    QCOMPARE(readFile(s.path(QStringLiteral("REVIEW.TEC"))), carriedReview);
    QCOMPARE(readFile(s.path(keptName("REVIEW.TEC"))), firstReview);
}

void TestImporterReview::earlierKeptFilesStay() {
    Studied s(firstReview);
    // Both the plain kept name and its -2 form are taken, so the importer has to go on to -3.
    // Overwriting either one would lose a review kept by an earlier import on the same day.
    writeFile(s.program, keptName(), "an earlier kept review");
    writeFile(s.program, keptName() + QStringLiteral("-2"), "and another");
    const ImportReport report = importInto(s.program, s.second);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(readFile(s.path(keptName())), QByteArray("an earlier kept review"));
    QCOMPARE(readFile(s.path(keptName() + QStringLiteral("-2"))), QByteArray("and another"));
    QCOMPARE(readFile(s.path(keptName() + QStringLiteral("-3"))), firstReview);
    QVERIFY(outputLines(report).value(1).endsWith(
        QDir::toNativeSeparators(s.path(keptName() + QStringLiteral("-3")))));
}

void TestImporterReview::reviewBehindASymbolicLink() {
    // The save replaces the file the link leads to; the kept copy must hold
    // the earlier bytes themselves, not a second link to that file.
    Studied s(firstReview);
    // The file lies outside the program folder, so only the link to it is seen among the program's
    // files.
    const QString saved = writeFile(s.dir.path(), QStringLiteral("saved/tec.bin"), firstReview);
    // The fixture's plain file has to go first, as QFile::link does not replace a name that
    // exists.
    QVERIFY(QFile::remove(s.path(QStringLiteral("review.Tec"))));
    QVERIFY(QFile::link(saved, s.path(QStringLiteral("review.Tec"))));
    const ImportReport report = importInto(s.program, s.second);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QVERIFY(QFileInfo(s.path(QStringLiteral("review.Tec"))).isSymLink());
    // The carried statuses went through the link into the file it leads to, and the link itself is
    // still there.
    QCOMPARE(readFile(saved), carriedReview);
    QVERIFY(!QFileInfo(s.path(keptName())).isSymLink());
    QCOMPARE(readFile(s.path(keptName())), firstReview);

    // A review behind a link that fits no pool is set aside: the link goes,
    // the kept file holds its bytes, and the file it led to stays.
    Studied t(firstReview.chopped(2));
    const QString other =
        writeFile(t.dir.path(), QStringLiteral("saved/tec.bin"), firstReview.chopped(2));
    QVERIFY(QFile::remove(t.path(QStringLiteral("review.Tec"))));
    QVERIFY(QFile::link(other, t.path(QStringLiteral("review.Tec"))));
    const ImportReport setAside = importInto(t.program, t.second);
    QVERIFY2(setAside.exitCode == ExitWritten, qPrintable(errors(setAside)));
    // exists() follows links and is false for one that leads nowhere, so it could not tell a
    // removed link from a broken one. isSymLink() looks at the link itself, and the two checks
    // together show that the name is free.
    QVERIFY(!QFileInfo(t.path(QStringLiteral("review.Tec"))).isSymLink());
    QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("review.Tec"))));
    QVERIFY(!QFileInfo(t.path(keptName())).isSymLink());
    QCOMPARE(readFile(t.path(keptName())), firstReview.chopped(2));
    QCOMPARE(readFile(other), firstReview.chopped(2));
}

// A check runs the same decisions as an import and ends with the same exit code, though nothing is
// written. The counts and the kept name have to match those of carriesTheReviewOver(), with only
// the wording made conditional.
void TestImporterReview::checkReportsAndWritesNothing() {
    Studied s(firstReview);
    const QMap<QString, QByteArray> before = snapshot(s.program);
    ImportOptions options;
    options.checkOnly = true;
    const ImportReport report = importInto(s.program, s.second, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(snapshot(s.program), before);
    QCOMPARE(outputLines(report).value(1),
             QStringLiteral("review.Tec: 3 statuses would be carried over, 4 questions would "
                            "start unanswered; the earlier review would be kept as %1")
                 .arg(QDir::toNativeSeparators(s.path(keptName()))));
}

void TestImporterReview::noReviewNoKeptFile() {
    // Without a review file the pool is replaced as before, and so is a
    // review of another pool left alone.
    Studied s(firstReview, QStringLiteral("review.Gen"));
    const ImportReport report = importInto(s.program, s.second);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(entries(s.program), (QStringList{"POOLS/TECH.FCC", "POOLS/TECH.TST", "review.Gen"}));
    QCOMPARE(readFile(s.path(QStringLiteral("review.Gen"))), firstReview);
    // The summary, the pool written and the rule citations unchanged (every
    // question of both editions cites 97.1): no line of a review.
    QCOMPARE(outputLines(report).size(), 3);
}

// The rows cover the different sets of files an import has to undo: a review replaced and kept, a
// review only moved aside, and two pools with their reviews in a single run.
void TestImporterReview::failureAnywhereLeavesEverythingAsItWas_data() {
    QTest::addColumn<bool>("shortWrite");
    QTest::addColumn<QByteArray>("review");
    QTest::addColumn<bool>("general");
    QTest::newRow("carried, an operation fails") << false << firstReview << false;
    QTest::newRow("carried, a write is cut short then fails") << true << firstReview << false;
    QTest::newRow("set aside, an operation fails") << false << firstReview.chopped(2) << false;
    QTest::newRow("two pools, an operation fails") << false << firstReview << true;
}

void TestImporterReview::failureAnywhereLeavesEverythingAsItWas() {
    QFETCH(bool, shortWrite);
    QFETCH(QByteArray, review);
    QFETCH(bool, general);
    const QString name = QStringLiteral("review.Tec");
    // The operations of a run that goes through.
    int operations = 0;
    QMap<QString, QByteArray> done;
    {
        Studied s(review, name, general);
        FaultInjector::reset();
        const ImportReport report = importInto(s.program, s.second, readingOnce());
        operations = FaultInjector::operations();
        QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
        done = snapshot(s.program);
        if (general)
            QCOMPARE(done.value(QStringLiteral("review.Gen")), bytes({0, 255}));
    }
    QVERIFY(operations > 3);
    int failed = 0;
    for (int n = 1; n <= operations; ++n) {
        Studied s(review, name, general);
        const QMap<QString, QByteArray> before = snapshot(s.program);
        if (shortWrite) {
            FaultInjector::shortNth(n, vel::fileio::Op::Write);
            FaultInjector::alsoFailNth(n + 1, ENOSPC, vel::fileio::Op::Write);
        } else {
            FaultInjector::failNth(n, EIO);
        }
        const ImportReport report = importInto(s.program, s.second, readingOnce());
        FaultInjector::reset();
        const QMap<QString, QByteArray> after = snapshot(s.program);
        if (report.exitCode == ExitWritten) {
            QVERIFY2(after == done, qPrintable(QStringLiteral("operation %1").arg(n)));
            continue;
        }
        ++failed;
        QVERIFY2(report.exitCode == ExitFailed, qPrintable(errors(report)));
        QVERIFY2(after == before,
                 qPrintable(
                     QStringLiteral("operation %1: %2").arg(n).arg(entries(s.program).join(u' '))));
        QVERIFY(report.written.isEmpty());
        QVERIFY(errors(report).contains(QStringLiteral("nothing was written")));
    }
    QVERIFY(failed > 0);
}

void TestImporterReview::sharedDocuments_data() {
    QTest::addColumn<QString>("second");
    // An empty name tells the test to make the second edition itself by editing the text of the
    // first document.
    QTest::newRow("the 2022 document with errata of its own") << QString();
    QTest::newRow("the 2026-2030 PDF") << QStringLiteral("technician-2026-2030.pdf");
}

void TestImporterReview::sharedDocuments() {
    QFETCH(QString, second);
    const QString docx = earlierEdition(QStringLiteral("technician-2022-2026.docx"));
    REQUIRE_DOCUMENTS(second.isEmpty() ? QStringList{docx}
                                       : QStringList{docx, poolInForce(second)});
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const ImportReport first = importInto(program, {docx});
    QVERIFY2(first.exitCode == ExitWritten, qPrintable(errors(first)));

    // A review of mixed statuses, by question id.
    QMap<QString, char> status;
    QByteArray review;
    const char cycle[] = {0, 1, char(255), 2, 0, 3, char(255), 4};
    for (const Subelement& sub : first.pools[0].pool.subelements) {
        for (const Group& group : sub.groups) {
            for (const Question& q : group.questions) {
                status[q.id] = cycle[review.size() % 8];
                review += status[q.id];
            }
        }
    }
    writeFile(program, QStringLiteral("review.Tec"), review);

    QString input;
    if (second.isEmpty()) {
        // A new edition made from the document's text: one question withdrawn,
        // one reworded, one answer reworded, one re-keyed.
        vel::importer::DocxText text;
        QString error;
        QVERIFY2(vel::importertest::readDocx(docx, text, error), qPrintable(error));
        QStringList lines = text.lines;
        auto header = [&](const QString& id) {
            for (qsizetype i = lines.size() - 1; i >= 0; --i) {
                if (lines[i].startsWith(id + u' ') || lines[i].startsWith(id + u'('))
                    return i;
            }
            return qsizetype(-1);
        };
        qsizetype at = header(QStringLiteral("T5B03"));
        QVERIFY(at > 0);
        qsizetype end = at;
        while (end < lines.size() && lines[end].trimmed() != u"~~")
            ++end;
        lines.remove(at, end + 1 - at);
        at = header(QStringLiteral("T1A01"));
        QVERIFY(at > 0);
        lines[at + 1] = QStringLiteral("Which agency regulates the amateur radio service?");
        at = header(QStringLiteral("T3B04"));
        QVERIFY(at > 0);
        lines[at + 3] = QStringLiteral("B. A reworded answer");
        at = header(QStringLiteral("T8A02"));
        QVERIFY(at > 0);
        const QString key = lines[at].section(u'(', 1, 1).left(1);
        lines[at] = QStringLiteral("T8A02 (%1)")
                        .arg(key == u"A" ? QStringLiteral("B") : QStringLiteral("A"));
        input = writeFile(dir.path(), QStringLiteral("technician-edited.txt"), utf8Text(lines));
    } else {
        input = poolInForce(second);
    }
    const ImportReport next = importInto(program, {input});
    QVERIFY2(next.exitCode == ExitWritten, qPrintable(errors(next)));
    const ReviewCarry& carry = next.pools[0].review;
    QCOMPARE(int(carry.kind), int(ReviewCarry::Kind::Carried));

    // Each question of the new edition keeps the status of the first unused
    // question of the first edition with the same text, answers and key, as
    // the importer parsed them (whatever their ids), and is unanswered
    // otherwise.
    auto content = [](const Question& q) {
        return QStringList{q.text,       q.answers[0], q.answers[1],
                           q.answers[2], q.answers[3], QString::number(q.key)}
            .join(u'\n');
    };
    QMap<QString, QList<char>> unused;
    for (const Subelement& sub : first.pools[0].pool.subelements) {
        for (const Group& group : sub.groups) {
            for (const Question& q : group.questions)
                unused[content(q)].append(status[q.id]);
        }
    }
    QByteArray expected;
    int differ = 0;
    for (const Subelement& sub : next.pools[0].pool.subelements) {
        for (const Group& group : sub.groups) {
            for (const Question& q : group.questions) {
                QList<char>& left = unused[content(q)];
                differ += left.isEmpty() ? 1 : 0;
                expected += left.isEmpty() ? char(255) : left.takeFirst();
            }
        }
    }
    if (second.isEmpty()) {
        QCOMPARE(differ, 3);
        QCOMPARE(expected.size(), review.size() - 1);
    }
    QVERIFY(differ < expected.size());
    QCOMPARE(carry.carried + carry.unanswered, int(expected.size()));
    QCOMPARE(carry.unanswered, int(expected.count(char(255))));
    QCOMPARE(readFile(QDir(program).filePath(QStringLiteral("review.Tec"))), expected);
    QCOMPARE(readFile(QDir(program).filePath(keptName())), review);
    // The review's line names the edition it now follows in the summary's
    // words (the text made from the 2022 document keeps its title lines).
    const QString line = reviewLine(next.pools[0], false);
    QVERIFY2(line.startsWith(second.isEmpty()
                                 ? QStringLiteral("review.Tec for Technician (Element 2) pool "
                                                  "2022-2026, errata of March 7, 2022: ")
                                 : QStringLiteral("review.Tec for Technician (Element 2) pool "
                                                  "2026-2030, errata of February 19, 2026: ")),
             qPrintable(line));
    QVERIFY(summaryLine(next.pools[0]).contains(editionWords(next.pools[0])));
}

// The practice journal needs no step of its own: a new edition keeps the
// history of every unchanged question by its identity, the summary says how
// many, and the journal is left as it is.
void TestImporterReview::journalKeepsTheUnchangedQuestions() {
    Studied s(firstReview);
    QByteArray journal;
    const vel::StringList lines =
        vel::readPoolLines(readFile(s.path(QStringLiteral("POOLS/TECH.TST"))));
    const vel::Pool pool = vel::parsePool(lines, u'T').pool;
    const QList<vel::QuestionIdentity> identities = vel::questionIdentities(pool, lines);
    int n = 0;
    for (const vel::Subelement& sub : pool.subelements)
        for (const vel::Group& group : sub.groups)
            for (const vel::Question& q : group.questions)
                journal += "2026-03-01T10:00:00Z\t" + q.id.toLatin1() + '\t' +
                           vel::identityText(identities[n++]).toLatin1() + "\tdrill\tA\tright\n";
    writeFile(s.program, QStringLiteral("practice.Tec"), journal);
    const ImportReport report = importInto(s.program, s.second);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    // T1A01, T1A03, T1B02 and T2A02 are unchanged; T1B01 is reworded, T2A01
    // re-keyed, T2A03 new.
    QVERIFY2(outputLines(report).contains(
                 QStringLiteral("practice.Tec: 4 questions of the new edition have a history")),
             qPrintable(outputLines(report).join('\n')));
    QCOMPARE(readFile(s.path(QStringLiteral("practice.Tec"))), journal);
    // Without a journal nothing is said of one.
    Studied none(firstReview);
    const ImportReport plain = importInto(none.program, none.second);
    QVERIFY(!outputLines(plain).join('\n').contains(QStringLiteral("practice.")));
}

// The identity of an item as the pool written from it gives it.
vel::QuestionIdentity identityOf(const Item& i) {
    std::array<QString, 4> answers;
    for (int k = 0; k < 4; ++k)
        answers[size_t(k)] = i.answers[k].mid(3);
    return vel::questionIdentity(i.text, answers, int(QStringLiteral("ABCD").indexOf(i.key)) + 1);
}

// The explanations need no step of their own either: the summary counts
// the questions of the new edition that keep one by identity and the
// records left without a question, and a check lists the first line of
// each record still to write.
void TestImporterReview::explanationsFollowTheirQuestions() {
    Studied s(firstReview);
    QByteArray why = "# The first edition's explanations.\n\n";
    for (const Item& i : firstEdition())
        why += (i.id + u'\t' + vel::identityText(identityOf(i)) + QStringLiteral("\nWhy ") +
                i.text + QStringLiteral("\n\n"))
                   .toUtf8();
    why += "T9Z99\tnot an identity\nA record gone wrong.\n";
    writeFile(s.program, QStringLiteral("POOLS/TECH.WHY"), why);

    ImportOptions check;
    check.checkOnly = true;
    const ImportReport checked = importInto(s.program, s.second, check);
    QVERIFY2(checked.exitCode == ExitWritten, qPrintable(errors(checked)));
    // T1A01, T1A03, T1B02 and T2A02 are unchanged; the records of T1A02
    // (withdrawn), of T1B01 as it was worded and of T2A01 as it was keyed
    // match no question now.
    const QList<Item> next = secondEdition();
    const QStringList lines = outputLines(checked);
    const qsizetype at = lines.indexOf(
        QStringLiteral("TECH.WHY: 4 of 7 questions have an explanation; 3 records match no "
                       "question"));
    QVERIFY2(at >= 0, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.mid(at + 1, 4),
             (QStringList{QStringLiteral("TECH.WHY: the questions without one, each as the first "
                                         "line of its record:"),
                          QStringLiteral("T1B01\t") + vel::identityText(identityOf(next[2])),
                          QStringLiteral("T2A01\t") + vel::identityText(identityOf(next[4])),
                          QStringLiteral("T2A03\t") + vel::identityText(identityOf(next[6]))}));
    QVERIFY2(errorLines(checked).contains(QStringLiteral(
                 "velmora-import: warning: TECH.WHY, line 24: a record begins with the question's "
                 "published id, a TAB and its identity (16 hexadecimal digits, lower case); the "
                 "record is not used.")),
             qPrintable(errorLines(checked).join(u'\n')));

    // An import says as much and lists nothing; the file stays as it is.
    const ImportReport imported = importInto(s.program, s.second);
    QVERIFY2(imported.exitCode == ExitWritten, qPrintable(errors(imported)));
    QVERIFY(outputLines(imported).contains(lines[at]));
    QVERIFY(!outputLines(imported).contains(lines[at + 1]));
    QCOMPARE(readFile(s.path(QStringLiteral("POOLS/TECH.WHY"))), why);

    // A file that cannot be read is said to be unused; without one, nothing
    // is said.
    writeFile(s.program, QStringLiteral("POOLS/TECH.WHY"),
              QByteArray(vel::maxExplanationBytes + 1, '\n'));
    QVERIFY(outputLines(importInto(s.program, s.second, check))
                .contains(QStringLiteral("TECH.WHY is not used: it holds more than 4194304 "
                                         "bytes, more than any pool's explanations")));
    QVERIFY(QFile::remove(s.path(QStringLiteral("POOLS/TECH.WHY"))));
    QVERIFY(!outputLines(importInto(s.program, s.second, check))
                 .join(u'\n')
                 .contains(QStringLiteral("WHY")));
}

// The Extra pool's question lines carry no id: the ids are written beside
// the pool, one a line in pool order.
void TestImporterReview::extraIdsBesideThePool() {
    QTemporaryDir dir;
    const QString input =
        writeFile(dir.path(), QStringLiteral("extra.txt"), utf8Text(generatedText(u'E', 1, 2, 3)));
    const QString program = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(program, {input});
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QVERIFY(report.written.contains(QStringLiteral("POOLS/EXTRA.IDS")));
    const QByteArray ids = readFile(QDir(program).filePath(QStringLiteral("POOLS/EXTRA.IDS")));
    QCOMPARE(ids, QByteArray("E1A01\nE1A02\nE1A03\nE1B01\nE1B02\nE1B03\n"));
    const vel::StringList lines =
        vel::readPoolLines(readFile(QDir(program).filePath(QStringLiteral("POOLS/EXTRA.TST"))));
    const vel::Pool pool = vel::parsePool(lines, u'E').pool;
    QCOMPARE(pool.questionCount(), 6);
    const vel::Group& second = pool.subelements[0].groups[1];
    QVERIFY(pool.subelements[0].groups[0].questions[0].id.isEmpty());
    const std::optional<QStringList> recorded = vel::parseRecordedIds(ids, 6);
    QVERIFY(recorded);
    QCOMPARE(vel::publishedId(QString(), recorded, 5, u'E', vel::groupDesignator(second, lines), 2),
             QStringLiteral("E1B02"));
}

// Runs the tests with a core application only, so no display is needed. The include after it is
// needed because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestImporterReview)
#include "tst_importer_review.moc"
