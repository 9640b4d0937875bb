// SPDX-License-Identifier: GPL-3.0-or-later
// The pool reader, the layout check and the index scan, without a window.

#include "files/Exceptions.h"
#include "format/Pool.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/PoolIndex.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace vel;

namespace {

// Runs pool text through each stage of reading: splitting bytes into lines, checking and parsing
// the layout, and scanning the lines into the start tables of a ReviewState, from which question
// numbers are computed. Pools are mostly built as string lists and turned into Latin-1 byte lines,
// then changed in one place to provoke one result. Problems are reported with line numbers from 1,
// while the scan tables hold line indexes from 0, so the same line differs by one between the two
// kinds of test. Each test builds its own pool and depends on no other.
QList<QByteArray> toLines(const QStringList& lines) {
    QList<QByteArray> out;
    for (const QString& line : lines)
        out << line.toLatin1();
    return out;
}

// Scans without running checkPool first, so a pool that the check would refuse can be scanned too.
// An exception from scanPool passes through to the caller.
ReviewState scanned(const QStringList& lines) {
    ReviewState s;
    s.PoolLines = stringListOf(toLines(lines));
    scanPool(s);
    return s;
}

// The example pool of the layout description: one sub-element of two groups
// and three questions, 22 lines.
QStringList examplePool() {
    // The second sub-element starts at index 22, so the first 22 lines are sub-element 1 complete.
    // Index 9 is the text of question 2; replacing it one for one keeps the offsets of all later
    // lines.
    QStringList lines = test::fourQuestionPool().mid(0, 22);
    lines[9] = QStringLiteral("2. Which part is marked X in Figure N-1?");
    return lines;
}

} // namespace

class TestPoolFile : public QObject {
    Q_OBJECT
private slots:
    void splitsLines_data();
    void splitsLines();
    void keywords_data();
    void keywords();
    void acceptsWellFormedPools_data();
    void acceptsWellFormedPools();
    void refusesBrokenPools_data();
    void refusesBrokenPools();
    void problemTextNamesFileAndLine();
    void scansExamplePool();
    void scansWorkedExample();
    void questionCountToleratesTrailingLines();
    void scanReadsAreChecked();
    void lookupsPastTheLastYieldMinusOne();
    void computesQuestionNumbers();
    void splitsMenuArguments_data();
    void splitsMenuArguments();
    void readsPoolFilesUpToTheBound();
};

// A break ends a line and does not open another, so "a\r\n\r\n\r\n" gives "a" and two empty lines,
// not three. CR LF in that order is one break; LF CR is two, with an empty line between them.
void TestPoolFile::splitsLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    using L = QList<QByteArray>;
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
    QTest::newRow("lone cr") << QByteArray("a\rb") << L{"a", "b"};
    QTest::newRow("lone lf") << QByteArray("a\nb\n") << L{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd") << L{"a", "b", "c", "d"};
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << L{"a", "", "b"};
    QTest::newRow("no break after last") << QByteArray("a\r\nb") << L{"a", "b"};
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\n\r\n") << L{"a", "", ""};
    QTest::newRow("ctrl-z ends the text") << QByteArray("a\r\nb\x1A\r\nc\r\n") << L{"a", "b"};
    // The literal is in two parts because a hex escape takes every hex digit that follows: written
    // as one, the "a" would become part of the escape.
    QTest::newRow("ctrl-z at once") << QByteArray("\x1A"
                                                  "a\r\n")
                                    << L{};
    QTest::newRow("empty file") << QByteArray() << L{};
    // The 45 bytes past the limit are dropped, not carried over into a line of their own: the next
    // line is "y".
    QTest::newRow("long line cut at 255")
        << (QByteArray(300, 'x') + "\r\ny") << L{QByteArray(255, 'x'), "y"};
    QTest::newRow("255 kept whole") << QByteArray(255, 'y') << L{QByteArray(255, 'y')};
    QTest::newRow("high bytes kept") << QByteArray("\x93q\x94\xE9") << L{"\x93q\x94\xE9"};
}

void TestPoolFile::splitsLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(splitPoolText(bytes), lines);
}

// A keyword is a plain prefix, compared without regard to case and without a word boundary, so
// "Groups of lamps" counts as a group header. A leading blank prevents the match, and a line
// shorter than the keyword is no match.
void TestPoolFile::keywords_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("subelement");
    QTest::addColumn<bool>("group");
    QTest::newRow("SUBELEMENT") << QByteArray("SUBELEMENT 1 x") << true << false;
    QTest::newRow("Subelement") << QByteArray("Subelement 1 x") << true << false;
    QTest::newRow("subelement") << QByteArray("subelement") << true << false;
    QTest::newRow("SubElement") << QByteArray("SubElement 2") << true << false;
    QTest::newRow("Group") << QByteArray("Group 1A") << false << true;
    QTest::newRow("group") << QByteArray("group") << false << true;
    QTest::newRow("Groups of lamps") << QByteArray("Groups of lamps") << false << true;
    QTest::newRow("not at the start") << QByteArray(" GROUP 1A") << false << false;
    QTest::newRow("too short") << QByteArray("GROU") << false << false;
    QTest::newRow("question") << QByteArray("1. Which group?") << false << false;
}

