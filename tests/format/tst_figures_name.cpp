// SPDX-License-Identifier: GPL-3.0-or-later
// Figure references in question texts and the file names they give.

#include "format/Ansi.h"
#include "format/FigureName.h"

#include <QTest>

using namespace vel;

// Checks how a figure reference is located in a question text, cut down to a name and turned into
// a bitmap file name. Qt Test runs each slot once per row of the table filled by the slot with the
// same name plus "_data". Positions count from 1, and 0 means that no figure was found, so the
// slots subtract or add one wherever they meet Qt's zero-based indexes. The finder yields the
// place where a name begins, the name builder reads from such a place, and the folder check takes
// the finished file name. The rows share no state, so they can run in any order or alone.
class TestFigureName : public QObject {
    Q_OBJECT
private slots:
    void findsTheFigurePhrase_data();
    void findsTheFigurePhrase();
    void buildsTheFigureName_data();
    void buildsTheFigureName();
    void keepsNamesInsideTheFolder_data();
    void keepsNamesInsideTheFolder();
};

// Each row gives the text from the position found on (the figure name and
// what follows it), or a null string when the text names no figure.
void TestFigureName::findsTheFigurePhrase_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QByteArray>("from");

    QTest::newRow("Figure N-1 in the Novice pool")
        << QByteArray("Which lamp is lit in Figure N-1?") << 'N' << QByteArray("N-1?");
    QTest::newRow("lower-case figure n-2")
        << QByteArray("What is shown in figure n-2.") << 'N' << QByteArray("n-2.");
    QTest::newRow("diagram n-3 in the Novice pool")
        << QByteArray("What should you see diagram n-3 for?") << 'N' << QByteArray("n-3 for?");
    // Same text as the row above; only the letter differs, so the phrase alone is not enough for a
    // match.
    QTest::newRow("diagram n-3 not in the Technician pool")
        << QByteArray("What should you see diagram n-3 for?") << 'T' << QByteArray();
    QTest::newRow("Diagram T-12 in the Technician pool")
        << QByteArray("Which part is shown in Diagram T-12 below?") << 'T'
        << QByteArray("T-12 below?");
    QTest::newRow("Figure 4B-1 in the Novice pool")
        << QByteArray("Which circuit is Figure 4B-1?") << 'N' << QByteArray("4B-1?");
    QTest::newRow("Figure 4B-1 in the Technician pool")
        << QByteArray("Which circuit is Figure 4B-1?") << 'T' << QByteArray("4B-1?");
    QTest::newRow("Figure 4B-1 in the Extra pool")
        << QByteArray("Which circuit is Figure 4B-1?") << 'E' << QByteArray("4B-1?");
    QTest::newRow("figure 4b-3 at the very end")
        << QByteArray("Name the parts of figure 4b-3") << 'G' << QByteArray("4b-3");
    // Finding looks no further than the letter: the "a" of "above" matches 'A' although no digit
    // follows. It is the name builder that then returns an empty name.
    QTest::newRow("the figure above in the Advanced pool")
        << QByteArray("What does the figure above show?") << 'A' << QByteArray("above show?");
    QTest::newRow("the figure above in the Novice pool")
        << QByteArray("What does the figure above show?") << 'N' << QByteArray();
    QTest::newRow("FIGURE phrase before DIAGRAM phrase")
        << QByteArray("Compare diagram N-2 with figure N-1.") << 'N' << QByteArray("N-1.");
    // With the row above this fixes the order of the searches: FIGURE with the letter, then
    // DIAGRAM with the letter, then FIGURE with 4B. Position in the text counts only within one
    // kind of phrase.
    QTest::newRow("DIAGRAM phrase before FIGURE 4B")
        << QByteArray("Compare figure 4B-2 with diagram N-5.") << 'N' << QByteArray("N-5.");
    QTest::newRow("first occurrence decides")
        << QByteArray("Figure N-1 differs from Figure N-2 how?") << 'N'
        << QByteArray("N-1 differs from Figure N-2 how?");
    // Nothing has to separate the phrase from what precedes it, so "figure N" is found within
    // "reconfigure Nodes". The blank after the word is required, as the next row shows.
    QTest::newRow("phrase inside a longer word")
        << QByteArray("How do you reconfigure Nodes?") << 'N' << QByteArray("Nodes?");
    QTest::newRow("no blank after the word")
        << QByteArray("Which lamp is lit in FigureN-1?") << 'N' << QByteArray();
    // The text stops right after the blank, so there is no character left to compare with the
    // letter.
    QTest::newRow("phrase at the end without a letter")
        << QByteArray("What is in the figure ") << 'N' << QByteArray();
    QTest::newRow("no phrase") << QByteArray("Which colour is the test lamp?") << 'N'
                               << QByteArray();
    QTest::newRow("empty text") << QByteArray() << 'N' << QByteArray();
    // Upper-casing follows the ANSI set: an accented small letter after the
    // phrase matches its capital as title letter.
    QTest::newRow("ANSI upper-casing of the letter")
        << QByteArray("See figure \xe9-1 here") << '\xc9' << QByteArray("\xe9-1 here");
    // Questions as the published pools write them.
    QTest::newRow("Technician figure")
        << QByteArray("What is component 1 in figure T-1?") << 'T' << QByteArray("T-1?");
    // "diagram t" matches for the letter T, so a position is returned even though the sentence
    // refers to no figure.
    QTest::newRow("diagram that names none")
        << QByteArray("What is the name of an electrical wiring diagram that uses standard "
                      "component symbols?")
        << 'T' << QByteArray("that uses standard component symbols?");
    QTest::newRow("another pool's letter")
        << QByteArray("In figure G7-1, what is it?") << 'T' << QByteArray();
    QTest::newRow("FIGURE before DIAGRAM whatever their places")
        << QByteArray("Diagram T-2 and Figure T-1") << 'T' << QByteArray("T-1");
    QTest::newRow("4B in any pool") << QByteArray("See figure 4B-3") << 'G' << QByteArray("4B-3");
    // The tail is expected whole: the limit of eight characters belongs to building the name, not
    // to finding it.
    QTest::newRow("lower case, eight characters")
        << QByteArray("figure e9-12345678") << 'E' << QByteArray("e9-12345678");
    QTest::newRow("the figure above")
        << QByteArray("the figure above") << 'A' << QByteArray("above");
}

