// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying a review over to a new edition of its pool: small editions are
// written with the importer's own pool writer, read back with the program's
// reader and checked, and the statuses carried over are compared byte for
// byte.

#include "format/PoolFile.h"
#include "format/PoolIndex.h"
#include "importer/CarryOver.h"
#include "importer/PoolLayout.h"

#include <QtTest>

using vel::Pool;
using vel::Question;
using vel::importer::CarriedReview;
using vel::importer::carryReview;
using vel::importer::poolFileBytes;
using vel::importer::ShownQuestion;
using vel::importer::shownQuestions;

namespace {

// A question of an edition: its id places it ("T1A03": sub-element T1, group
// T1A); its answers are "<text> a" to "<text> d" unless given.
Question q(const QString& id, int key, const QString& text, const QStringList& answers = {}) {
    // Exactly four given answers replace the made-up ones; a list of another length is ignored as
    // a whole.
    Question question;
    question.id = id;
    question.key = key;
    question.text = text;
    // For "What is a lamp?" the loop gives "What is a lamp? a" to "What is a lamp? d", so the four
    // answers of a question differ from each other and from those of a question with another text.
    for (int a = 0; a < 4; ++a)
        question.answers[size_t(a)] =
            answers.size() == 4 ? answers[a] : text + u' ' + QChar(u'a' + a);
    return question;
}

// An edition: the questions in file order, sorted into the sub-elements and
// groups their ids name as these come.
Pool edition(const QList<Question>& questions, QChar letter = u'T') {
    // Each id is compared with the sub-element and group opened last, not searched for among the
    // earlier ones. "T1A03" after "T1A02" joins the same group, but a T1 question placed after T2
    // would open a second T1. The lists passed in must therefore already be in pool order.
    Pool pool;
    pool.letter = letter;
    for (const Question& question : questions) {
        const QString sub = question.id.left(2), group = question.id.left(3);
        if (pool.subelements.isEmpty() || pool.subelements.last().id != sub)
            pool.subelements.append({sub, QStringLiteral("Topic ") + sub, {}});
        // The reference is taken after the possible append above, which may move the sub-elements
        // in memory.
        auto& groups = pool.subelements.last().groups;
        if (groups.isEmpty() || groups.last().id != group)
            groups.append({group, QStringLiteral("Group ") + group, {}});
        groups.last().questions.append(question);
    }
    return pool;
}

// The pool file's lines as the program reads them, after its whole-file
// check, with the number of questions the program counts in them.
vel::StringList programLines(const Pool& pool) {
    // Writing and reading back means the comparison works on what a pool file really holds, not on
    // the Pool built in memory. The function returns a value, so it can't use QVERIFY; a broken
    // test edition ends the test program through qFatal instead.
    const vel::StringList lines = vel::readPoolLines(poolFileBytes(pool));
    if (const auto problem = vel::checkPool(lines))
        qFatal("the test edition breaks the layout: %s", qPrintable(problem->message()));
    return lines;
}

// Filling in the lines alone is enough here: scanPool counts the questions from them and leaves
// the count in the state.
int programQuestionCount(const vel::StringList& lines) {
    vel::ReviewState s;
    s.PoolLines = lines;
    vel::scanPool(s);
    return s.QuestionCount;
}

// The way from a Pool to the questions that carryReview compares. The second argument of
// shownQuestions is true for letter E, where the number at the start of a question line belongs to
// its text. The count is checked against scanPool because a status is found by its position: one
// question more or less would shift each status after it.
QList<ShownQuestion> questionsOf(const Pool& pool) {
    const vel::StringList lines = programLines(pool);
    const QList<ShownQuestion> questions = shownQuestions(lines, pool.letter == u'E');
    if (questions.size() != programQuestionCount(lines))
        qFatal("the walk and the program count different questions");
    return questions;
}

// The values are ints so that 255 can stand in a braced list; as a char on a platform with signed
// chars it would be a narrowing error. The cast gives the same byte that char(255) gives in the
// checks below.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// The first edition: two sub-elements, three groups, seven questions.
QList<Question> first() {
    // The cases below change this list by index: 0 to 2 are T1A, 3 and 4 are T1B, 5 and 6 are T2A.
    // Byte n of firstReview is the status of the question at index n, so both must be changed
    // together.
    return {q("T1A01", 1, "What is a lamp?"),    q("T1A02", 2, "What is a switch?"),
            q("T1A03", 3, "What is a cable?"),   q("T1B01", 4, "How long is a cable?"),
            q("T1B02", 1, "How bright is it?"),  q("T2A01", 2, "Which band is this?"),
            q("T2A02", 3, "Which mode is this?")};
}

// Its review: right, wrong with each answer, unanswered.
const QByteArray firstReview = bytes({0, 1, 255, 4, 0, 2, 3});

} // namespace

