// SPDX-License-Identifier: GPL-3.0-or-later
// What the importer refuses and what it warns about: every refusal leaves
// the output folder as it was; every warning names its question and the
// pool is written.

#include "format/RuleCitations.h"
#include "importer/Figures.h"
#include "importer/PoolCheck.h"
#include "importer/PoolLayout.h"
#include "ImporterFixtures.h"
#include "platform/Bitmap.h"

#include <QImage>
#include <QtEndian>

using namespace vel::importertest;

namespace {

// A pool text of one sub-element and group of the letter, holding blocks.
QStringList poolWith(QChar letter, const QList<QStringList>& blocks) {
    QStringList lines{QStringLiteral("SUBELEMENT %1").arg(letter) +
                          QStringLiteral("1 - First topic"),
                      letter + QStringLiteral("1A - First group"), QString()};
    for (const QStringList& b : blocks)
        lines << b;
    // The pool ends with this marker line, so every text made here has an end after its last
    // block.
    lines << QStringLiteral("~~~~End of question pool text~~~~");
    return lines;
}

// A question meant to be accepted: its key is A and its answers are left to the default of
// block(), so a row built from it varies only the id or the text.
QStringList plainBlock(const QString& id, const QString& text = QStringLiteral("What is it?")) {
    return block(id, QStringLiteral("A"), text);
}

// Returns exactly length characters, for length of 1 or more, made of five-character pieces. For
// 300, sixty pieces give 300 characters, the cut to 299 drops the last blank, and the question
// mark makes it 300 again, ending in "word?".
QString words(int length) {
    QString text;
    while (text.size() < length)
        text += QStringLiteral("word ");
    text.truncate(length - 1);
    return text + u'?';
}

} // namespace

// Qt Test runs the private slots as test functions and calls the slot of the same name with _data
// first to fill its table. The two names must stay in step, and each QFETCH must name a column of
// that table with the same type.
class TestImporterRules : public QObject {
    Q_OBJECT
private slots:
    void bitmapAsQtWritesIt_data();
    void bitmapAsQtWritesIt();
    void refusals_data();
    void refusals();
    void twoInputsOfOnePool();
    void limitsOfTheTables_data();
    void limitsOfTheTables();
    void theProgramsCheckDecides_data();
    void theProgramsCheckDecides();
    void warnings_data();
    void warnings();
    void longTitlesAreShortenedWithAWarning();
};

