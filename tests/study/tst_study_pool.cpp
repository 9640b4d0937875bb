// SPDX-License-Identifier: GPL-3.0-or-later
// The study pool: built from a parsed pool with every question's published
// id (given by the file, recorded beside it or counted within its group),
// identity, key and texts, the sub-elements and groups with their titles and
// spans; and a pool of a program folder found, read and refused as the
// program does, each refusal told apart.

#include "files/StringList.h"
#include "format/Pool.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/PoolLimits.h"
#include "format/QuestionIdentity.h"
#include "study/StudyPool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace vel;

namespace {

// Two sub-elements: group 1A of two questions in the importer's form, group
// 1B of one question of the sample pool's form ("1. "), group 2A of one.
const QByteArray pool =
    "SUBELEMENT 1 Rules:of the air\r\n2\r\n"
    "GROUP 1A Basics:first things\r\n"
    "01 Which one is  question 1?\r\n2\r\nA.one\r\nB.two\r\nC.three\r\nD.four\r\n"
    "02 And question 2?\r\n4\r\nA.a\r\nB.b\r\nC.c\r\nD.d\r\n"
    "GROUP 1B More\r\n"
    "1. Another?\r\n3\r\nA.a\r\nB.b\r\nC.c\r\nD.d\r\n"
    "SUBELEMENT 2 Waves\r\n1\r\n"
    "GROUP 2A Antennas:long and short\r\n"
    "1. The last?\r\n1\r\nA.w\r\nB.x\r\nC.y\r\nD.z\r\n";

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestStudyPool : public QObject {
    Q_OBJECT
private slots:
    void builtFromAParsedPool() {
        const StringList lines = readPoolLines(pool);
        const StudyPool p = studyPool(parsePool(lines, u'T').pool, lines);
        QCOMPARE(p.letter, QChar(u'T'));
        QCOMPARE(p.name, QStringLiteral("Technician (Element 2)"));
        QCOMPARE(p.letters, QStringLiteral("Tec"));
        QCOMPARE(p.questionCount(), 4);
        // The id the file gives, else the one counted within its group.
        QStringList ids;
        for (const StudyQuestion& q : p.questions)
            ids << q.id;
        QCOMPARE(ids, (QStringList{"T1A01", "T1A02", "T1B01", "T2A01"}));
        const StudyQuestion& first = p.questions[0];
        QCOMPARE(first.identity, questionIdentity("Which one is question 1?",
                                                  {"one", "two", "three", "four"}, "2"));
        QCOMPARE(first.key, 2);
        QCOMPARE(first.text, QStringLiteral("Which one is  question 1?"));
        QCOMPARE(first.answers[3], QStringLiteral("four"));
        QCOMPARE(p.questions[2].identity, questionIdentity("Another?", {"a", "b", "c", "d"}, "3"));
        QCOMPARE((QList<int>{p.questions[2].subelement, p.questions[2].group}), (QList<int>{0, 1}));
        QCOMPARE((QList<int>{p.questions[3].subelement, p.questions[3].group}), (QList<int>{1, 2}));
        // The titles as the window shows them; the group's also as the file
        // gives it after its id.
        QCOMPARE(p.subelements[0].title, QStringLiteral(" Rules:  of the air"));
        QCOMPARE(p.subelements[1].id, QStringLiteral("T2"));
        QCOMPARE(p.groups[0].id, QStringLiteral("T1A"));
        QCOMPARE(p.groups[0].title, QStringLiteral(" Basics:  first things"));
        QCOMPARE(p.groups[0].plainTitle, QStringLiteral("Basics:first things"));
        QCOMPARE(p.groups[1].title, QStringLiteral("   More"));
        // The spans: from 0, the end exclusive.
        QCOMPARE(p.groupSpans(), (QList<QuestionSpan>{{0, 2}, {2, 3}, {3, 4}}));
        QCOMPARE(p.subelements[0].questions, (QuestionSpan{0, 3}));
        QCOMPARE(p.subelements[1].questions, (QuestionSpan{3, 4}));
        QCOMPARE(p.groups[2].subelement, 1);
        QCOMPARE(p.identities().size(), 4);
        QCOMPARE(p.identities()[2], p.questions[2].identity);
    }

    // The ids recorded beside the pool speak for the questions whose line
    // gives none (the Extra pool's), in pool order; an id the file gives
    // comes first.
    void recordedIds_data() {
        QTest::addColumn<QByteArray>("recorded"); // empty: no file
        QTest::addColumn<QStringList>("ids");
        const QStringList counted{"E1A01", "E1A02", "E1B01", "E2A01"};
        QTest::newRow("none") << QByteArray() << counted;
        QTest::newRow("recorded") << QByteArray("E1A07\nE1A09\nE1B03\nE2A11\n")
                                  << QStringList{"E1A07", "E1A09", "E1B03", "E2A11"};
        // An ids file that does not fit the pool is not used.
        QTest::newRow("one too few") << QByteArray("E1A07\nE1A09\nE1B03\n") << counted;
        QTest::newRow("one twice") << QByteArray("E1A07\nE1A07\nE1B03\nE2A11\n") << counted;
    }
    void recordedIds() {
        QFETCH(QByteArray, recorded);
        QFETCH(QStringList, ids);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QVERIFY(write(folder + QStringLiteral("POOLS/EXTRA.TST"), pool));
        if (!recorded.isEmpty())
            QVERIFY(write(folder + QStringLiteral("POOLS/extra.ids"), recorded));
        const StudyPoolLoad load = loadStudyPool(folder, 4);
        QVERIFY2(load.ok(), qPrintable(load.text));
        QStringList got;
        for (const StudyQuestion& q : load.pool.questions)
            got << q.id;
        QCOMPARE(got, ids);
        // In the Extra pool the whole question line is the text.
        QCOMPARE(load.pool.questions[2].identity,
                 questionIdentity("1. Another?", {"a", "b", "c", "d"}, "3"));
    }

    // What lies at the pool's name: read, or refused with the reason told
    // apart; the pool is named whatever it holds.
    void loads_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("text"); // the start of the reader's report
        using P = StudyPoolLoad::Problem;
        QTest::newRow("a pool") << "pool" << int(P::None) << "";
        QTest::newRow("a folder") << "folder" << int(P::NotAFile) << "Cannot open file ";
        QTest::newRow("a FIFO") << "fifo" << int(P::NotAFile) << "Cannot open file ";
        QTest::newRow("past the bound") << "large" << int(P::TooLarge) << "Cannot open file ";
        QTest::newRow("a broken layout") << "broken" << int(P::Refused) << "Sorry--";
    }
    void loads() {
        QFETCH(QString, what);
        QFETCH(int, problem);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const QString path = folder + QStringLiteral("POOLS/GENERAL.TST");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("POOLS")));
        if (what == QLatin1String("pool") || what == QLatin1String("large"))
            QVERIFY(write(path, pool));
        if (what == QLatin1String("large"))
            QVERIFY(::truncate(QFile::encodeName(path).constData(), maxPoolFileBytes + 1) == 0);
        if (what == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        if (what == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        if (what == QLatin1String("broken"))
            QVERIFY(write(path, pool.left(pool.size() - 20)));
        const StudyPoolLoad load = loadStudyPool(folder, 2);
        QCOMPARE(int(load.problem), problem);
        QCOMPARE(load.path, path);
        QCOMPARE(load.text.left(text.size()), text);
        QCOMPARE(load.pool.name, QStringLiteral("General (Element 3)"));
        QCOMPARE(load.pool.letters, QStringLiteral("Gen"));
        QCOMPARE(load.pool.questions.isEmpty(), !load.ok());
        if (what == QLatin1String("large"))
            QCOMPARE(load.size, maxPoolFileBytes + 1);
        if (what == QLatin1String("broken"))
            QCOMPARE(load.text,
                     poolProblemText(path, *checkPool(readPoolLines(pool.left(pool.size() - 20)))));
    }

    // The pools present are those the program's start-up finds, in any
    // letter case.
    void poolsPresent() {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QVERIFY(write(folder + QStringLiteral("Pools/Tech.tst"), pool));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("Pools/EXTRA.TST")));
        QList<int> present;
        for (int k = 0; k < static_cast<int>(poolEntries.size()); ++k)
            if (poolPresent(folder, k))
                present << k;
        QCOMPARE(present, QList<int>{1});
    }
};

QTEST_GUILESS_MAIN(TestStudyPool)
#include "tst_study_pool.moc"
