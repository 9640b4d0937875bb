// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped explanations (explanations/*.WHY) against the pools in force
// as the install imports them: every question explained once, by its
// identity and id, no record left over, and every text checked (its
// sentences, its arithmetic worked out again, the keyed answer named and no
// answer by its letter). The check itself, on made records, finds each
// fault it is there for.

#include "format/Ansi.h"
#include "format/Explanations.h"
#include "format/PoolCatalog.h"
#include "support/ExplanationCheck.h"

#include <QFile>
#include <QtTest>

using namespace vel;
using namespace vel::test;

namespace {

// The made question of the table: the current through 100 ohms at 10 volts.
CheckedQuestion madeQuestion() {
    const QString text = QStringLiteral("What is the current through a 100-ohm resistor with 10 "
                                        "volts across it?");
    const std::array<QString, 4> answers{QStringLiteral("0.1 amperes"), QStringLiteral("1 ampere"),
                                         QStringLiteral("10 amperes"),
                                         QStringLiteral("1000 amperes")};
    // The key counts from 1 and the array from 0: key 1 in the identity and answers[0] as the
    // keyed text name the same answer, so they must be changed together.
    return {QStringLiteral("T5D01"), questionIdentity(text, answers, 1), answers[0]};
}

// One sentence that names the keyed answer and works its arithmetic out.
const QString base = QStringLiteral("Ohm's law gives the current as the voltage divided by the "
                                    "resistance: I = E / R = 10 / 100 = 0.1 amperes.");

QByteArray record(const QString& id, QuestionIdentity identity, const QString& text) {
    return (id + u'\t' + identityText(identity) + u'\n' + text + u'\n').toUtf8();
}

struct ShippedPool {
    const char* file;
    int questions;
};

} // namespace

// Both tests take the same path: parseExplanations turns bytes into records, and setFaults
// compares those with the questions and returns one string for each fault. The first test gives it
// one made record with a known fault, which shows that the check can fail; the second expects no
// fault from the shipped files.
class TestFormatExplanationCheck : public QObject {
    Q_OBJECT
private slots:
    void findsEachFault_data();
    void findsEachFault();
    void shippedSetExplainsThePoolsInForce_data();
    void shippedSetExplainsThePoolsInForce();
};

void TestFormatExplanationCheck::findsEachFault_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("otherIdentity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("faults"); // the start of each fault, in order
    const CheckedQuestion q = madeQuestion();
    // Faults about a question's record as a whole begin with the id and the identity, while faults
    // in the text begin with the id alone.
    const QString name = q.id + u' ' + identityText(q.identity);
    // Adds a row whose record has the made question's own id and identity, so that only the text
    // can be at fault. The last two rows need another id or identity and are added directly.
    auto row = [&](const char* title, const QString& text, const QStringList& faults) {
        QTest::newRow(title) << q.id << false << text << faults;
    };
    row("a good record: a formula, then its arithmetic",
        base + QStringLiteral(" A tenth of an ampere is 100 milliamperes."), {});
    // Each result is right as written: 10 × 2 is 20, 2 × π × 50 is 314.159 and rounds to 314.2,
    // the root of 16 is 4 and 10 squared is 100.
    row("log10, π, √ and a power worked out",
        base + QStringLiteral(" In decibels, 10 × log10(100) = 20 dB, 2 × π × 50 ≈ 314.2, "
                              "√(16) = 4 and 10^2 = 100."),
        {});
    // 10 / 600 is 0.016667, which rounds to 0.017 at three decimals. The next row's 0.018 is
    // 0.0013 away, more than one unit of its last digit, and is refused although it is written
    // with "≈".
    row("a result rounded within its last digit",
        base + QStringLiteral(" Through 600 ohms it would be 10 / 600 ≈ 0.017 amperes."), {});
    row("a result rounded beyond its last digit",
        base + QStringLiteral(" Through 600 ohms it would be 10 / 600 ≈ 0.018 amperes."),
        {QStringLiteral("T5D01: arithmetic \"10 / 600 = 0.018\" is 0.0166667")});
    row("wrong arithmetic",
        base + QStringLiteral(" Twice the voltage gives 20 / 100 = 0.3 amperes."),
        {QStringLiteral("T5D01: arithmetic \"20 / 100 = 0.3\" is 0.2")});
    // A chain is checked step by step: 20 × 0.1 = 2 holds, and only the second step, 2 × 1 = 3, is
    // reported.
    row("the second step of a chain wrong",
        base + QStringLiteral(" Twenty times that is 20 × 0.1 = 2 × 1 = 3 amperes."),
        {QStringLiteral("T5D01: arithmetic \"2 × 1 = 3\" is 2")});
    row("a log10 wrong", base + QStringLiteral(" In decibels, 10 × log10(2) = 6 dB."),
        {QStringLiteral("T5D01: arithmetic \"10 × log10(2) = 6\" is 3.0103")});
    // The base sentence is left out here because it would add the same division without units; the
    // text still names 0.1 and amperes, so the units are the only fault.
    row("units inside the arithmetic",
        QStringLiteral("Ohm's law divides the voltage by the resistance. Here 10 V / 100 Ω = 0.1 "
                       "amperes."),
        {QStringLiteral("T5D01: units inside the arithmetic before \"=\" in: … resistance. Here "
                        "10 V / 100 Ω= 0.1")});
    // A number set directly against π is not read as a product; the good row above writes 2 × π ×
    // 50 with the sign.
    row("π against a number cannot be read",
        base + QStringLiteral(" A loop of 0.1 m radius is 2π × 0.1 ≈ 0.63 m around."),
        {QStringLiteral("T5D01: cannot read the arithmetic \"2π × 0.1\"")});
    // "One tenth" in words does not name the value 0.1, although the word "amperes" is there. The
    // next row is the reverse: 0.1 is named, but "amp" does not count for "amperes".
    row("the keyed answer's number not named",
        QStringLiteral("Ohm's law divides the voltage by the resistance. A tenth of an ampere "
                       "flows, so the answer in amperes is one tenth."),
        {QStringLiteral("T5D01: the keyed answer's value 0.1 is not named")});
    row("the keyed answer's words not named",
        QStringLiteral("Ohm's law divides the voltage by the resistance: 10 / 100 = 0.1. So the "
                       "current is a tenth of an amp."),
        {QStringLiteral("T5D01: names too few of the keyed answer's words (0 of 1: amperes)")});
    row("an answer by its letter", base + QStringLiteral(" Answer A is the one to choose."),
        {QStringLiteral("T5D01: refers to an answer by its letter")});
    row("an answer by its letter in parentheses",
        base + QStringLiteral(" So (A) is the one to choose."),
        {QStringLiteral("T5D01: refers to an answer by its letter")});
    // The points inside 0.1 end no sentence, so the base alone counts as one, below the least of
    // two. The next row adds six short sentences to it and gets seven, one above the most.
    row("one sentence", base, {QStringLiteral("T5D01: 1 sentences (2 to 6)")});
    row("seven sentences", base + QStringLiteral(" One. Two. Three. Four. Five. Six."),
        {QStringLiteral("T5D01: 7 sentences (2 to 6)")});
    // One wrong identity gives two faults: the question is left without a record, and the record
    // is left without a question. The question's fault comes first.
    QTest::newRow("a record of another identity")
        << q.id << true << base + QStringLiteral(" A tenth of an ampere.")
        << QStringList{name + QStringLiteral(": no record"),
                       QStringLiteral("line 1: the record of T5D01 %1 matches no question")
                           .arg(identityText(q.identity ^ 1))};
    // The record is found by its identity and its id is compared only then, so a wrong id is one
    // fault and not a missing record.
    QTest::newRow("a record of another id")
        << QStringLiteral("T5D02") << false << base + QStringLiteral(" A tenth of an ampere.")
        << QStringList{name + QStringLiteral(": the record on line 1 gives the id T5D02")};
}