// Each row is a pool text with one breach. The rule column holds a part of the expected message,
// since refusals() looks for it with contains(); the id column is the question or group the
// refusal must be filed under.
void TestImporterRules::refusals_data() {
    QTest::addColumn<QStringList>("text");
    // True only for the two rows with overlong lines: without it such lines are shortened with a
    // warning, as the rows of warnings_data() show.
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("rule");
    const QChar T = u'T';
    const QStringList four = {"A. One", "B. Two", "C. Three", "D. Four"};
    QTest::newRow("key other than A to D")
        << poolWith(T, {block("T1A01", "E", "What is it?")}) << false << "T1A01"
        << "the key is \"(E)\"; it must be A, B, C or D";
    QTest::newRow("empty key") << poolWith(T, {block("T1A01", "", "What is it?")}) << false
                               << "T1A01"
                               << "the key is \"()\"";
    QTest::newRow("two keys") << poolWith(T, {block("T1A01", "A, B", "What is it?")}) << false
                              << "T1A01"
                              << "the key is \"(A, B)\"";
    QTest::newRow("three answers")
        << poolWith(T, {block("T1A01", "A", "What is it?", {"A. One", "B. Two", "C. Three"})})
        << false << "T1A01"
        << "only 3 answers (A to C)";
    QTest::newRow("no answers") << poolWith(T, {block("T1A01", "A", "What is it?", {})}) << false
                                << "T1A01"
                                << "the question has no answers";
    // The message quotes the first answer out of place: after A comes C, so "C. Three" is told and
    // not the B that follows it.
    QTest::newRow("answers out of order")
        << poolWith(
               T, {block("T1A01", "A", "What is it?", {"A. One", "C. Three", "B. Two", "D. Four"})})
        << false << "T1A01"
        << "its answers do not run A, B, C, D: \"C. Three\" follows answer A";
    // Four good answers and one more: the surplus is reported as a breach of the order, by the
    // letter it follows, and not as a count.
    QTest::newRow("a fifth answer")
        << poolWith(T, {block("T1A01", "A", "What is it?", four + QStringList{"A. Again"})})
        << false << "T1A01"
        << "\"A. Again\" follows answer D";
    QTest::newRow("empty answer") << poolWith(T, {block("T1A01", "A", "What is it?",
                                                        {"A. One", "B. Two", "C.", "D. Four"})})
                                  << false << "T1A01"
                                  << "answer C is empty";
    QTest::newRow("no question text") << poolWith(T, {block("T1A01", "A", "")}) << false << "T1A01"
                                      << "the question has no text";
    // The first question is harmless, so the refusal has to name the second. "Groups" shows that
    // the word need only begin the text; it need not stand alone.
    QTest::newRow("Extra question beginning with Group")
        << poolWith(u'E', {plainBlock("E1A01"),
                           plainBlock("E1A02", "Groups of three cells make which battery?")})
        << false << "E1A02"
        << "the question text begins with \"Group\": in the Extra pool the whole line is the text, "
           "and the program would take it for a group header";
    // Written in small letters and in the plural, so the match must ignore case and take a mere
    // beginning of the text.
    QTest::newRow("Extra question beginning with Subelement")
        << poolWith(u'E', {plainBlock("E1A01", "subelements of a mixer are what?")}) << false
        << "E1A01"
        << "begins with \"subelement\"";
    // Another question stands between the two equal ids, so comparing neighbours alone would not
    // find the repetition.
    QTest::newRow("a question id twice")
        << poolWith(T, {plainBlock("T1A01"), plainBlock("T1A02"), plainBlock("T1A01")}) << false
        << "T1A01"
        << "the question id comes twice";
    QTest::newRow("a question of another pool")
        << poolWith(T, {plainBlock("T1A01"), plainBlock("G1A02")}) << false << "G1A02"
        << "the question belongs to another pool: the pool's ids begin with T";
    // Without the key in brackets the line cannot open a question. It must be refused under the id
    // it starts with, rather than be taken as text of T1A01 before it.
    QTest::newRow("a header without its key")
        << poolWith(T, {plainBlock("T1A01"), QStringList{"T1A02 [97.1]", "What is it?", "A. One",
                                                         "B. Two", "C. Three", "D. Four"}})
        << false << "T1A02"
        << "the line \"T1A02 [97.1]\" is no question header";
    // One sub-element of 12 groups with one question each. The groups are lettered from A, so the
    // twelfth, the first past the limit of 11, is T1L.
    QTest::newRow("twelve groups in a sub-element")
        << generatedText(T, 1, 12, 1) << false << "T1L"
        << "the group is number 12 of 12 in sub-element T1; the program's tables hold at most 11 "
           "groups in a sub-element";
    // 10 sub-elements of 8 groups of 9 questions make 720. Nine whole sub-elements hold 648 and
    // five groups of the tenth 45 more, 693 in all, so number 701 is the eighth question of the
    // sixth group, F. The tenth sub-element has the digit 0, which gives E0F08.
    QTest::newRow("701 questions") << generatedText(u'E', 10, 8, 9) << false << "E0F08"
                                   << "the question is number 701 of 720; the program's tables "
                                      "hold at most 700 questions";
    // The limit counts the line as written to the pool file, with what precedes the text: 300
    // characters of text make a line of 303.
    QTest::newRow("long question with --strict")
        << poolWith(T, {plainBlock("T1A01", words(300))}) << true << "T1A01"
        << "the question line is 303 characters long; the program reads 255";
    // The written answer line is the letter, a full stop and the text without the blank of the
    // source, so 260 characters make 262.
    QTest::newRow("long answer with --strict")
        << poolWith(T, {block("T1A01", "A", "What?",
                              {"A. One", "B. " + words(260), "C. Three", "D. Four"})})
        << true << "T1A01"
        << "the answer B line is 262 characters long";
    // With no question there is nothing to file the refusal under, so the expected id is empty and
    // refusals() looks for the message without one.
    QTest::newRow("no question at all")
        << QStringList{"SUBELEMENT T1 - Rules", "T1A - Basics", "No questions here."} << false << ""
        << "no question found";
}