// Qt Test runs each slot ending in _data first and then calls its partner once for each row, which
// fetches the columns by name.
class TestImporterCarryOver : public QObject {
    Q_OBJECT
private slots:
    void foldsBlanks_data();
    void foldsBlanks();
    void newEdition_data();
    void newEdition();
    void reviewThatFitsNoPool_data();
    void reviewThatFitsNoPool();
    void walkStaysInsideTheLines_data();
    void walkStaysInsideTheLines();
};

void TestImporterCarryOver::foldsBlanks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("plain") << QByteArray("What is it?") << QByteArray("What is it?");
    QTest::newRow("ends") << QByteArray("  What is it? \t") << QByteArray("What is it?");
    QTest::newRow("runs") << QByteArray("What \t  is  it?") << QByteArray("What is it?");
    // Blanks at the ends go away completely instead of shrinking to one, so a text of blanks
    // becomes empty.
    QTest::newRow("only blanks") << QByteArray(" \t ") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The literal is split because the F is a hexadecimal digit and would otherwise be taken into
    // the \xB5 escape. The two blanks become one while the bytes above 0x7F stay as they are.
    QTest::newRow("other bytes kept") << QByteArray("10\xB5"
                                                    "F  \xB0")
                                      << QByteArray("10\xB5"
                                                    "F \xB0");
}

void TestImporterCarryOver::foldsBlanks() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, folded);
    QCOMPARE(vel::importer::foldedBlanks(text), folded);
}