void TestFigureName::findsTheFigurePhrase() {
    QFETCH(QByteArray, text);
    QFETCH(char, letter);
    QFETCH(QByteArray, from);

    const int start = findFigureStart(text, letter);
    // The phrase stands right before the name: "FIGURE " or "DIAGRAM " and
    // the letter, or "FIGURE " before the "4B".
    const FigurePhrase found = findFigurePhrase(text, letter);
    QCOMPARE(found.name, start);
    // A text of ANSI characters gives the same positions as its bytes.
    const FigurePhrase ofText =
        findFigurePhrase(fromAnsi(text), QChar(ansiCharacter(uchar(letter))));
    QCOMPARE(ofText.phrase, found.phrase);
    QCOMPARE(ofText.name, found.name);
    // A null array marks "no figure"; isEmpty() would not tell it from an empty tail. The early
    // return also keeps the lines below from computing offsets from position 0.
    if (from.isNull()) {
        QCOMPARE(start, 0);
        QCOMPARE(found.phrase, 0);
        return;
    }
    QVERIFY(start >= 1);
    // Comparing the tail up to the end of the text pins the exact position, even where a similar
    // name occurs again later.
    QCOMPARE(text.mid(start - 1), from);
    // For "Which lamp is lit in Figure N-1?" the phrase is at 22 and the name at 29, so this takes
    // 7 characters from index 21: "Figure ".
    const QByteArray phrase = ansiUpperCase(text.mid(found.phrase - 1, start - found.phrase));
    QVERIFY2(phrase == "FIGURE " || phrase == "DIAGRAM ", phrase.constData());
}