void TestPoolFile::keywords() {
    QFETCH(QByteArray, line);
    QFETCH(bool, subelement);
    QFETCH(bool, group);
    QCOMPARE(beginsWith(line, "SUBELEMENT"), subelement);
    QCOMPARE(beginsWith(line, "GROUP"), group);
}

void TestPoolFile::acceptsWellFormedPools_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("example") << examplePool();
    QTest::newRow("two sub-elements") << test::fourQuestionPool();
    QTest::newRow("one empty line after") << (test::fourQuestionPool() << QString());
    QTest::newRow("two empty lines after") << (test::fourQuestionPool() << QString() << QString());
    // The list holds the group count of each sub-element, and the last argument is the questions
    // per group. Round brackets matter: QList<int>(10, 7) is ten sevens, so with 10 questions per
    // group that row makes 10 * 7 * 10 = 700 questions, the most a pool may hold.
    QTest::newRow("ten sub-elements") << test::generatedPool(QList<int>(10, 1), 1);
    QTest::newRow("eleven groups") << test::generatedPool({11, 2}, 1);
    QTest::newRow("700 questions") << test::generatedPool(QList<int>(10, 7), 10);
    QTest::newRow("one question") << test::generatedPool({1}, 1);
}

void TestPoolFile::acceptsWellFormedPools() {
    QFETCH(QStringList, lines);
    const std::optional<PoolProblem> problem = checkPool(toLines(lines));
    // The description may be evaluated even when the check holds, so the condition keeps an empty
    // optional from being dereferenced.
    QVERIFY2(!problem, problem ? qPrintable(problem->message()) : "");
    StringList list = stringListOf(toLines(lines));
    QVERIFY(!parsePool(list, u'N').problem);
}

void TestPoolFile::refusesBrokenPools_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");
    const QStringList good = test::fourQuestionPool();
    auto with = [&good](int index, const QString& text) {
        QStringList lines = good;
        lines[index] = text;
        return test::poolText(lines);
    };
    QTest::newRow("empty file") << QByteArray() << 0 << "The file is empty.";
    QTest::newRow("only empty lines") << QByteArray("\r\n\r\n") << 0 << "only empty lines";
    QTest::newRow("only blanks") << QByteArray("   ") << 0 << "only empty lines";
    // The length of 10 is given because the bytes contain NULs, at the first of which a
    // length-less QByteArray would end. The literal is split since the "E" would otherwise be read
    // into the hex escape.
    QTest::newRow("binary file") << QByteArray("\x7F"
                                               "ELF\x02\x01\x01\0\0\0",
                                               10)
                                 << 1 << "NUL byte";
    QTest::newRow("no header first") << with(0, QStringLiteral("Questions")) << 1
                                     << "The first line must be a sub-element header";
    QTest::newRow("count zero") << with(1, QStringLiteral("0")) << 2 << "group count of 0";
    QTest::newRow("count negative") << with(1, QStringLiteral("-3")) << 2 << "group count of -3";
    QTest::newRow("count twelve") << with(1, QStringLiteral("12")) << 2 << "group count of 12";
    QTest::newRow("count not a number")
        << with(1, QStringLiteral("two")) << 2 << "'two' is not a valid integer value";
    QTest::newRow("count with trailing text")
        << with(1, QStringLiteral("2 groups")) << 2 << "'2 groups' is not a valid integer value";
    QTest::newRow("key not a number")
        << with(10, QStringLiteral("B")) << 11 << "'B' is not a valid integer value";
    QTest::newRow("key five") << with(17, QStringLiteral("5")) << 18 << "key of question 3 is 5";
    QTest::newRow("fewer groups than counted")
        << with(1, QStringLiteral("3")) << 23 << "announces 3 groups but has only 2";
    QTest::newRow("more groups than counted")
        << with(1, QStringLiteral("1")) << 16 << "announces 1 groups but has more";
    // The new header goes in at index 15, directly before the old second group. The message
    // numbers groups by position, so it says group 2 although the header reads 1C.
    QTest::newRow("group without questions")
        << test::poolText(good.mid(0, 15) + QStringList{QStringLiteral("GROUP 1C Empty")} +
                          good.mid(15))
        << 16 << "Group 2 of sub-element 1 has no questions";
    QTest::newRow("ends inside a block")
        << test::poolText(good.mid(0, 28)) << 26 << "ends inside the six-line block of question 4";
    QTest::newRow("header inside a block")
        << with(12, QStringLiteral("Group therapy")) << 13 << "inside the six-line block";
    QTest::newRow("three empty lines after")
        << test::poolText(good + QStringList{QString(), QString(), QString()}) << 32
        << "More than two empty lines";
    QTest::newRow("eleven sub-elements")
        << test::poolText(test::generatedPool(QList<int>(11, 1), 1)) << 91
        << "sub-element 11; a pool holds at most 10";
    QTest::newRow("701 questions")
        << test::poolText(test::generatedPool(QList<int>(10, 7), 10) +
                          QStringList{QStringLiteral("701 one too many"), QStringLiteral("1"),
                                      QStringLiteral("A.a"), QStringLiteral("B.b"),
                                      QStringLiteral("C.c"), QStringLiteral("D.d")})
        << 4291 << "question 701; a pool holds at most 700";
    QTest::newRow("extra question read as a group header")
        << with(3, QStringLiteral("Groups of lamps are wired how?")) << 3
        << "Group 1 of sub-element 1 has no questions";
}

