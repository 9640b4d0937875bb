// SPDX-License-Identifier: GPL-3.0-or-later
// The explanations beside a pool (POOLS/TECH.WHY): records read by their
// identity, every record not in the form reported by its line and left
// out, the file bounded and read only when it is a regular file.

#include "format/Explanations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace vel;

namespace {

const QByteArray head1 = "T1A01\t0123456789abcdef\n";
const QByteArray head2 = "T1A02\tfedcba9876543210\n";
const QByteArray head3 = "T1A03\t00000000000000ff\n";

// "line: a word of the reason", for the table.
QStringList problemsOf(const Explanations& set) {
    QStringList out;
    for (const ExplanationProblem& p : set.problems)
        out << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    return out;
}

// Lists the ids in record order and keeps repeats, since two records may share a published id.
QStringList idsOf(const Explanations& set) {
    QStringList out;
    for (const Explanation& e : set.records)
        out << e.publishedId;
    return out;
}

// The file is closed when the function returns, so the bytes are on the disk before a reader opens
// it. A failed open and a short or failed write all return false.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The parser is tested on bytes in memory first: which records are kept, which problems are told
// and on which line, and how a record is found by its identity. The file tests then go through
// readExplanations on temporary folders, where a missing file, a refused file and a used one must
// be told apart. The last test turns one parsed record into the plain and the rich text a learner
// sees.
class TestFormatExplanations : public QObject {
    Q_OBJECT
private slots:
    void fileNameBesideThePool_data();
    void fileNameBesideThePool();
    void records_data();
    void records();
    void textAsWritten();
    void lookupByIdentity();
    void problemsAreBounded();
    void readBesideThePool();
    void refusedFiles_data();
    void refusedFiles();
    void shownText();
};

void TestFormatExplanations::fileNameBesideThePool_data() {
    QTest::addColumn<QString>("pool");
    QTest::addColumn<QString>("explanations");
    QTest::newRow("Technician") << "TECH.TST"
                                << "TECH.WHY";
    QTest::newRow("Extra") << "EXTRA.TST"
                           << "EXTRA.WHY";
    QTest::newRow("no extension") << "GENERAL"
                                  << "GENERAL.WHY";
}

void TestFormatExplanations::fileNameBesideThePool() {
    QFETCH(QString, pool);
    QFETCH(QString, explanations);
    QCOMPARE(explanationFileName(pool), explanations);
}

void TestFormatExplanations::records_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("ids");      // of the records used, in file order
    QTest::addColumn<QStringList>("problems"); // "line: reason"
    // A good record follows most of the bad ones below, to show that a fault costs only its own
    // record and that reading goes on at the next.
    const QByteArray good2 = head2 + "Another text.\n";
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
    QTest::newRow("comments only")
        << QByteArray("# a heading\n# and its licence\n") << QStringList() << QStringList();
    // The byte order mark must be skipped, or the first "#" would not stand at the start of its
    // line. Within a record each line is a paragraph, so "A second paragraph." needs no empty line
    // before it.
    QTest::newRow("comments, a byte order mark, two records")
        << QByteArray("\xEF\xBB\xBF# a heading\n\n# more\n\n" + head1 +
                      "A text.\nA second "
                      "paragraph.\n\n" +
                      good2)
        << QStringList{"T1A01", "T1A02"} << QStringList();
    // The LF is chopped off so that a blank and a CR LF can follow the identity. Blanks at a
    // line's end are dropped, and a line of blanks alone counts as empty.
    QTest::newRow("CR LF, runs of empty lines, blanks, no LF at the end")
        << QByteArray(head1.chopped(1) + " \r\nA text.\r\n\r\n  \r\n\r\n" + head2 + "Last.")
        << QStringList{"T1A01", "T1A02"} << QStringList();
    // Only the header is reported: the lines up to the next empty line are passed over with it, so
    // "A text." does not give a second problem.
    QTest::newRow("a blank between id and identity")
        << QByteArray("T1A01 0123456789abcdef\nA text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"1: a record begins with the question's published id, a TAB and its "
                       "identity (16 hexadecimal digits, lower case)"};
    QTest::newRow("identity in capitals")
        << QByteArray("T1A01\t0123456789ABCDEF\nA text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"1: a record begins with the question's published id, a TAB and its "
                       "identity (16 hexadecimal digits, lower case)"};
    QTest::newRow("identity of 15 digits")
        << QByteArray("T1A01\t0123456789abcde\nA text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"1: a record begins with the question's published id, a TAB and its "
                       "identity (16 hexadecimal digits, lower case)"};
    QTest::newRow("a third field")
        << QByteArray("T1A01\t0123456789abcdef\tmore\nA text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"1: a record begins with the question's published id, a TAB and its "
                       "identity (16 hexadecimal digits, lower case)"};
    // "T1A1" is one digit short: a published id here ends in two digits, as T1A01 does.
    QTest::newRow("no published id")
        << QByteArray("T1A1\t0123456789abcdef\nA text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"1: a record begins with the question's published id, a TAB and its "
                       "identity (16 hexadecimal digits, lower case)"};
    QTest::newRow("text where a record begins: an empty line too many inside")
        << QByteArray(head1 + "A text.\n\nIts second paragraph.\n\n" + good2)
        << QStringList{"T1A01", "T1A02"}
        << QStringList{"4: a record begins with the question's published id, a TAB and its "
                       "identity (16 hexadecimal digits, lower case)"};
    QTest::newRow("a comment after the first record")
        << QByteArray(head1 + "A text.\n\n# late\n\n" + good2) << QStringList{"T1A01", "T1A02"}
        << QStringList{"4: a comment stands only before the first record"};
    QTest::newRow("no text") << QByteArray(head1 + "\n" + good2) << QStringList{"T1A02"}
                             << QStringList{"1: the record has no text"};
    QTest::newRow("no text at the end of the file")
        << QByteArray(good2 + "\n" + head1) << QStringList{"T1A02"}
        << QStringList{"4: the record has no text"};
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray(head1 + "A text\xff.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"2: the line is not UTF-8 text"};
    // C0 AF is a two-byte spelling of "/", which UTF-8 forbids because the character has a
    // one-byte form.
    QTest::newRow("an overlong UTF-8 form")
        << QByteArray(head1 + "A \xC0\xAF text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"2: the line is not UTF-8 text"};
    QTest::newRow("a TAB in the text")
        << QByteArray(head1 + "A\ttext.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"2: the text holds a control character"};
    QTest::newRow("a NUL in the text")
        << QByteArray(head1 + "A text.\nMore" + QByteArray(1, '\0') + ".\n\n" + good2)
        << QStringList{"T1A02"} << QStringList{"3: the text holds a control character"};
    // E2 80 A8 is U+2028, the line separator: valid UTF-8, but refused like a control character.
    QTest::newRow("a line separator in the text")
        << QByteArray(head1 + "A\xE2\x80\xA8text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"2: the text holds a control character"};
    QTest::newRow("an emphasis mark without its partner")
        << QByteArray(head1 + "A *text.\n\n" + good2) << QStringList{"T1A02"}
        << QStringList{"2: an emphasis mark \"*\" has no partner"};
    QTest::newRow("the longest text")
        << QByteArray(head1 + QByteArray(maxExplanationLength, 'x') + "\n") << QStringList{"T1A01"}
        << QStringList();
    QTest::newRow("a character too long, over two lines")
        << QByteArray(head1 + QByteArray(maxExplanationLength / 2, 'x') + "\n" +
                      QByteArray(maxExplanationLength / 2 + 1, 'x') + "\n")
        << QStringList() << QStringList{"3: the text is longer than 4000 characters"};
    // Lookup goes by identity alone, so two records with the same one leave no way to choose, even
    // under different ids. The problem stands on the second record's line, 7, and names the
    // first's.
    QTest::newRow("an identity given twice: neither record is used")
        << QByteArray(head1 + "One.\n\n" + good2 + "\n" + "T1A04\t0123456789abcdef\nTwo.\n")
        << QStringList{"T1A02"}
        << QStringList{"7: the identity 0123456789abcdef was given on line 1 already; no record "
                       "of it is used"};
    QTest::newRow("the same id with two identities: two editions' questions")
        << QByteArray(head1 + "One.\n\nT1A01\t1111111111111111\nTwo.\n")
        << QStringList{"T1A01", "T1A01"} << QStringList();
    QTest::newRow("problems told in line order")
        << QByteArray(head1 + "One.\n\n" + head3 + "\n" + head1 + "Two *.\n\n" + good2)
        << QStringList{"T1A01", "T1A02"}
        << QStringList{"4: the record has no text", "7: an emphasis mark \"*\" has no partner"};
}

void TestFormatExplanations::records() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, problems);
    const Explanations set = parseExplanations(bytes);
    QCOMPARE(idsOf(set), ids);
    QCOMPARE(problemsOf(set), problems);
    // These rows stay below the reporting limit, so the count and the list agree;
    // problemsAreBounded covers the case where they differ.
    QCOMPARE(set.problemCount, problems.size());
    // Every kept record has its own entry in the index, which an identity held by two records
    // would break.
    QCOMPARE(set.byIdentity.size(), set.records.size());
}

void TestFormatExplanations::textAsWritten() {
    const Explanations set =
        parseExplanations(head1 + "  First *paragraph*, µ and π.  \nSecond one.\n");
    QCOMPARE(set.records.size(), 1);
    const Explanation& e = set.records.first();
    QCOMPARE(e.identity, QuestionIdentity(0x0123456789abcdefULL));
    QCOMPARE(e.line, 1);
    // The list needs its own parentheses: the preprocessor does not see braces as grouping and
    // would split the macro's arguments at the comma. The blanks at both ends of the line are
    // gone, but the emphasis marks stay in the stored text.
    QCOMPARE(e.paragraphs,
             (QStringList{QStringLiteral("First *paragraph*, µ and π."), "Second one."}));
}

void TestFormatExplanations::lookupByIdentity() {
    const Explanations set = parseExplanations(head1 + "One.\n\n" + head2 + "Two.\n");
    const Explanation* second = set.find(0xfedcba9876543210ULL);
    QVERIFY(second);
    QCOMPARE(second->publishedId, QStringLiteral("T1A02"));
    QCOMPARE(second->line, 4);
    QCOMPARE(set.find(0x0123456789abcdefULL)->paragraphs, QStringList{"One."});
    // A well-formed identity that no record has gives a null pointer, so callers must test the
    // result before using it.
    QVERIFY(!set.find(0x00000000000000ffULL));
}

void TestFormatExplanations::problemsAreBounded() {
    QByteArray bytes;
    // Fifty more than the limit, so that the full count and the shortened list must differ.
    const int bad = maxReportedExplanationProblems + 50;
    for (int k = 0; k < bad; ++k)
        bytes += "T1A01\tnot an identity\nA text.\n\n";
    bytes += head1 + "The good one.\n";
    const Explanations set = parseExplanations(bytes);
    QCOMPARE(set.problemCount, bad);
    QCOMPARE(set.problems.size(), maxReportedExplanationProblems);
    QCOMPARE(set.problems.first().line, 1);
    QCOMPARE(set.problems.last().line, 3 * (maxReportedExplanationProblems - 1) + 1);
    // Reading does not stop at the limit: the good record after all the bad ones is still used.
    QCOMPARE(idsOf(set), QStringList{"T1A01"});
}

void TestFormatExplanations::readBesideThePool() {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // No file: nothing to read, and nothing wrong.
    ExplanationsRead none = readExplanations(folder, QStringLiteral("TECH.TST"));
    QVERIFY(!none.present);
    QVERIFY(none.problem.isEmpty());
    QVERIFY(!none.used());
    // Without a file the name is the usual spelling in capitals; once a file is found, as below,
    // it is that file's own spelling.
    QCOMPARE(none.name, folder + QStringLiteral("POOLS/TECH.WHY"));

    // Any letter case, as every file of the program folder.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("pools")));
    QVERIFY(writeBytes(folder + QStringLiteral("pools/tech.why"), head1 + "One.\n"));
    const ExplanationsRead read = readExplanations(folder, QStringLiteral("TECH.TST"));
    QVERIFY(read.used());
    QCOMPARE(read.name, folder + QStringLiteral("pools/tech.why"));
    QCOMPARE(idsOf(read.set), QStringList{"T1A01"});
    QCOMPARE(explanationProblemText(read.name, {12, QStringLiteral("the record has no text")}),
             folder + QStringLiteral("pools/tech.why, line 12: the record has no text; the "
                                     "record is not used."));
}

void TestFormatExplanations::refusedFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("larger than the bound")
        << "large"
        << "it holds more than 4194304 bytes, more than any pool's explanations";
    QTest::newRow("a FIFO: refused without waiting for a writer") << "fifo"
                                                                  << "it is not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "it is not a regular file";
}

void TestFormatExplanations::refusedFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QVERIFY(QDir(folder).mkdir(QStringLiteral("POOLS")));
    const QString name = folder + QStringLiteral("POOLS/EXTRA.WHY");
    if (kind == u"large") {
        QByteArray bytes = head1 + "One.\n";
        // LFs fill the file to one byte above the bound. They are only empty lines after a good
        // record, so the size is the one thing that can refuse it.
        bytes += QByteArray(maxExplanationBytes + 1 - bytes.size(), '\n');
        QVERIFY(writeBytes(name, bytes));
    } else if (kind == u"fifo") {
        // Nothing ever opens this FIFO for writing, so a reader that opened it in the ordinary way
        // would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else {
        QVERIFY(QDir(folder).mkdir(QStringLiteral("POOLS/EXTRA.WHY")));
    }
    const ExplanationsRead read = readExplanations(folder, QStringLiteral("EXTRA.TST"));
    // A refused file still counts as present, with a reason in problem; a missing file has
    // neither. That is how a caller knows whether there is something to report.
    QVERIFY(read.present);
    QCOMPARE(read.problem, problem);
    QVERIFY(!read.used());
    QVERIFY(read.set.records.isEmpty());
}

void TestFormatExplanations::shownText() {
    const Explanations set =
        parseExplanations(head1 + "Both *and* neither.\nI < 2 & *R* > 3, \"so\".\n");
    QCOMPARE(set.records.size(), 1);
    // Paragraphs are joined by one LF, the emphasis marks are removed, and characters such as "<"
    // stay as they are.
    QCOMPARE(explanationPlainText(set.records.first()),
             QStringLiteral("Both and neither.\nI < 2 & R > 3, \"so\"."));
    // Here the text's own <, &, > and quotation marks must be escaped, or they would be taken for
    // markup; only the paragraph and emphasis tags stand as real tags.
    QCOMPARE(explanationRichText(set.records.first()),
             QStringLiteral("<p>Both <em>and</em> neither.</p><p>I &lt; 2 &amp; <em>R</em> &gt; "
                            "3, &quot;so&quot;.</p>"));
}

QTEST_GUILESS_MAIN(TestFormatExplanations)
#include "tst_format_explanations.moc"