// Byte n of expected belongs to question n of the new edition: the status of the old question it
// matches, or 255 where none matches. A row marked unchanged expects the old review back byte for
// byte.
void TestImporterCarryOver::newEdition_data() {
    QTest::addColumn<Pool>("oldPool");
    QTest::addColumn<QByteArray>("oldReview");
    QTest::addColumn<Pool>("newPool");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("unchanged");

    // Each block below edits its own copy, so no row sees the changes of another.
    const QList<Question> base = first();
    QTest::newRow("the same edition")
        << edition(base) << firstReview << edition(base) << firstReview << true;
    {
        // T1A02 withdrawn: T1A03 becomes T1A02, its line prefix changes.
        QList<Question> next = base;
        // Dropping index 1 takes its status 1 out of {0, 1, 255, 4, 0, 2, 3} and leaves {0, 255,
        // 4, 0, 2, 3}. The renumbered question keeps its 255, and those after it keep their
        // statuses at one position less.
        next.removeAt(1);
        next[1].id = QStringLiteral("T1A02");
        QTest::newRow("a question withdrawn, later ones move up")
            << edition(base) << firstReview << edition(next) << bytes({0, 255, 4, 0, 2, 3})
            << false;
    }
    {
        QList<Question> next = base;
        // The new question takes index 3 and gets 255; the old T1B01 and T1B02 move to indexes 4
        // and 5 with their statuses 4 and 0. Their ids are moved on too, so that no id stands
        // twice in the edition.
        next.insert(3, q("T1B01", 2, "What is a fuse?"));
        next[4].id = QStringLiteral("T1B02");
        next[5].id = QStringLiteral("T1B03");
        QTest::newRow("a question added at the front of a group")
            << edition(base) << firstReview << edition(next) << bytes({0, 1, 255, 255, 4, 0, 2, 3})
            << false;
    }
    {
        QList<Question> next = base;
        // The texts stay the same and the key goes from 1 to 4. That alone costs the question its
        // status 0, since a right answer under the old key says nothing about the new one.
        next[0].key = 4;
        QTest::newRow("a question re-keyed") << edition(base) << firstReview << edition(next)
                                             << bytes({255, 1, 255, 4, 0, 2, 3}) << false;
    }
    {
        QList<Question> next = base;
        // One reworded answer out of four is enough: the status 4 at index 3 becomes 255.
        next[3].answers[2] = QStringLiteral("Three metres");
        QTest::newRow("an answer reworded") << edition(base) << firstReview << edition(next)
                                            << bytes({0, 1, 255, 255, 0, 2, 3}) << false;
    }
    {
        QList<Question> next = base;
        next[5].text = QStringLiteral("Which band is that?");
        QTest::newRow("a question reworded") << edition(base) << firstReview << edition(next)
                                             << bytes({0, 1, 255, 4, 0, 255, 3}) << false;
    }
    {
        // T1B02 moves to the end of T2A.
        QList<Question> next = base;
        // Taking out index 4 leaves {0, 1, 255, 4, 2, 3}, and its status 0 comes back at the end.
        // The new id matters to edition(): with T1B02 kept, the question would open a second T1
        // after T2.
        Question moved = next.takeAt(4);
        moved.id = QStringLiteral("T2A03");
        next.append(moved);
        QTest::newRow("a question moved to another group")
            << edition(base) << firstReview << edition(next) << bytes({0, 1, 255, 4, 2, 3, 0})
            << false;
    }
    {
        QList<Question> next = base;
        // The same four answers in another order are another question, because key and statuses
        // name answers by position.
        std::swap(next[1].answers[0], next[1].answers[1]);
        QTest::newRow("two answers swapped") << edition(base) << firstReview << edition(next)
                                             << bytes({0, 255, 255, 4, 0, 2, 3}) << false;
    }
    {
        // Blanks at the ends and runs of blanks are no change.
        QList<Question> next = base;
        // Folding turns this back into "What is a lamp?", so the question still matches and the
        // review counts as unchanged.
        next[0].text = QStringLiteral("What  is a   lamp? ");
        next[3].answers[1] = QStringLiteral("  ") + next[3].answers[1];
        QTest::newRow("only blanks differ")
            << edition(base) << firstReview << edition(next) << firstReview << true;
    }
    {
        // Letter case is a change.
        QList<Question> next = base;
        // Index 2 was unanswered already, so its byte stays 255 either way; the loss shows at
        // index 4, where 0 becomes 255.
        next[2].text = QStringLiteral("What is a Cable?");
        next[4].text = QStringLiteral("How bright is IT?");
        QTest::newRow("letter case differs") << edition(base) << firstReview << edition(next)
                                             << bytes({0, 1, 255, 4, 255, 2, 3}) << false;
    }
    {
        // Each old question lends its status once, the earliest first.
        const QList<Question> old{q("T1A01", 1, "Same?"), q("T1A02", 1, "Same?"),
                                  q("T1A03", 2, "Other?")};
        // The old statuses are 3 and 0 for the two "Same?" and 255 for "Other?". The first new
        // question takes the 255 of "Other?", the next two take 3 and 0 in the old order, and the
        // fourth finds no "Same?" left to lend and gets 255.
        const QList<Question> next{q("T1A01", 2, "Other?"), q("T1A02", 1, "Same?"),
                                   q("T1A03", 1, "Same?"), q("T1A04", 1, "Same?")};
        QTest::newRow("the same question more than once")
            << edition(old) << bytes({3, 0, 255}) << edition(next) << bytes({255, 3, 0, 255})
            << false;
    }
    {
        // A byte the program counts as wrong stays as it is.
        QTest::newRow("other status bytes")
            << edition(base) << bytes({7, 200, 0, 254, 1, 2, 3}) << edition(base)
            << bytes({7, 200, 0, 254, 1, 2, 3}) << true;
    }
    {
        // The six statuses left are the old ones, yet the result is not unchanged, since the
        // review becomes one byte shorter.
        QList<Question> next = base;
        next.removeLast();
        QTest::newRow("the last question withdrawn")
            << edition(base) << firstReview << edition(next) << firstReview.chopped(1) << false;
    }
    {
        // The ids T1A01 and T1A02 exist in the old edition as well; a shared id alone carries
        // nothing over.
        QTest::newRow("nothing in common")
            << edition(base) << firstReview
            << edition({q("T1A01", 1, "New one?"), q("T1A02", 2, "New two?")}) << bytes({255, 255})
            << false;
    }
    {
        // In the Extra pool the whole line is the text: the first three
        // characters count.
        const QList<Question> old{q("E1A01", 1, "1. Which?"), q("E1A02", 2, "2. Where?")};
        // The second question differs in its number alone, "2." against "3.", and loses its status
        // 2. In the other pools a changed number is no change, as the withdrawn question above
        // shows.
        const QList<Question> next{q("E1A01", 1, "1. Which?"), q("E1A02", 2, "3. Where?")};
        QTest::newRow("Extra pool: the whole line is the text")
            << edition(old, u'E') << bytes({0, 2}) << edition(next, u'E') << bytes({0, 255})
            << false;
    }
}

