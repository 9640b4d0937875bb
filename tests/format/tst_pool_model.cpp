// SPDX-License-Identifier: GPL-3.0-or-later
// The pool model: what the parse of a pool's lines gives, without a window.

#include "format/Ansi.h"
#include "format/Pool.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace vel;

namespace {

// Checks what parsePool makes of small pools built in memory: ids, titles, line numbers, texts,
// the problem reported for a cut pool, and the reduced index. This helper joins the test's lines
// into file text and splits them again with splitPoolText, so the parser gets lines that have been
// through that split. The byte test does the same steps itself, because it has to swap in raw
// bytes after the split. The pool's letter is handed to parsePool apart from the lines, and the
// ids are built from it. Each test builds its own pool and shares no state with the others.
StringList listOf(const QStringList& lines) {
    StringList list = stringListOf(splitPoolText(test::poolText(lines)));
    return list;
}

// A pool of one question under the given header, group and question lines.
QStringList onePool(const QString& header, const QString& group, const QString& question) {
    return {header,
            QStringLiteral("1"),
            group,
            question,
            QStringLiteral("2"),
            QStringLiteral("A.One"),
            QStringLiteral("B.Two"),
            QStringLiteral("C.Three"),
            QStringLiteral("D.Four")};
}

} // namespace

class TestPoolModel : public QObject {
    Q_OBJECT
private slots:
    void readsTheSmallPool();
    // Qt Test ties this to ids() by the _data suffix and runs ids() once for each row, so the two
    // must be renamed together.
    void ids_data();
    void ids();
    void textsKeepEveryByte();
    void keepsWhatWasReadBeforeAProblem();
    void indexAlone();
};

// The small pool of the tests: every item with its line, every question with
// its number, key, text and answers as the window shows them.
void TestPoolModel::readsTheSmallPool() {
    const PoolParse parse = parsePool(listOf(test::fourQuestionPool()), u'N');
    QVERIFY(!parse.problem);
    const Pool& pool = parse.pool;
    QCOMPARE(pool.letter, QChar(u'N'));
    // These counts come before the indexing below: a failed QCOMPARE leaves the test, so a short
    // pool is reported instead of being read past its end.
    QCOMPARE(pool.questionCount(), 4);
    QCOMPARE(pool.groupCount(), 3);
    QCOMPARE(pool.subelements.size(), 2);

    const Subelement& first = pool.subelements[0];
    QCOMPARE(first.id, QStringLiteral("N1"));
    QCOMPARE(first.title, QStringLiteral("Sample topics:two groups"));
    QCOMPARE(first.line, 0);
    QCOMPARE(first.groups.size(), 2);
    QCOMPARE(first.groups[0].id, QStringLiteral("N1A"));
    QCOMPARE(first.groups[0].title, QStringLiteral("Lamps:colours"));
    QCOMPARE(first.groups[0].line, 2);
    QCOMPARE(first.groups[1].line, 15);

    const Question& q1 = first.groups[0].questions[0];
    // "1. " is no published prefix: the question has no id.
    QCOMPARE(q1.id, QString());
    QCOMPARE(q1.number, 1);
    QCOMPARE(q1.line, 3);
    QCOMPARE(q1.key, 1);
    QCOMPARE(q1.text, QStringLiteral("Which colour is the test lamp?"));
    // The parentheses around the array are needed: braces do not stop the preprocessor from taking
    // the commas as separators of the macro's arguments.
    QCOMPARE(q1.answers, (std::array<QString, 4>{QStringLiteral("Green"), QStringLiteral("Blue"),
                                                 QStringLiteral("Red"), QStringLiteral("White")}));
    // A question block takes six lines: text, key and four answers. The first starts at 3, so the
    // second starts at 9, the next group at 15 and its question at 16.
    QCOMPARE(first.groups[0].questions[1].line, 9);
    QCOMPARE(first.groups[0].questions[1].number, 2);
    QCOMPARE(first.groups[1].questions[0].line, 16);
    // Numbers run on through the whole pool. They do not start again in a new group, nor in the
    // next sub-element, whose question is number 4.
    QCOMPARE(first.groups[1].questions[0].number, 3);
    QCOMPARE(first.groups[1].questions[0].key, 3);

    const Subelement& second = pool.subelements[1];
    QCOMPARE(second.id, QStringLiteral("N2"));
    QCOMPARE(second.line, 22);
    QCOMPARE(second.groups[0].line, 24);
    // A title without a colon is held as the file has it.
    QCOMPARE(second.groups[0].title, QStringLiteral("Plugs"));
    QCOMPARE(second.groups[0].questions[0].line, 25);
    QCOMPARE(second.groups[0].questions[0].number, 4);
    QCOMPARE(second.groups[0].questions[0].answers[3], QStringLiteral("Four"));
}

