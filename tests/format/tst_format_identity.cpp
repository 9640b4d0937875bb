// SPDX-License-Identifier: GPL-3.0-or-later
// Question identities (the expected digits are those of sha256sum over the
// text, answers and key, one LF after each) and published ids.

#include "format/Ansi.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"

#include <QtTest>

using namespace vel;

class TestFormatIdentity : public QObject {
    Q_OBJECT
private slots:
    void identity_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("hex");
        const QList<QByteArray> plain{"one", "two", "three", "four"};
        QTest::newRow("plain") << QByteArray("Which one is question 1?") << plain << QByteArray("2")
                               << "d6c4222ffb3e4c4b";
        // Runs of blanks and tabs are one blank; the ends are trimmed.
        QTest::newRow("blanks and tabs") << QByteArray("  Which one \t is\t\tquestion 1?\t")
                                         << QList<QByteArray>{" one", "two ", "\tthree", "four  "}
                                         << QByteArray(" 2 ") << "d6c4222ffb3e4c4b";
        // Another key is another question.
        QTest::newRow("another key") << QByteArray("Which one is question 1?") << plain
                                     << QByteArray("3") << "227944bac377db0e";
        // The file's own bytes, Windows-1252 (0xe9 is e acute); an empty answer.
        QTest::newRow("windows-1252")
            << QByteArray("Caf\xe9 au lait?") << QList<QByteArray>{"A  b", "", "c", "d"}
            << QByteArray("4") << "c6e9dc313f689b93";
    }
    void identity() {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QByteArray, key);
        QFETCH(QString, hex);
        const QuestionIdentity id =
            questionIdentity(text, {answers[0], answers[1], answers[2], answers[3]}, key);
        QCOMPARE(identityText(id), hex);
        QCOMPARE(parseIdentity(hex.toLatin1()), std::optional<QuestionIdentity>(id));
        // The same from decoded texts, as the pool model holds them.
        QCOMPARE(questionIdentity(fromAnsi(text),
                                  {fromAnsi(answers[0]), fromAnsi(answers[1]), fromAnsi(answers[2]),
                                   fromAnsi(answers[3])},
                                  key.trimmed().toInt()),
                 id);
    }

    // The digest against Qt's SHA-256 for fields of every length about the
    // 64-byte blocks of the hash (the padding takes one block or two).
    void agreesWithQtsHash_data() {
        QTest::addColumn<int>("length");
        for (const int length : {0, 1, 40, 49, 50, 55, 56, 63, 64, 65, 113, 114, 127, 128, 1000})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(length))) << length;
    }
    void agreesWithQtsHash() {
        QFETCH(int, length);
        QByteArray text;
        for (int k = 0; k < length; ++k)
            text += char('a' + k % 26);
        const QByteArray fields = text + "\nA\nB\nC\nD\n1\n";
        const QByteArray digest = QCryptographicHash::hash(fields, QCryptographicHash::Sha256);
        QCOMPARE(identityText(questionIdentity(text, {"A", "B", "C", "D"}, "1")),
                 QString::fromLatin1(digest.toHex().left(16)));
    }

    void parsesOnlySixteenLowerCaseDigits() {
        QVERIFY(parseIdentity("0123456789abcdef"));
        QVERIFY(!parseIdentity("0123456789ABCDEF"));
        QVERIFY(!parseIdentity("0123456789abcde"));
        QVERIFY(!parseIdentity("0123456789abcdef0"));
        QVERIFY(!parseIdentity("0123456789abcdeg"));
        QCOMPARE(identityText(0x1f), QStringLiteral("000000000000001f"));
    }

    // The digits are read eight at a time: every byte at every place, against
    // a reading of one digit after another.
    void parsesEveryByteAtEveryPlace() {
        auto oneByOne = [](const QByteArray& hex) -> std::optional<QuestionIdentity> {
            QuestionIdentity value = 0;
            for (const char c : hex) {
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                if (digit < 0)
                    return std::nullopt;
                value = value << 4 | QuestionIdentity(digit);
            }
            return value;
        };
        const QByteArray base = "0123456789abcdef";
        int accepted = 0;
        for (int place = 0; place < base.size(); ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                QByteArray hex = base;
                hex[place] = static_cast<char>(byte);
                const auto expected = oneByOne(hex);
                QCOMPARE(parseIdentity(hex), expected);
                accepted += expected.has_value();
            }
        }
        QCOMPARE(accepted, 16 * 16);
        QCOMPARE(parseIdentity("fedcba9876543210"),
                 std::optional<QuestionIdentity>(0xfedcba9876543210));
        QCOMPARE(parseIdentity("ffffffffffffffff"), std::optional<QuestionIdentity>(~0ULL));
    }

    void publishedIds_data() {
        QTest::addColumn<QString>("fromFile");
        QTest::addColumn<QByteArray>("recordedFile"); // empty: none
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("id");
        const QByteArray two = "E1A01\nE1A02\n";
        QTest::newRow("from the file") << "T1A05" << QByteArray() << 5 << "T1A05";
        QTest::newRow("recorded") << "" << two << 2 << "E1A02";
        QTest::newRow("file first") << "E1B07" << two << 2 << "E1B07";
        // An id file that does not fit the pool (another count, a bad or a
        // repeated id, a torn end) is not used: the id is counted in its group.
        QTest::newRow("recorded, too few") << "" << QByteArray("E1A01\n") << 2 << "E2B03";
        QTest::newRow("recorded, too many") << "" << two + "E1A03\n" << 2 << "E2B03";
        QTest::newRow("recorded, bad id") << "" << QByteArray("E1A01\nE1A2\n") << 2 << "E2B03";
        QTest::newRow("recorded, twice") << "" << QByteArray("E1A01\nE1A01\n") << 2 << "E2B03";
        QTest::newRow("recorded, CR LF") << "" << QByteArray("E1A01\r\nE1A02\r\n") << 2 << "E2B03";
        QTest::newRow("recorded, no last LF") << "" << QByteArray("E1A01\nE1A02") << 2 << "E2B03";
        QTest::newRow("not an id in the file") << "N1." << QByteArray() << 2 << "E2B03";
    }
    void publishedIds() {
        QFETCH(QString, fromFile);
        QFETCH(QByteArray, recordedFile);
        QFETCH(int, number);
        QFETCH(QString, id);
        const std::optional<QStringList> recorded =
            recordedFile.isEmpty() ? std::nullopt : parseRecordedIds(recordedFile, 2);
        QCOMPARE(publishedId(fromFile, recorded, number, u'E', QStringLiteral("2B"), 3), id);
    }

    // Each question of a pool with its identity from the file's bytes after
    // the prefixes, and the id the file gives in the importer's form only.
    void identitiesOfAFile() {
        const QByteArray pool = "SUBELEMENT 1 Rules\r\n2\r\nGROUP 1A Basics:first\r\n"
                                "01 Which one is  question 1?\r\n  2\r\nA.one\r\nB.two\r\n"
                                "C.three\r\nD.four\r\nGROUP 1B More\r\n1. Another?\r\n3\r\n"
                                "A.a\r\nB.b\r\nC.c\r\nD.d\r\n";
        const StringList lines = readPoolLines(pool);
        const Pool t = parsePool(lines, u'T').pool;
        const QList<QuestionIdentity> q = questionIdentities(t, lines);
        QCOMPARE(q.size(), 2);
        const Group& a = t.subelements[0].groups[0];
        const Group& b = t.subelements[0].groups[1];
        QCOMPARE(identityText(q[0]), QStringLiteral("d6c4222ffb3e4c4b"));
        QCOMPARE(questionIdentity(lines, a.questions[0], u'T'), q[0]);
        QCOMPARE(a.questions[0].id, QStringLiteral("T1A01"));
        QCOMPARE(groupDesignator(a, lines), QStringLiteral("1A"));
        QCOMPARE(a.questions[0].line, 3);
        QCOMPARE(b.questions[0].id, QString()); // "1. " is no published id
        QCOMPARE(groupDesignator(b, lines), QStringLiteral("1B"));
        QCOMPARE(q[1], questionIdentity("Another?", {"a", "b", "c", "d"}, "3"));
        // In the Extra pool the whole question line is the text.
        const Pool e = parsePool(lines, u'E').pool;
        QCOMPARE(questionIdentities(e, lines)[1],
                 questionIdentity("1. Another?", {"a", "b", "c", "d"}, "3"));
        QCOMPARE(e.subelements[0].groups[0].questions[0].id, QString());
    }

    void recordedIdsRoundTrip() {
        const QStringList ids{QStringLiteral("E1A01"), QStringLiteral("E9K12")};
        QCOMPARE(parseRecordedIds(recordedIdsBytes(ids), 2), std::optional<QStringList>(ids));
        QCOMPARE(recordedIdsFileName(QStringLiteral("EXTRA.TST")), QStringLiteral("EXTRA.IDS"));
    }
};

QTEST_GUILESS_MAIN(TestFormatIdentity)
#include "tst_format_identity.moc"