// Runs each row through a whole import, then checks the report, the messages printed and the
// output folder, so a refusal that is reported but still writes something fails here.
void TestImporterRules::refusals() {
    QFETCH(QStringList, text);
    QFETCH(bool, strict);
    QFETCH(QString, id);
    QFETCH(QString, rule);
    QTemporaryDir dir;
    const QString input = writeFile(dir.path(), QStringLiteral("pool.txt"), utf8Text(text));
    const QString out = dir.filePath(QStringLiteral("program"));
    // A pool there already stays as it is.
    writeFile(out, QStringLiteral("POOLS/TECH.TST"), "old");
    // Only strict differs from the default options, so a row's outcome rests on its text and that
    // one switch.
    ImportOptions options;
    options.strict = strict;
    const ImportReport report = importInto(out, {input}, options);
    QCOMPARE(report.exitCode, int(ExitRefused));
    QCOMPARE(report.pools.size(), 1);
    const QList<Finding>& refusals = report.pools.first().refusals;
    // The row's breach may bring further refusals with it; one with both the expected id and the
    // expected words is enough. On failure the importer's own messages are printed.
    QVERIFY2(std::any_of(refusals.begin(), refusals.end(),
                         [&](const Finding& f) { return f.id == id && f.text.contains(rule); }),
             qPrintable(errors(report)));
    QVERIFY(summaryLine(report.pools.first()).contains(QStringLiteral(": refused (")));
    // A refusal with an id is told as "refused: T1A01: ...", one without an id only as "refused:
    // ...", so the prefix is built from the row.
    QVERIFY(errors(report).contains(QStringLiteral("refused: ") +
                                    (id.isEmpty() ? QString() : id + QStringLiteral(": "))));
    QVERIFY(errorLines(report).endsWith(QStringLiteral("velmora-import: nothing was written")));
    // The list of entries catches anything added beside the old pool, and the next check catches a
    // change to its bytes. The file is the same for the Extra rows, where it must be left alone
    // too.
    QCOMPARE(entries(out), QStringList{QStringLiteral("POOLS/TECH.TST")});
    QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("POOLS/TECH.TST"))), QByteArray("old"));
}

// Each text is valid by itself and their question ids differ, so only the shared pool can be the
// reason for the refusal.
void TestImporterRules::twoInputsOfOnePool() {
    QTemporaryDir dir;
    const QString a = writeFile(dir.path(), QStringLiteral("a.txt"),
                                utf8Text(poolWith(u'T', {plainBlock("T1A01")})));
    const QString b = writeFile(dir.path(), QStringLiteral("b.txt"),
                                utf8Text(poolWith(u'T', {plainBlock("T1A02")})));
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {a, b});
    QCOMPARE(report.exitCode, int(ExitRefused));
    QCOMPARE(report.pools.size(), 2);
    // The first input keeps its clean result and the refusal is filed under the second. Even so
    // nothing of the first is written: one refused input stops the whole import.
    QVERIFY(!report.pools[0].refused());
    QCOMPARE(report.pools[1].refusals.size(), 1);
    QVERIFY(report.pools[1].refusals[0].text.contains(
        QStringLiteral("holds the Technician pool too; give one input per pool")));
    // The folder was not there before the call, so a refused import must not even create it.
    QVERIFY(!QFileInfo::exists(out));
}