void TestImporterCarryOver::newEdition() {
    QFETCH(Pool, oldPool);
    QFETCH(QByteArray, oldReview);
    QFETCH(Pool, newPool);
    QFETCH(QByteArray, expected);
    QFETCH(bool, unchanged);

    const CarriedReview carried =
        carryReview(questionsOf(oldPool), oldReview, questionsOf(newPool));
    QVERIFY(carried.fits);
    QCOMPARE(carried.statuses, expected);
    QCOMPARE(carried.unchanged, unchanged);
    // A status of 255 counts as unanswered even when it came from a matching question. For the
    // same edition that makes 1 unanswered and 6 carried out of 7.
    const auto unanswered = expected.count(char(255));
    QCOMPARE(carried.unanswered, unanswered);
    QCOMPARE(carried.carried, expected.size() - unanswered);
}

void TestImporterCarryOver::reviewThatFitsNoPool_data() {
    QTest::addColumn<QByteArray>("oldReview");
    QTest::addColumn<QString>("why");
    QTest::newRow("too short") << firstReview.chopped(1)
                               << QStringLiteral("review.Tec holds 6 statuses, but the TECH.TST "
                                                 "it would follow has 7 questions");
    QTest::newRow("too long") << firstReview + bytes({0})
                              << QStringLiteral("review.Tec holds 8 statuses, but the TECH.TST "
                                                "it would follow has 7 questions");
    QTest::newRow("empty") << QByteArray()
                           << QStringLiteral("review.Tec holds 0 statuses, but the TECH.TST it "
                                             "would follow has 7 questions");
}

void TestImporterCarryOver::reviewThatFitsNoPool() {
    QFETCH(QByteArray, oldReview);
    QFETCH(QString, why);
    // The same questions stand on both sides, so the length of the review is the one reason it can
    // fail to fit.
    const QList<ShownQuestion> questions = questionsOf(edition(first()));
    const CarriedReview carried = carryReview(questions, oldReview, questions);
    QVERIFY(!carried.fits);
    QVERIFY(!carried.unchanged);
    // A review that doesn't fit still gives one status for each new question, here seven times
    // 255, instead of a partly carried result.
    QCOMPARE(carried.statuses, QByteArray(7, char(255)));
    QCOMPARE(carried.carried, 0);
    QCOMPARE(carried.unanswered, 7);
    QCOMPARE(vel::importer::lengthMismatchText(QStringLiteral("review.Tec"), oldReview.size(),
                                               QStringLiteral("TECH.TST"), questions.size()),
             why);
}

// These texts go to the walk without the whole-file check, some of them broken off where the walk
// expects more lines.
void TestImporterCarryOver::walkStaysInsideTheLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("questions");
    const QByteArray pool = poolFileBytes(edition(first()));
    QTest::newRow("two empty lines after the last block") << pool + "\r\n\r\n" << 7;
    // The last "B." in the file is the second answer of the seventh question. The cut leaves that
    // question without three of its answers, and it is not counted.
    QTest::newRow("cut inside the last block") << pool.left(pool.lastIndexOf("B.")) << 6;
    // The header has none of the lines that normally follow it, so the walk must look for them
    // without reading past the end.
    QTest::newRow("a header as the last line") << pool + "SUBELEMENT 3 More\r\n" << 7;
    QTest::newRow("headers only") << QByteArray("SUBELEMENT 1 A\r\n1\r\nGROUP 1A B\r\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // The last answer has no line end, and the keywords are in lower case; the question still
    // counts.
    QTest::newRow("lower-case keywords")
        << QByteArray("subelement 1 A\r\n1\r\ngroup 1A B\r\n01 Q?\r\n1\r\nA.a\r\nB.b\r\nC.c\r\nD.d")
        << 1;
}

void TestImporterCarryOver::walkStaysInsideTheLines() {
    QFETCH(QByteArray, text);
    QFETCH(int, questions);
    // programLines is not used here, because it would end the test program at a text the check
    // rejects.
    QCOMPARE(shownQuestions(vel::readPoolLines(text), false).size(), questions);
}

// The test needs no window, so it runs with a QCoreApplication. The .moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestImporterCarryOver)
#include "tst_importer_carryover.moc"