void TestPoolFile::refusesBrokenPools() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, what);
    const std::optional<PoolProblem> problem = checkPool(splitPoolText(bytes));
    QVERIFY(problem);
    QVERIFY2(problem->what.contains(what, Qt::CaseInsensitive), qPrintable(problem->what));
    QCOMPARE(problem->line, line);
    // The check is the parse's error path: the parse finds the same problem.
    StringList lines = stringListOf(splitPoolText(bytes));
    // The letter must make no difference to the problem found, so two are tried on the same lines.
    for (const QChar letter : {QChar(u'N'), QChar(u'E')}) {
        const PoolParse parse = parsePool(lines, letter);
        QVERIFY(parse.problem);
        QCOMPARE(parse.problem->line, problem->line);
        QCOMPARE(parse.problem->what, problem->what);
        QCOMPARE(parse.problem->rule, problem->rule);
    }
}

void TestPoolFile::problemTextNamesFileAndLine() {
    const QString text = poolProblemText(QStringLiteral("/opt/velmora/POOLS/TECH.TST"),
                                         PoolProblem{12, QStringLiteral("What is wrong.")});
    QVERIFY(text.startsWith(QStringLiteral("Sorry--")));
    QVERIFY(text.contains(QStringLiteral("\r/opt/velmora/POOLS/TECH.TST\r")));
    QVERIFY(text.contains(QStringLiteral("Line 12: What is wrong.")));
}

void TestPoolFile::scansExamplePool() {
    // After the scan SubIdx and GroupIdx are left on the last sub-element and group found. The
    // tables are indexed from 1, and the entry after the last one in use holds -1 as an end mark.
    const ReviewState s = scanned(examplePool());
    QCOMPARE(s.QuestionCount, int16_t(3));
    QCOMPARE(s.SubIdx, int16_t(1));
    QCOMPARE(s.GroupIdx, int16_t(2));
    QCOMPARE(s.SubStartLine[1], int16_t(0));
    QCOMPARE(s.SubStartLine[2], int16_t(-1));
    QCOMPARE(s.GroupCount[1], int8_t(2));
    QCOMPARE(s.GroupStartLine[1][1], int16_t(2));
    QCOMPARE(s.GroupStartLine[1][2], int16_t(15));
    QCOMPARE(s.GroupStartLine[1][3], int16_t(-1));
}

void TestPoolFile::scansWorkedExample() {
    const ReviewState s = scanned(test::fourQuestionPool());
    QCOMPARE(s.QuestionCount, int16_t(4));
    QCOMPARE(s.SubStartLine[1], int16_t(0));
    // The second sub-element starts after 2 lines of header and count, 2 group headers and 3
    // questions of 6 lines: 2 + 2 + 18 = 22. Its group header follows two lines later, at 24.
    QCOMPARE(s.SubStartLine[2], int16_t(22));
    QCOMPARE(s.SubStartLine[3], int16_t(-1));
    QCOMPARE(s.GroupCount[1], int8_t(2));
    QCOMPARE(s.GroupCount[2], int8_t(1));
    QCOMPARE(s.GroupStartLine[1][1], int16_t(2));
    QCOMPARE(s.GroupStartLine[1][2], int16_t(15));
    QCOMPARE(s.GroupStartLine[2][1], int16_t(24));
    QCOMPARE(s.GroupStartLine[2][2], int16_t(-1));
}

void TestPoolFile::questionCountToleratesTrailingLines() {
    // Goes up to four empty lines although checkPool refuses more than two: the scan has no such
    // limit, and its count must not take the extra lines for part of a question.
    for (int extra = 0; extra <= 4; ++extra) {
        QStringList lines = test::fourQuestionPool();
        for (int k = 0; k < extra; ++k)
            lines << QString();
        QCOMPARE(scanned(lines).QuestionCount, int16_t(4));
    }
}