// The first row sits at every limit at once and has an empty id, which means "must pass". Each
// other row goes past one limit by one and stays within the other two, so exactly one refusal is
// due, under the id of the first item too many.
void TestImporterRules::limitsOfTheTables_data() {
    QTest::addColumn<int>("subs");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("id");
    QTest::newRow("10 sub-elements, 11 groups, 700 questions") << 10 << 11 << 7 << QString();
    QTest::newRow("11 sub-elements") << 11 << 1 << 1 << QStringLiteral("T10");
    QTest::newRow("12 groups") << 1 << 12 << 1 << QStringLiteral("T0L");
    QTest::newRow("701 questions") << 1 << 1 << 701 << QStringLiteral("T0A701");
}

void TestImporterRules::limitsOfTheTables() {
    QFETCH(int, subs);
    QFETCH(int, groups);
    QFETCH(int, questions);
    QFETCH(QString, id);
    // Built directly: ids of one digit cannot name an 11th sub-element.
    Pool pool;
    // The ids built below start with T and count sub-elements from 0, so the eleventh is T10, and
    // the twelfth group of the only sub-element is T0L.
    pool.letter = u'T';
    // At most 700 questions for the pool that fits, one more for the others,
    // and every group keeps a question: the program opens no empty group.
    const int cap = id.isEmpty() ? 700 : 701;
    int n = 0;
    // Counts the groups still to be filled; the inner loop uses it to keep one question back for
    // each of them.
    int groupsLeft = subs * groups;
    for (int s = 0; s < subs; ++s) {
        Subelement sub{QStringLiteral("T%1").arg(s), QStringLiteral("Topic"), {}};
        for (int g = 0; g < groups; ++g) {
            Group group{sub.id + QChar(u'A' + g), QStringLiteral("Group"), {}};
            --groupsLeft;
            // Stops early enough to leave a question for every later group. With 110 groups of up
            // to 7 and a cap of 700, the first 98 groups take 7 each (686). At group 99, 11 groups
            // are left, so n may reach only 689 and it takes 3. The last 11 then take one each,
            // which makes 700. With a single group nothing is held back, and it takes all 701.
            for (int q = 0; q < questions && n < cap - groupsLeft; ++q, ++n)
                group.questions.append({group.id + QString::number(q + 1),
                                        1,
                                        QStringLiteral("Q?"),
                                        {QStringLiteral("a"), QStringLiteral("b"),
                                         QStringLiteral("c"), QStringLiteral("d")}});
            sub.groups.append(group);
        }
        pool.subelements.append(sub);
    }
    // The check gets the pool and the bytes made from it, so the limits are tested without the
    // reader of pool texts.
    const QList<Finding> refusals = checkPoolFile(pool, poolFileBytes(pool));
    if (id.isEmpty()) {
        // Proves that the loop really filled the pool to the limit; a smaller pool would pass the
        // check without testing it.
        QCOMPARE(pool.questionCount(), 700);
        QVERIFY(refusals.isEmpty());
    } else {
        // Exactly one: an excess must not set off a refusal for every item after it as well.
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.first().id, id);
    }
}

// The bytes the importer is about to write pass the program's own check, or
// the pool is refused with the id of what breaks which rule.
void TestImporterRules::theProgramsCheckDecides_data() {
    // Names the damage done in theProgramsCheckDecides(), which compares these words literally. An
    // empty change with an empty rule is the undamaged pool.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("rule");
    QTest::newRow("as written") << QString() << QString() << QString();
    QTest::newRow("a key the program cannot read")
        << QStringLiteral("key") << QStringLiteral("T1A02")
        << QStringLiteral("the program would refuse the pool file: Line 11: The key of question "
                          "2 is 5; it must be 1 to 4 (A to D).");
    QTest::newRow("a group without questions")
        << QStringLiteral("empty group") << QStringLiteral("T1B")
        << QStringLiteral("the program would refuse the pool file: Line 16: Group 2 of "
                          "sub-element 1 has no questions.");
    QTest::newRow("a third blank line at the end")
        << QStringLiteral("blank lines") << QString()
        << QStringLiteral("the program would refuse the pool file: Line 23: More than two empty "
                          "lines follow the last question.");
}