void TestFigureName::buildsTheFigureName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nameFrom"); // the text from the name's first character on
    QTest::addColumn<QString>("name");

    QTest::newRow("N-1") << QStringLiteral("Which lamp is lit in Figure N-1?")
                         << QStringLiteral("N-1?") << QStringLiteral("N-1");
    QTest::newRow("n-2 keeps its lower case") << QStringLiteral("What is shown in figure n-2.")
                                              << QStringLiteral("n-2.") << QStringLiteral("n-2");
    // The first eight characters are "T-12 bel"; cutting after the last digit among them leaves
    // "T-12".
    QTest::newRow("T-12 from T-12 bel")
        << QStringLiteral("Which part is shown in Diagram T-12 below?")
        << QStringLiteral("T-12 below?") << QStringLiteral("T-12");
    QTest::newRow("4B-3 at the very end") << QStringLiteral("Name the parts of Figure 4B-3")
                                          << QStringLiteral("4B-3") << QStringLiteral("4B-3");
    QTest::newRow("N-12.") << QStringLiteral("See Figure N-12.") << QStringLiteral("N-12.")
                           << QStringLiteral("N-12");
    // The last digit is the 2 in the sixth place, so the blank and the opening bracket stay and
    // only the closing bracket goes.
    QTest::newRow("N-1 (2 keeps what lies before the last digit")
        << QStringLiteral("See Figure N-1 (2)") << QStringLiteral("N-1 (2)")
        << QStringLiteral("N-1 (2");
    QTest::newRow("empty from the figure above")
        << QStringLiteral("What does the figure above show?") << QStringLiteral("above show?")
        << QString();
    QTest::newRow("at most 8 characters")
        << QStringLiteral("See Figure N-12345678") << QStringLiteral("N-12345678")
        << QStringLiteral("N-123456");
    // The eight characters taken are "Nabcdefg"; the 1 is the ninth, so no digit is seen and the
    // name is empty.
    QTest::newRow("a digit past 8 characters does not count")
        << QStringLiteral("See Figure Nabcdefg1") << QStringLiteral("Nabcdefg1") << QString();
    QTest::newRow("a single digit")
        << QStringLiteral("See Figure 4") << QStringLiteral("4") << QStringLiteral("4");
    QTest::newRow("no digit after a diagram")
        << QStringLiteral("What is the name of an electrical wiring diagram that uses standard "
                          "component symbols?")
        << QStringLiteral("that uses standard component symbols?") << QString();
    QTest::newRow("lower case, eight characters")
        << QStringLiteral("figure e9-12345678") << QStringLiteral("e9-12345678")
        << QStringLiteral("e9-12345");
}

void TestFigureName::buildsTheFigureName() {
    QFETCH(QString, text);
    QFETCH(QString, nameFrom);
    QFETCH(QString, name);

    // The position is worked out here without the finder, so rows such as "Figure 4" need no pool
    // letter. A tail missing from the text gives -1 + 1 = 0, which the next check catches.
    const int start = int(text.indexOf(nameFrom)) + 1;
    QVERIFY(start >= 1);
    QCOMPARE(figureName(text, start), name);
    // The extension is added even to an empty name, giving ".bmp"; an absent figure shows in
    // figureName(), not in an empty file name.
    QCOMPARE(figureFileName(text, start), name + QStringLiteral(".bmp"));
}

void TestFigureName::keepsNamesInsideTheFolder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inside");

    QTest::newRow("plain name") << QStringLiteral("Figure N-1?") << true;
    QTest::newRow("empty name") << QStringLiteral("figure above") << true;
    QTest::newRow("a single dot") << QStringLiteral("Figure N.1") << true;
    QTest::newRow("slash") << QStringLiteral("Figure N/1") << false;
    QTest::newRow("backslash") << QStringLiteral("Figure N\\1") << false;
    // The name runs to its last digit, so the final 1 keeps the slashes and dots before it from
    // being cut off.
    QTest::newRow("up to the parent") << QStringLiteral("Figure N/../1") << false;
    QTest::newRow("two dots") << QStringLiteral("Figure N..1") << false;
}

void TestFigureName::keepsNamesInsideTheFolder() {
    QFETCH(QString, text);
    QFETCH(bool, inside);

    // Position 8 is the first character after the seven of "Figure ", so each text in the table
    // has to begin with that word and one blank.
    QCOMPARE(figureNameStaysInFolder(figureFileName(text, 8)), inside);
}

// This main creates no application object, so code called from these tests must work without one.
QTEST_APPLESS_MAIN(TestFigureName)
#include "tst_figures_name.moc"