void TestPoolFile::scanReadsAreChecked() {
    // A pool whose count line promises a group that never comes: the search
    // for it stops at the end of the lines with the list's index error.
    QStringList lines = test::fourQuestionPool();
    // Index 23 is the count line of the second sub-element, which has one group.
    lines[23] = QStringLiteral("2");
    ReviewState s;
    s.PoolLines = stringListOf(toLines(lines));
    QVERIFY_THROWS_EXCEPTION(ListError, scanPool(s));
    try {
        // The pool has 31 lines, indexes 0 to 30, so 31 is the first index refused, and the
        // message quotes it.
        s.PoolLines.at(31);
    } catch (const ListError& e) {
        QCOMPARE(e.text(), QStringLiteral("List index out of bounds (31)"));
    }
}

// Uses the largest sizes allowed, ten sub-elements and eleven groups, where the -1 end mark needs
// one more slot than the data. GroupStartLine has no row for sub-element 11, though SubStartLine
// has an end mark there.
void TestPoolFile::lookupsPastTheLastYieldMinusOne() {
    const ReviewState ten = scanned(test::generatedPool(QList<int>(10, 1), 1));
    QCOMPARE(ten.QuestionCount, int16_t(10));
    QVERIFY(ten.SubStartLine[10] > 0);
    QCOMPARE(ten.SubStartLine[11], int16_t(-1));
    const ReviewState eleven = scanned(test::generatedPool({11}, 1));
    QVERIFY(eleven.GroupStartLine[1][11] > 0);
    QCOMPARE(eleven.GroupStartLine[1][12], int16_t(-1));
    // Beyond the sentinels the tables refuse.
    QVERIFY_THROWS_EXCEPTION(RangeError, ten.SubStartLine[12]);
    QVERIFY_THROWS_EXCEPTION(RangeError, eleven.GroupStartLine[11][1]);
    QVERIFY_THROWS_EXCEPTION(RangeError, eleven.AnswerStatus[701]);
}

void TestPoolFile::computesQuestionNumbers() {
    ReviewState s = scanned(test::fourQuestionPool());
    struct Cursor {
        int16_t line, sub, group, question;
    };
    // The text line of each question of the worked example.
    for (const Cursor c :
         {Cursor{3, 1, 1, 1}, Cursor{9, 1, 1, 2}, Cursor{16, 1, 2, 3}, Cursor{25, 2, 1, 4}}) {
        s.LineIdx = c.line;
        s.SubIdx = c.sub;
        s.GroupIdx = c.group;
        computeQuestionNo(s);
        QCOMPARE(s.QuestionNo, c.question);
    }
}

void TestPoolFile::splitsMenuArguments_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    for (const PoolEntry& entry : poolEntries) {
        const QString argument = QLatin1String(entry.argument);
        // The file name ends with the first "TST" and the title follows without a separator. In
        // "TECH.TSTTechnician - Element 3A" the match is at 5, so the cut is at 8. The row after
        // the loop spells out its expected values instead of deriving them.
        const qsizetype cut = argument.indexOf(QLatin1String("TST")) + 3;
        QTest::newRow(entry.item) << argument << argument.left(cut) << argument.mid(cut);
    }
    QTest::newRow("technician") << "TECH.TSTTechnician - Element 3A"
                                << "TECH.TST"
                                << "Technician - Element 3A";
}

void TestPoolFile::splitsMenuArguments() {
    QFETCH(QString, argument);
    QFETCH(QString, file);
    QFETCH(QString, title);
    const PoolArgument split = splitPoolArgument(argument);
    QCOMPARE(split.fileName, file);
    QCOMPARE(split.title, title);
}

// A pool file as large as the bound is read; one byte more is refused from
// its size as a file that cannot be opened.
void TestPoolFile::readsPoolFilesUpToTheBound() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TECH.TST"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("SUBELEMENT 1\r\n") > 0);
    // Closing writes out the buffered 14 bytes before the file is resized by its path.
    file.close();
    QVERIFY(QFile::resize(path, maxPoolFileBytes));
    const StringList lines = loadPoolFile(path);
    // Resizing fills the file with NUL bytes, which contain no break, so everything after the
    // header is one second line. The text keeps the full size of the file, however long that line
    // is.
    QCOMPARE(lines.count(), 2);
    QCOMPARE(lines.text().size(), maxPoolFileBytes);

    QVERIFY(QFile::resize(path, maxPoolFileBytes + 1));
    QVERIFY_THROWS_EXCEPTION(FileOpenError, loadPoolFile(path));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPoolFile)
#include "tst_pool_file.moc"