void TestImporterRules::theProgramsCheckDecides() {
    QFETCH(QString, change);
    QFETCH(QString, id);
    QFETCH(QString, rule);
    // Both the text and the answers are as short as they can sensibly be and the same for all
    // questions, so only the id tells them apart and the byte pattern replaced below stays simple.
    auto question = [](const QString& qid) {
        return Question{
            qid,
            1,
            QStringLiteral("Q?"),
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}};
    };
    Pool pool;
    pool.letter = u'T';
    pool.subelements.append(
        {QStringLiteral("T1"),
         QStringLiteral("Topic"),
         {{QStringLiteral("T1A"), QStringLiteral("First"), {question("T1A01"), question("T1A02")}},
          {QStringLiteral("T1B"), QStringLiteral("Second"), {question("T1B01")}}}});
    // Must come before the bytes are made, so that the pool and its file agree on the empty group.
    // The other two changes are made to the bytes alone and leave the pool intact.
    if (change == QStringLiteral("empty group"))
        pool.subelements[0].groups[1].questions.clear();
    QByteArray bytes = poolFileBytes(pool);
    // The pattern reaches from the key to the word GROUP after the last answer, so only T1A02
    // matches: T1A01 is followed by another question and T1B01 by the end of the file. Both keep
    // their key 1.
    if (change == QStringLiteral("key"))
        bytes.replace("\r\n1\r\nA.a\r\nB.b\r\nC.c\r\nD.d\r\nGROUP",
                      "\r\n5\r\nA.a\r\nB.b\r\nC.c\r\nD.d\r\nGROUP");
    if (change == QStringLiteral("blank lines"))
        bytes += "\r\n\r\n\r\n";
    const QList<Finding> refusals = checkPoolFile(pool, bytes);
    if (rule.isEmpty()) {
        QVERIFY(refusals.isEmpty());
        return;
    }
    QCOMPARE(refusals.size(), 1);
    QCOMPARE(refusals.first().id, id);
    // Compared whole, not with contains() as elsewhere, so the program's own wording and line
    // number are part of what is checked.
    QCOMPARE(refusals.first().text, rule);
    // A refusal found before explains a breach of the layout: it is not told
    // twice.
    QVERIFY(checkPoolFile(pool, bytes, true).isEmpty());
}

