// SPDX-License-Identifier: GPL-3.0-or-later
// The rule citations beside a pool (POOLS/TECH.FCC): one line per question
// in pool order, used only when they fit the pool, and the citation as a
// learner reads it.

#include "format/RuleCitations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace vel;

// Each slot with a _data partner runs once for each row that partner adds, and the other slots run
// once. The byte form is tested without files: parseCitations takes the bytes and the pool's
// number of questions, and citationBytes must give bytes that parse back to the same list.
// readCitations is then run on a temporary folder, where finding the file and its kind matter too.
// citationText is tested apart from them, on single citations.
class TestFormatCitations : public QObject {
    Q_OBJECT
private slots:
    void fileNameBesideThePool();
    void readBack_data();
    void readBack();
    void roundTrip();
    void readBesideThePool();
    void shown_data();
    void shown();
};

void TestFormatCitations::fileNameBesideThePool() {
    QCOMPARE(citationFileName(QStringLiteral("TECH.TST")), QStringLiteral("TECH.FCC"));
    QCOMPARE(citationFileName(QStringLiteral("EXTRA.TST")), QStringLiteral("EXTRA.FCC"));
}

void TestFormatCitations::readBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("citations"); // empty with "refused" for none
    QTest::addColumn<bool>("used");
    // The bound is inclusive: a citation of exactly maxCitationLength nines is used, and the later
    // row that adds one more nine is refused.
    const QString longest(maxCitationLength, u'9');
    QTest::newRow("one a question, some empty") << QByteArray("97.1\n\n97.119(b)(2)\n") << 3
                                                << QStringList{"97.1", "", "97.119(b)(2)"} << true;
    // Every question has its own LF even when it cites nothing, so two bare LFs are two empty
    // citations.
    QTest::newRow("no question cites a rule")
        << QByteArray("\n\n") << 2 << QStringList{"", ""} << true;
    // No bytes for no questions is a valid file: the result holds an empty list, which is not the
    // same as the refusal, an optional without a value.
    QTest::newRow("an empty pool") << QByteArray() << 0 << QStringList() << true;
    QTest::newRow("the longest citation")
        << (longest + u'\n').toUtf8() << 1 << QStringList{longest} << true;
    QTest::newRow("a line short") << QByteArray("97.1\n") << 2 << QStringList() << false;
    QTest::newRow("a line over") << QByteArray("97.1\n97.3\n\n") << 2 << QStringList() << false;
    // Two citations are there but only one LF, so a file cut off in its last line is refused and a
    // shortened citation is not shown.
    QTest::newRow("the last LF missing") << QByteArray("97.1\n97.3") << 2 << QStringList() << false;
    QTest::newRow("a citation too long")
        << (longest + QStringLiteral("9\n")).toUtf8() << 1 << QStringList() << false;
    QTest::newRow("a blank at its end") << QByteArray("97.1 \n") << 1 << QStringList() << false;
    QTest::newRow("a control character")
        << QByteArray("97.1\t(a)\n") << 1 << QStringList() << false;
    QTest::newRow("a CR before the LF") << QByteArray("97.1\r\n") << 1 << QStringList() << false;
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("97.1\xff\n") << 1 << QStringList() << false;
}

void TestFormatCitations::readBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, questions);
    QFETCH(QStringList, citations);
    QFETCH(bool, used);
    const std::optional<QStringList> read = parseCitations(bytes, questions);
    QCOMPARE(read.has_value(), used);
    // A refused file leaves the optional empty, and dereferencing that would be undefined; those
    // rows end with the comparison above.
    if (used)
        QCOMPARE(*read, citations);
}

void TestFormatCitations::roundTrip() {
    const QStringList citations{"97.1", "", "97.15(b), PRB-1, 101 FCC 2d 952 (1985)", ""};
    const QByteArray bytes = citationBytes(citations);
    // The empty citation at the end is why two LFs close the bytes: the first ends the third line,
    // the second is the whole fourth line.
    QCOMPARE(bytes, QByteArray("97.1\n\n97.15(b), PRB-1, 101 FCC 2d 952 (1985)\n\n"));
    QCOMPARE(parseCitations(bytes, 4), std::optional<QStringList>(citations));
}

void TestFormatCitations::readBesideThePool() {
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // The temporary folder has no pool folder yet, so a missing file also gives no citations.
    QVERIFY(!readCitations(folder, QStringLiteral("TECH.TST"), 2));
    QVERIFY(QDir(folder).mkdir(QStringLiteral("pools")));
    // Any letter case, as every file of the program folder.
    QFile file(folder + QStringLiteral("pools/tech.fcc"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("97.1\n\n"), 6);
    // QFile buffers what is written; closing it puts the six bytes on the disk before
    // readCitations opens the file by itself.
    file.close();
    QCOMPARE(readCitations(folder, QStringLiteral("TECH.TST"), 2),
             std::optional<QStringList>(QStringList{"97.1", ""}));
    // Lines of another pool's length are not used.
    QVERIFY(!readCitations(folder, QStringLiteral("TECH.TST"), 3));
    // Nothing but a regular file is read: a FIFO does not make it wait.
    QCOMPARE(
        ::mkfifo(QFile::encodeName(folder + QStringLiteral("pools/extra.fcc")).constData(), 0600),
        0);
    // Zero questions are asked for on purpose: an empty regular file would fit them, so only the
    // kind of the file can cause this refusal.
    QVERIFY(!readCitations(folder, QStringLiteral("EXTRA.TST"), 0));
}

void TestFormatCitations::shown_data() {
    QTest::addColumn<QString>("citation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one section") << "97.119(b)(2)"
                                 << "FCC rule: § 97.119(b)(2)";
    // A second paragraph without a section number of its own keeps the singular, while the next
    // row, with two section numbers, takes "rules" and the doubled sign.
    QTest::newRow("two paragraphs of one section") << "97.305(a), (c)"
                                                   << "FCC rule: § 97.305(a), (c)";
    QTest::newRow("two sections") << "97.101(a), 97.301(a-e)"
                                  << "FCC rules: §§ 97.101(a), 97.301(a-e)";
    // The "101" after a comma opens a ruling's reference and does not count as a second section.
    QTest::newRow("a section and a ruling") << "97.15(b), PRB-1, 101 FCC 2d 952 (1985)"
                                            << "FCC rule: § 97.15(b), PRB-1, 101 FCC 2d 952 (1985)";
    QTest::newRow("the Part named") << "FCC Part 97.113(a)(4)"
                                    << "FCC rule: § 97.113(a)(4)";
    QTest::newRow("no section number") << "ITU Radio Regulations"
                                       << "FCC rule: ITU Radio Regulations";
    // An empty citation gives an empty text, without the "FCC rule:" before it.
    QTest::newRow("none") << ""
                          << "";
}

void TestFormatCitations::shown() {
    QFETCH(QString, citation);
    QFETCH(QString, shown);
    QCOMPARE(citationText(citation), shown);
}

QTEST_GUILESS_MAIN(TestFormatCitations)
#include "tst_format_citations.moc"