void TestPoolModel::ids_data() {
    // The columns' types must match the QFETCH types in ids() and the values streamed into each
    // row, hence the explicit QChar.
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected"); // sub id, title; group id, title; question id, text
    const QString sub = QStringLiteral("SUBELEMENT 1 Safety");
    const QString group = QStringLiteral("GROUP 1A Rules");
    QTest::newRow("the importer's form")
        << QChar(u'T') << onePool(sub, group, QStringLiteral("01 What?"))
        << QStringList{"T1", "Safety", "T1A", "Rules", "T1A01", "What?"};
    QTest::newRow("keywords in small letters")
        << QChar(u'G')
        << onePool(QStringLiteral("subelement 0 Safety"), QStringLiteral("group 0B Rules"),
                   QStringLiteral("12 What?"))
        << QStringList{"G0", "Safety", "G0B", "Rules", "G0B12", "What?"};
    // The same three lines as in the first row under another letter: the sub-element and group ids
    // are still built, but the question line is kept whole, "01 " included.
    QTest::newRow("Extra question lines carry no prefix")
        << QChar(u'E') << onePool(sub, group, QStringLiteral("01 What?"))
        << QStringList{"E1", "Safety", "E1A", "Rules", "", "01 What?"};
    // Without the blank there is no id, and the title starts right after the place of the
    // designator, so the colon stays in it. The question loses its "01 " but gets no id either,
    // since its group has none to build on.
    QTest::newRow("no blank after the designator")
        << QChar(u'T')
        << onePool(QStringLiteral("SUBELEMENT 1:Safety"), QStringLiteral("GROUP 1A:Rules"),
                   QStringLiteral("01 What?"))
        << QStringList{"", ":Safety", "", ":Rules", "", "What?"};
    // Only one digit is taken as the designator, so the second one falls into the title. The
    // group's id comes from its own line and is T1A even though the sub-element has no id.
    QTest::newRow("two digits") << QChar(u'T')
                                << onePool(QStringLiteral("SUBELEMENT 10 Ten"), group,
                                           QStringLiteral("01 What?"))
                                << QStringList{"", "0 Ten", "T1A", "Rules", "T1A01", "What?"};
    // The blank before "Rules" stays in the title, as it is dropped only along with a valid
    // designator.
    QTest::newRow("small group letter")
        << QChar(u'T') << onePool(sub, QStringLiteral("GROUP 1a Rules"), QStringLiteral("01 What?"))
        << QStringList{"T1", "Safety", "", " Rules", "", "What?"};
    // Lines that end before the place where a title or text would start give empty strings, not a
    // problem.
    QTest::newRow("header without a title")
        << QChar(u'T')
        << onePool(QStringLiteral("SUBELEMENT 1"), QStringLiteral("GROUP"), QStringLiteral("01"))
        << QStringList{"", "", "", "", "", ""};
    QTest::newRow("numbered question")
        << QChar(u'N') << onePool(sub, group, QStringLiteral("1. What?"))
        << QStringList{"N1", "Safety", "N1A", "Rules", "", "What?"};
}