// The warning column is a part of the expected message. The bitmaps column lists every file that
// must be in Bitmaps afterwards, so an empty list also asserts that no picture was written.
void TestImporterRules::warnings_data() {
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QStringList>("figures"); // NAME=picture, made by the test
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("bitmaps");
    const QChar T = u'T';
    // The same 300-character text as in the strict row of refusals_data(), here without strict:
    // the import goes on, and the warning quotes the start of the words concerned.
    QTest::newRow("long question shortened")
        << poolWith(T, {plainBlock("T1A01", words(300))}) << QStringList{} << "T1A01"
        << "the question line is 303 characters long; the program reads 255: the words \"word "
           "word"
        << QStringList{};
    QTest::newRow("long answer shortened")
        << poolWith(T, {block("T1A01", "A", "What?",
                              {"A. One", "B. Two", "C. " + words(400), "D. Four"})})
        << QStringList{} << "T1A01"
        << "the answer C line is 402 characters long" << QStringList{};
    // The phrase taken for a reference stops inside "uses", so the message quotes "diagram that
    // use". The question names no picture, and a no-break space after "diagram" keeps the phrase
    // from being recognised.
    QTest::newRow("a diagram named by no figure")
        << poolWith(T, {plainBlock("T1A01", "Which wiring diagram that uses symbols?")})
        << QStringList{} << "T1A01"
        << "the program would take \"diagram that use\" for a figure reference, though it names "
           "no figure: the blank after \"diagram\" is written as a no-break space"
        << QStringList{};
    // The reference itself is well formed and only the picture is lacking, so the question is
    // written and the missing file is told by name.
    QTest::newRow("a figure without a picture")
        << poolWith(T, {plainBlock("T1A01", "In figure T-9, what is 1?")}) << QStringList{}
        << "T1A01"
        << "\"figure T-9\" names figure T-9, for which there is no picture: the program will not "
           "find T-9.bmp"
        << QStringList{};
    // The first question gives the proper name and the second leaves out the hyphen. Only E7-3 is
    // supplied as a picture, yet both files are expected, so that either spelling finds one;
    // warnings() also checks that the two are equal.
    QTest::newRow("a reference without the hyphen")
        << poolWith(u'E', {plainBlock("E1A01", "What does Figure E7-3 show?"),
                           plainBlock("E1A02", "What gain has the circuit in Figure E73?")})
        << QStringList{"E7-3"} << "E1A02"
        << "\"Figure E73\" names no figure; it is taken for figure E7-3, which is written as "
           "E73.bmp too"
        << QStringList{"E7-3.bmp", "E73.bmp"};
    QTest::newRow("a character with no plain form")
        << poolWith(T, {plainBlock("T1A01", "What is \u2713?")}) << QStringList{} << "T1A01"
        << "the characters \"\u2713\" have no form in the pool's character set and are written "
           "as \"?\""
        << QStringList{};
    // The warning concerns a picture and no question, so its id is empty. The picture is written
    // although nothing refers to it.
    QTest::newRow("a picture no question names")
        << poolWith(T, {plainBlock("T1A01")}) << QStringList{"X9"} << ""
        << "no question of the pools imported names figure X9" << QStringList{"X9.bmp"};
    // Both pictures are supplied and both are written, but only T-1 is ever shown, so the warning
    // concerns T-2 alone.
    QTest::newRow("a figure named only second in a question")
        << poolWith(T, {plainBlock("T1A01", "Is figure T-1 like figure T-2?")})
        << QStringList{"T-1", "T-2"} << ""
        << "figure T-2 is shown for no question (the program follows only the first figure "
           "phrase of a question); it is written all the same"
        << QStringList{"T-1.bmp", "T-2.bmp"};
    // The slashes and dots would make a path that climbs out of its folder. The name is reported
    // and no file is expected for it.
    QTest::newRow("a figure name that leaves Bitmaps")
        << poolWith(T, {plainBlock("T1A01", "In figure T-1/../2 what?")}) << QStringList{}
        << "T1A01"
        << "the figure name \"T-1/../2\" cannot name a file in Bitmaps" << QStringList{};
}