void TestFormatExplanationCheck::findsEachFault() {
    QFETCH(QString, id);
    QFETCH(bool, otherIdentity);
    QFETCH(QString, text);
    QFETCH(QStringList, faults);
    const CheckedQuestion q = madeQuestion();
    // Flipping the lowest bit always gives a different identity; the row that expects this builds
    // its text with the same flip.
    const Explanations set =
        parseExplanations(record(id, otherIdentity ? q.identity ^ 1 : q.identity, text));
    // A record that the parser refused would also give faults, so the parse must be without
    // problems before the check is judged.
    QCOMPARE(set.problemCount, 0);
    const QStringList found = setFaults({q}, set);
    // QCOMPARE leaves the function when it fails, so the loop below never indexes past the end of
    // found.
    QCOMPARE(found.size(), faults.size());
    for (qsizetype k = 0; k < faults.size(); ++k)
        QVERIFY2(found[k].startsWith(faults[k]), qPrintable(found[k]));
}

void TestFormatExplanationCheck::shippedSetExplainsThePoolsInForce_data() {
    QTest::addColumn<QString>("pool");
    QTest::addColumn<int>("questions");
    // The counts are written out so that a pool imported with questions missing fails, even if
    // each remaining question is explained.
    QTest::newRow("Technician 2026-2030") << "TECH.TST" << 409;
    QTest::newRow("General 2023-2027, 6th errata") << "GENERAL.TST" << 423;
    QTest::newRow("Extra 2024-2028, 4th errata") << "EXTRA.TST" << 599;
}

void TestFormatExplanationCheck::shippedSetExplainsThePoolsInForce() {
    QFETCH(QString, pool);
    QFETCH(int, questions);
    // The first letter of the file name (T, G or E) selects the pool's entry.
    const PoolEntry* entry = poolOfLetter(pool[0]);
    QVERIFY(entry);
    // The entry points into poolEntries, so the pointer difference is the index that loadStudyPool
    // takes. The pool comes from the installed folder, the explanations below from the source
    // tree.
    const StudyPoolLoad load = loadStudyPool(QStringLiteral(VELMORA_INSTALLED_FOLDER "/"),
                                             int(entry - poolEntries.data()));
    QVERIFY2(load.ok(), qPrintable(load.text));
    const QList<CheckedQuestion> asked = checkedQuestions(load.pool);
    QCOMPARE(asked.size(), questions);
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/explanations/") + explanationFileName(pool));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    // The file is read here without readExplanations, so its size bound has to be checked
    // separately; a larger file would be refused beside the pool.
    QVERIFY(bytes.size() <= maxExplanationBytes);
    const Explanations set = parseExplanations(bytes);
    const QStringList faults = setFaults(asked, set);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    // With no faults, an equal count also rules out a second record for a question.
    QCOMPARE(set.records.size(), questions);
}

QTEST_GUILESS_MAIN(TestFormatExplanationCheck)
#include "tst_format_explanation_check.moc"