void TestPoolModel::ids() {
    QFETCH(QChar, letter);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    const PoolParse parse = parsePool(listOf(lines), letter);
    QVERIFY(!parse.problem);
    const Subelement& sub = parse.pool.subelements.at(0);
    const Group& group = sub.groups.at(0);
    const Question& question = group.questions.at(0);
    QCOMPARE(sub.id, expected[0]);
    QCOMPARE(sub.title, expected[1]);
    QCOMPARE(group.id, expected[2]);
    QCOMPARE(group.title, expected[3]);
    QCOMPARE(question.id, expected[4]);
    QCOMPARE(question.text, expected[5]);
}

// Every byte a line can hold is a character of its own: the file's bytes
// come back from the texts.
void TestPoolModel::textsKeepEveryByte() {
    QByteArray bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n' && b != 0x1A)
            bytes += char(b);
    }
    // The lines are replaced after the split, so the raw bytes reach stringListOf and the parser
    // without passing through splitPoolText.
    QList<QByteArray> lines = splitPoolText(test::poolText(test::fourQuestionPool()));
    lines[3] = "01 " + bytes;
    lines[5] = "A." + bytes;
    StringList list = stringListOf(lines);
    const PoolParse parse = parsePool(list, u'T');
    QVERIFY(!parse.problem);
    const Question& q = parse.pool.subelements[0].groups[0].questions[0];
    // 252 bytes must give 252 characters, one for each. The comparison through toAnsi then shows
    // that none was changed on the way, and that just the "01 " and "A." prefixes were taken off.
    QCOMPARE(q.text.size(), bytes.size());
    QCOMPARE(toAnsi(q.text), bytes);
    QCOMPARE(toAnsi(q.answers[0]), bytes);
}

// A pool cut inside its last block: the problem, and the pool read up to it.
void TestPoolModel::keepsWhatWasReadBeforeAProblem() {
    const PoolParse parse = parsePool(listOf(test::fourQuestionPool().mid(0, 28)), u'N');
    QVERIFY(parse.problem);
    QCOMPARE(parse.problem->line, 26);
    QCOMPARE(parse.pool.subelements.size(), 2);
    QCOMPARE(parse.pool.questionCount(), 3);
    QCOMPARE(parse.pool.subelements[1].groups.size(), 1);
    QVERIFY(parse.pool.subelements[1].groups[0].questions.isEmpty());
}

// The index alone: the header lines of the whole parse, nothing else.
void TestPoolModel::indexAlone() {
    // Three sub-elements of 3, 11 and 1 groups with 2 questions in each group: 15 groups, hence
    // the 30 questions expected below.
    const StringList lines = listOf(test::generatedPool({3, 11, 1}, 2));
    const PoolParse whole = parsePool(lines, u'T');
    const PoolParse index = parsePool(lines, u'T', PoolParts::Index);
    QVERIFY(!whole.problem && !index.problem);
    QCOMPARE(index.pool.subelements.size(), 3);
    for (qsizetype s = 0; s < whole.pool.subelements.size(); ++s) {
        const Subelement& w = whole.pool.subelements[s];
        const Subelement& i = index.pool.subelements[s];
        QCOMPARE(i.line, w.line);
        QVERIFY(i.id.isEmpty() && i.title.isEmpty());
        // Must come before the inner loop, which indexes the groups of both pools by the count of
        // the whole one.
        QCOMPARE(i.groups.size(), w.groups.size());
        for (qsizetype g = 0; g < w.groups.size(); ++g) {
            QCOMPARE(i.groups[g].line, w.groups[g].line);
            QVERIFY(i.groups[g].questions.isEmpty());
        }
    }
    QCOMPARE(whole.pool.questionCount(), 30);
    // A problem is found the same way.
    const StringList cut = listOf(test::generatedPool({3, 11, 1}, 2).mid(0, 40));
    const PoolParse cutWhole = parsePool(cut, u'T');
    const PoolParse cutIndex = parsePool(cut, u'T', PoolParts::Index);
    QVERIFY(cutWhole.problem && cutIndex.problem);
    QCOMPARE(cutIndex.problem->line, cutWhole.problem->line);
    QCOMPARE(cutIndex.problem->what, cutWhole.problem->what);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPoolModel)
#include "tst_pool_model.moc"