void TestImporterRules::warnings() {
    QFETCH(QStringList, text);
    QFETCH(QStringList, figures);
    QFETCH(QString, id);
    QFETCH(QString, warning);
    QFETCH(QStringList, bitmaps);
    QTemporaryDir dir;
    const QString input = writeFile(dir.path(), QStringLiteral("pool.txt"), utf8Text(text));
    ImportOptions options;
    // Each figure is given as a 600 by 300 picture, wider than the figure area of 512 by 320, so
    // it has to be scaled down.
    for (const QString& name : figures)
        options.figures.append(
            {name, writeFile(dir.path(), name + QStringLiteral(".png"), pictureBytes(600, 300))});
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {input}, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    // Warnings about a question belong to its pool, while others belong to the import as a whole;
    // a row does not say which, so both lists are searched together.
    QList<Finding> all = report.pools.first().warnings + report.warnings;
    QVERIFY2(std::any_of(all.begin(), all.end(),
                         [&](const Finding& f) { return f.id == id && f.text.contains(warning); }),
             qPrintable(errors(report)));
    QVERIFY(errors(report).contains(QStringLiteral("warning: ")));

    // The pool is written and still reads right; every line fits.
    const QString poolFile =
        QDir(out).filePath(QStringLiteral("POOLS/") + report.pools.first().fileName());
    const QByteArray bytes = readFile(poolFile);
    QVERIFY(!bytes.isEmpty());
    // Splitting at the line feed leaves the carriage return on each piece, hence one byte more
    // than the program's limit.
    for (const QByteArray& line : bytes.split('\n'))
        QVERIFY(line.size() <= vel::maxLineLength + 1);
    // Beside every pool the rules its questions cite.
    QStringList expected{QStringLiteral("POOLS/") + report.pools.first().fileName(),
                         QStringLiteral("POOLS/") +
                             vel::citationFileName(report.pools.first().fileName())};
    // Beside the Extra pool, whose question lines carry no id, its ids.
    if (report.pools.first().pool.letter == u'E')
        expected << QStringLiteral("POOLS/EXTRA.IDS");
    for (const QString& b : bitmaps)
        expected << QStringLiteral("Bitmaps/") + b;
    // The list is put together by kind of file; it is sorted so that it can be compared with what
    // entries() returns.
    expected.sort();
    // Compares the whole folder, so a file too many fails as surely as a missing one.
    QCOMPARE(entries(out), expected);
    // Reads each picture back with the program's own loader, not Qt's, since that is what must
    // accept it.
    for (const QString& b : bitmaps) {
        const vel::BitmapLoad load =
            vel::loadBitmap(QDir(out).filePath(QStringLiteral("Bitmaps/") + b));
        QVERIFY(load.outcome == vel::BitmapLoad::Outcome::Loaded);
        // 600 by 300 is limited by the width: 512 / 600 of 300 is 256, which is within the height
        // of 320, so the proportions are kept.
        QCOMPARE(load.image.size(), QSize(512, 256));
    }
    if (bitmaps.contains(QStringLiteral("E73.bmp")))
        QCOMPARE(readFile(QDir(out).filePath(QStringLiteral("Bitmaps/E73.bmp"))),
                 readFile(QDir(out).filePath(QStringLiteral("Bitmaps/E7-3.bmp"))));
    if (warning.contains(QStringLiteral("shortened to"))) {
        const QStringList lines = writePoolLines(report.pools.first().pool);
        QVERIFY(lines[3].endsWith(QStringLiteral("...")));
        QVERIFY(lines[3].size() <= 255 && lines[3].size() >= 250);
    }
}

void TestImporterRules::longTitlesAreShortenedWithAWarning() {
    QStringList text = poolWith(u'T', {plainBlock("T1A01")});
    // The written line has "SUBELEMENT 1 " before the title, 13 characters, so these 300 make the
    // 313 that the warning tells.
    text[0] = QStringLiteral("SUBELEMENT T1 - ") + words(300);
    // "GROUP 1A " is 9 characters, so 250 make 259: the title by itself would fit, and only the
    // whole line is too long.
    text[1] = QStringLiteral("T1A - ") + words(250);
    QTemporaryDir dir;
    const QString input = writeFile(dir.path(), QStringLiteral("pool.txt"), utf8Text(text));
    const ImportReport report = importInto(dir.filePath(QStringLiteral("out")), {input});
    QCOMPARE(report.exitCode, int(ExitWritten));
    // Each shortened title is told with its id, as a question is.
    const QList<Finding>& warnings = report.pools.first().warnings;
    // One warning for each title and no more, in the order of the text: the sub-element before its
    // group.
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0].id, QStringLiteral("T1"));
    QVERIFY2(warnings[0].text.startsWith(QStringLiteral("the sub-element title line is 313 "
                                                        "characters long; the program reads 255: "
                                                        "shortened to \"")),
             qPrintable(warnings[0].text));
    QCOMPARE(warnings[1].id, QStringLiteral("T1A"));
    QVERIFY2(warnings[1].text.startsWith(QStringLiteral("the group title line is 259 characters "
                                                        "long")),
             qPrintable(warnings[1].text));
    const QStringList lines = writePoolLines(report.pools.first().pool);
    for (int k : {0, 2}) {
        QVERIFY(lines[k].size() <= 255);
        // Guards against cutting more than needed. With whole words and "..." at the end, the
        // longest lines that fit hold 48 words: 13 + 239 + 3 = 255 for the sub-element and 9 + 239
        // + 3 = 251 for the group.
        QVERIFY(lines[k].size() > 245);
        QVERIFY(lines[k].endsWith(QStringLiteral("word...")));
    }
    // Only the title is shortened; the keyword and the number before it must survive, or the line
    // would no longer read as a header.
    QVERIFY(lines[0].startsWith(QStringLiteral("SUBELEMENT 1 word word")));
    QVERIFY(lines[2].startsWith(QStringLiteral("GROUP 1A word word")));
}

// A figure's BMP file is what Qt's own writer makes of the same picture,
// byte for byte, with the header's resolution always 100 dots per inch
// (3937 per metre): rows of every padding, a picture of one pixel and one
// of the figure area's full size.
void TestImporterRules::bitmapAsQtWritesIt_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("one pixel") << QSize(1, 1);
    // BMP rows are filled up to a multiple of four bytes. At three bytes a pixel, two pixels take
    // 6 bytes and need 2 more.
    QTest::newRow("rows padded by 2") << QSize(2, 3);
    QTest::newRow("rows padded by 3") << QSize(5, 2);
    QTest::newRow("rows padded by 1") << QSize(7, 4);
    // 40 pixels take 120 bytes, already a multiple of four, so nothing may be added.
    QTest::newRow("rows without padding") << QSize(40, 30);
    // The largest size that needs no scaling; a bigger picture would be fitted to the area and
    // could not be compared with its source.
    QTest::newRow("the figure area") << QSize(512, 320);
}

void TestImporterRules::bitmapAsQtWritesIt() {
    QFETCH(QSize, size);
    QImage picture(size, QImage::Format_RGB32);
    // Each colour channel follows its own formula, so swapped channels, mirrored rows or exchanged
    // axes change the bytes. The pixel at (1, 1), for example, is 37, 91, 6.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y + 5) % 256));
    // Made before the resolution is set on the picture, so bmpFile() has to supply the 3937 by
    // itself and cannot take it over from the source.
    const FittedPicture fitted = fittedPictureOf(picture);
    const QByteArray bmp = bmpFile(fitted);
    // Qt writes the picture's own resolution into the header; without these two calls the
    // comparison could fail there although the pixels agree.
    picture.setDotsPerMeterX(3937);
    picture.setDotsPerMeterY(3937);
    QByteArray qt;
    QBuffer buffer(&qt);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "BMP"));
    // Comparing the sizes first shows both numbers when they differ, which points to wrong
    // padding; the check of the bytes after it only says that they are not equal.
    QCOMPARE(bmp.size(), qt.size());
    QVERIFY(bmp == qt);
    // Also reads the file back, so the bytes are shown to give the original pixels again. The
    // conversion brings both images to one format before they are compared.
    QCOMPARE(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32), picture);
    // A picture without content gives no bytes at all, not a header with nothing after it.
    QVERIFY(bmpFile(FittedPicture{}).isEmpty());
}

// Starts the tests without a GUI application, so no display is needed; QImage works without one.
// The class is declared in a source file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestImporterRules)
#include "tst_importer_rules.moc"
