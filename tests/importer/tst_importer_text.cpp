// SPDX-License-Identifier: GPL-3.0-or-later
// Reading text: the encodings and line ends of a text export, the plain
// forms a pool line gets, the shortening of long lines, the figure phrases,
// and a small published pool in text form read line by line.

#include "format/Ansi.h"
#include "format/FigureName.h"
#include "format/RuleCitations.h"
#include "importer/BareFigureNames.h"
#include "importer/Charset.h"
#include "importer/Figures.h"
#include "importer/PublishedText.h"
#include "ImporterFixtures.h"

using namespace vel::importertest;

// Checks the text-reading side of the importer, from raw bytes to written pool lines, by comparing
// results with fixed expectations. Qt Test calls each slot ending in _data first and then runs the
// slot of the same name once for each row it added, so both must agree on column names and types.
// The early tests take one helper at a time: decoding, line splitting, plain forms, shortening,
// figure phrases. The later ones hand whole line lists to parsePublishedText and look at the
// questions, titles, citations, edition and errata it returns, and two go through importInto to
// the files on disk. The slots share no state, so they can run singly or in another order.
class TestImporterText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the table by the suffix alone. Renaming one slot of a pair without the other
    // leaves the test without rows, and its QFETCH calls then have nothing to fetch.
    void decodesTextFiles_data();
    void decodesTextFiles();
    void splitsLinesAtAnyEnd_data();
    void splitsLinesAtAnyEnd();
    void plainForms_data();
    void plainForms();
    void windows1252HoldsNoControlByte();
    void shortensAtTheLastBlank_data();
    void shortensAtTheLastBlank();
    void shortensATitleAtAClause_data();
    void shortensATitleAtAClause();
    void shortensAQuestionKeepingItsEnd_data();
    void shortensAQuestionKeepingItsEnd();
    void noBreakSpaceWhereNoFigureIsNamed_data();
    void noBreakSpaceWhereNoFigureIsNamed();
    void figureOrder_data();
    void figureOrder();
    void readsASmallPublishedText();
    void ruleCitations_data();
    void ruleCitations();
    void headersMissingFallBackToIds();
    void bodyIsFoundAfterErrataAndSyllabus_data();
    void bodyIsFoundAfterErrataAndSyllabus();
    void editionFromTheTitleLines_data();
    void editionFromTheTitleLines();
    void errataFromTheTitleLines_data();
    void errataFromTheTitleLines();
    void bareFigureNamesGetTheirWord_data();
    void bareFigureNamesGetTheirWord();
};

namespace {

// The body of a small Technician pool: sub-element T1 with group T1A of two
// questions.
QStringList smallBody() {
    // The sequence of sub-element header, group header and question is what lets the parser take
    // these lines for the body. Callers put front matter before them, slice off the last line, or
    // insert lines after the first "~~", so the closing line must stay last and the order of the
    // two questions must hold.
    return QStringList{
               QStringLiteral("SUBELEMENT T1 \u2013 BODY TITLE [1 Exam Question - 1 Group]"),
               QString(), QStringLiteral("T1A - Body group")} +
           block(QStringLiteral("T1A01"), QStringLiteral("C"),
                 QStringLiteral("Body question one?")) +
           block(QStringLiteral("T1A02"), QStringLiteral("A"),
                 QStringLiteral("Body question two?")) +
           QStringList{QStringLiteral("~~~~End of question pool text~~~~")};
}

// Joins id and text, as in "T1A01 Body question one?", so one list comparison checks the number of
// questions, their order, and which of several texts with the same id was read.
QStringList questionIds(const ParsedText& parsed) {
    QStringList ids;
    for (const Question& q : parsed.questions)
        ids << q.id + u' ' + q.text;
    return ids;
}

} // namespace

// The encoding travels as an int because a column type must be known to Qt's meta-type system; the
// test casts the decoded value the same way before comparing.
void TestImporterText::decodesTextFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    const int utf8 = int(TextEncoding::Utf8);
    const int utf16 = int(TextEncoding::Utf16);
    const int ansi = int(TextEncoding::Windows1252);
    QTest::newRow("ASCII") << QByteArray("T1A01 (C)") << true << utf8
                           << QStringLiteral("T1A01 (C)");
    QTest::newRow("UTF-8 curly quotes") << QByteArray("\xE2\x80\x9Cx\xE2\x80\x9D") << true << utf8
                                        << QStringLiteral("\u201Cx\u201D");
    // The three bytes of the mark must not reach the text, or the first line would start with an
    // invisible character and an id there would not be recognized.
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBFOhm\xE2\x80\x99s")
                                                << true << utf8 << QStringLiteral("Ohm\u2019s");
    // 0x93 can only continue a sequence in UTF-8, never start one, so these bytes are not valid
    // UTF-8 and are read as the single-byte code page.
    QTest::newRow("Windows-1252 curly quotes") << QByteArray("\x93x\x94 \x96 y") << true << ansi
                                               << QStringLiteral("\u201Cx\u201D \u2013 y");
    // 0xE9 would open a three-byte UTF-8 sequence, but the text ends there. A sequence cut short
    // at the very end has to count as invalid too.
    QTest::newRow("Windows-1252 accented letter")
        << QByteArray("caf\xE9") << true << ansi << QStringLiteral("caf\u00E9");
    // C3 A9 alone would be a valid UTF-8 e-acute, but the lone 0x92 later is not. The choice falls
    // on the file as a whole, so the first two bytes become two Windows-1252 characters instead of
    // one letter.
    QTest::newRow("Windows-1252 after valid UTF-8")
        << QByteArray("\xC3\xA9 then \x92") << true << ansi
        << QStringLiteral("\u00C3\u00A9 then \u2019");
    // The literal is split after the mark because a hex escape takes every hex digit that follows,
    // and "\xFEA" would be read as one escape. The length 6 is given since the bytes FF FE 41 00
    // 19 20 hold a NUL, at which a plain literal would end.
    QTest::newRow("UTF-16 little-endian") << QByteArray("\xFF\xFE"
                                                        "A\0\x19\x20",
                                                        6)
                                          << true << utf16 << QStringLiteral("A\u2019");
    // An octal escape stops before the letter A, so no split is needed here: the bytes are FE FF
    // 00 41 20 19, the same text with each pair swapped.
    QTest::newRow("UTF-16 big-endian")
        << QByteArray("\xFE\xFF\0A\x20\x19", 6) << true << utf16 << QStringLiteral("A\u2019");
    // A zero byte with no mark to announce UTF-16 makes decoding fail. The encoding and text given
    // in this row only fill their columns, as the test does not reach them.
    QTest::newRow("NUL without a byte order mark")
        << QByteArray("A\0B", 3) << false << utf8 << QString();
}

void TestImporterText::decodesTextFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    DecodedText decoded;
    QCOMPARE(decodeText(bytes, decoded), ok);
    // After a refusal nothing is promised about the contents of the result, so the test stops
    // here.
    if (!ok)
        return;
    QCOMPARE(int(decoded.encoding), encoding);
    QCOMPARE(decoded.text, text);
}

void TestImporterText::splitsLinesAtAnyEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // A line end closes a line and does not open another, so the final CR LF adds no empty line.
    // Without that rule most files would end in a spurious blank line.
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QStringLiteral("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringList{"a", "b"};
    // CR LF counts as one break, and the lone CR after it as a second, which gives the empty line
    // between a and b. The two LFs give the one between b and c.
    QTest::newRow("mixed, with empty lines")
        << QStringLiteral("a\r\n\rb\n\nc") << QStringList{"a", "", "b", "", "c"};
    // Only CR followed by LF is a pair. In the other order each character ends a line, so an empty
    // line stands between a and b.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
    // Text with no characters gives no lines at all, not a list with one empty line.
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestImporterText::splitsLinesAtAnyEnd() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(splitLines(text), lines);
}

// The third column lists the characters that had no plain form and came out as '?'. It is empty
// where every character was either kept, replaced or dropped by a rule.
void TestImporterText::plainForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("unmapped");
    QTest::newRow("curly quotes") << QStringLiteral("\u201CCQ\u201D \u2018V\u2019 Ohm\u2019s")
                                  << QStringLiteral("\"CQ\" 'V' Ohm's") << QString();
    // The en dash and the minus sign become one hyphen and the em dash two, so the two lengths of
    // dash stay apart in plain text.
    QTest::newRow("dashes") << QStringLiteral("T1 \u2013 RULES \u2014 all \u2212 5")
                            << QStringLiteral("T1 - RULES -- all - 5") << QString();
    QTest::newRow("ellipsis and bullet") << QStringLiteral("wait\u2026 \u2022 item")
                                         << QStringLiteral("wait... * item") << QString();
    // Each special space or tab is first as good as a blank, then runs shrink to one and the ends
    // are trimmed. The no-break space at the start and the narrow one at the end therefore vanish,
    // and "a b c d" remains.
    QTest::newRow("special spaces, tabs and runs of blanks")
        << QStringLiteral("\u00A0 a\tb\u2009\u2009c   d \u202F") << QStringLiteral("a b c d")
        << QString();
    // The soft hyphen, zero-width space and byte order mark have no width, so they are dropped
    // without leaving a blank. A blank in their place would split "coax" into two words.
    QTest::newRow("invisible characters") << QStringLiteral("co\u00ADax\u200B cable\uFEFF")
                                          << QStringLiteral("coax cable") << QString();
    // This one control character carries meaning and becomes a hyphen. If it were dropped like the
    // others, E7-3 would turn into E73 and name its figure differently.
    QTest::newRow("Word's non-breaking hyphen code")
        << QStringLiteral("E7\u001E3") << QStringLiteral("E7-3") << QString();
    // U+001A and U+0007 disappear without a trace, while U+0085, the next-line control, separates
    // text and becomes a blank. Hence "abc" closes up and the d stands apart.
    QTest::newRow("control characters, Ctrl-Z among them")
        << QStringLiteral("a\u001Ab\u0007c\u0085d") << QStringLiteral("abc d") << QString();
    QTest::newRow("kept: Latin-1 and the code page's own")
        << QStringLiteral("caf\u00E9 50\u00B0 \u00B1 \u00D7 \u00B5 \u20AC \u2122 \u00BD")
        << QStringLiteral("caf\u00E9 50\u00B0 \u00B1 \u00D7 \u00B5 \u20AC \u2122 \u00BD")
        << QString();
    // The Greek capital omega and the separate ohm sign look alike but have different codes, and
    // both must give "ohm". The Greek mu moves to U+00B5, the micro sign the code page does hold,
    // so it needs no spelling out.
    QTest::newRow("units and Greek")
        << QStringLiteral("50 \u03A9, 2 k\u2126, 3 \u03BCF, \u03BB/4")
        << QStringLiteral("50 ohm, 2 kohm, 3 \u00B5F, lambda/4") << QString();
    QTest::newRow("comparisons and arrows") << QStringLiteral("\u2264 \u2265 \u2260 \u2248 \u2192")
                                            << QStringLiteral("<= >= != ~ ->") << QString();
    // A run of raised characters shares one caret, so minus and six become ^-6 rather than ^-^6.
    // The raised two stays as it is because the code page has a character for it.
    QTest::newRow("superscripts the code page lacks")
        << QStringLiteral("10\u207B\u2076 m, 10\u00B2 m, x\u2074")
        << QStringLiteral("10^-6 m, 10\u00B2 m, x^4") << QString();
    // The base letter is kept when only its accent cannot be written, and nothing is reported as
    // unmapped.
    QTest::newRow("accents the code page lacks")
        << QStringLiteral("\u0150rs \u0107") << QStringLiteral("Ors c") << QString();
    // A character without a plain form gives one '?' each time it occurs but is reported once, in
    // order of first appearance: the check mark stands twice in the text and once in the list. The
    // last character takes two UTF-16 units, yet counts as one and gives one '?'.
    QTest::newRow("no plain form")
        << QStringLiteral("\u2713 ok \u6F22 \u2713 \U0001F4FB") << QStringLiteral("? ok ? ? ?")
        << QStringLiteral("\u2713\u6F22\U0001F4FB");
}

void TestImporterText::plainForms() {
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QString, unmapped);
    // Receives the characters that had to be replaced by '?', so that an importer can warn of them
    // instead of losing them silently.
    QString missing;
    const QString result = plainForm(text, &missing);
    QCOMPARE(result, plain);
    QCOMPARE(missing, unmapped);
    // Holds for every row, including those with '?': whatever went in, each character of the
    // result must be one a pool file can contain. On failure the message gives the code in
    // hexadecimal, since the character itself may be invisible.
    for (QChar c : result)
        QVERIFY2(isPoolCharacter(c), qPrintable(QString::number(c.unicode(), 16)));
}

void TestImporterText::windows1252HoldsNoControlByte() {
    // Every character decodes from one byte and encodes back to it; control
    // characters never pass plainForm, and anything else becomes '?'.
    for (int b = 0; b < 256; ++b) {
        // Walks the byte values 0 to 255 and takes the character each one stands for, so the round
        // trip is tested over the full code page rather than on samples.
        const QChar c(vel::ansiCharacter(uchar(b)));
        if (isPoolCharacter(c))
            QCOMPARE(toWindows1252(QString(c)), QByteArray(1, char(b)));
        else
            QVERIFY(b < 0x20 || b == 0x7F || c.unicode() < 0xA0);
    }
    // Called directly, without plainForm before it, the encoder puts '?' for a control character
    // as well as for one outside the code page. The output keeps one byte for each of these two
    // characters.
    QCOMPARE(toWindows1252(QStringLiteral("\u001A\u2713")), QByteArray("??"));
    // By way of plainForm the Ctrl-Z is gone before encoding. Byte 0x1A matters because old DOS
    // programs take it as the end of a text file and would ignore whatever follows.
    QVERIFY(!toWindows1252(plainForm(QStringLiteral("x\u001Ay"))).contains('\x1A'));
}

// The limit is for the whole line: prefix, text and, after a cut, the three dots. The room for
// words is therefore the limit less the prefix less three.
void TestImporterText::shortensAtTheLastBlank_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shortened");
    // Three characters of prefix and thirteen of text make exactly 16, so the limit itself is
    // still allowed and nothing is cut.
    QTest::newRow("fits") << QStringLiteral("01 ") << QStringLiteral("one two three") << 16
                          << QStringLiteral("one two three");
    // With 15 in all, 12 are left after the prefix and 9 before the dots. The first nine
    // characters are "one two t", whose last blank is behind "two", so the broken word goes
    // entirely.
    QTest::newRow("one over") << QStringLiteral("01 ") << QStringLiteral("one two three") << 15
                              << QStringLiteral("one two...");
    // The room is 7 - 3 = 4, and the first four characters are "abc" and its blank. The cut falls
    // before that blank, so no blank stands in front of the dots.
    QTest::newRow("the blank right at the room")
        << QString() << QStringLiteral("abc defg hij") << 7 << QStringLiteral("abc...");
    // With no blank to cut at, the word itself is broken: 10 less 2 for the prefix and 3 for the
    // dots leaves five letters. Returning nothing, or an overlong line, would be worse for the
    // reader of the pool.
    QTest::newRow("a word longer than the room")
        << QStringLiteral("A.") << QStringLiteral("abcdefghijklmnop") << 10
        << QStringLiteral("abcde...");
    // The room of 13 ends inside "Frequency", and the cut goes back to the blank after the
    // semicolon. This helper leaves the semicolon in place, unlike the shortening of titles, which
    // cuts ahead of such a mark.
    QTest::newRow("punctuation stays")
        << QString() << QStringLiteral("Phonetics; Frequency Coordinator") << 16
        << QStringLiteral("Phonetics;...");
}

void TestImporterText::shortensAtTheLastBlank() {
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, shortened);
    const QString result = shortenedToFit(prefix, text, limit);
    QCOMPARE(result, shortened);
    // Checked apart from the expected text, so a row whose own expectation breaks the limit fails
    // as well.
    QVERIFY(prefix.size() + result.size() <= limit);
}

// The limits here count the title alone; the test adds the length of its prefix. The last column
// is the part cut off, which starts with the boundary mark when the cut was made at a clause.
void TestImporterText::shortensATitleAtAClause_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shortened");
    QTest::addColumn<QString>("left");
    QTest::newRow("fits") << QStringLiteral("Licensing; Terms") << 30
                          << QStringLiteral("Licensing; Terms") << QString();
    // The semicolon stands at position 33, so the kept part with its dots takes 36 of the 50
    // characters allowed. The commas before it would fit too, but they would throw away more of
    // the title.
    QTest::newRow("the last clause that leaves room")
        << QStringLiteral("Licensing: classes, term, renewal; International communications") << 50
        << QStringLiteral("Licensing: classes, term, renewal...")
        << QStringLiteral("; International communications");
    // The second comma, at position 25, is the last boundary that fits: 25 + 3 = 28, within 36.
    // The mark itself moves to the part cut off, so no comma stands before the dots.
    QTest::newRow("a comma when no semicolon fits")
        << QStringLiteral("Controls: tuning, filters, squelch function and noise blanker") << 36
        << QStringLiteral("Controls: tuning, filters...")
        << QStringLiteral(", squelch function and noise blanker");
    QTest::newRow("a colon is a boundary too")
        << QStringLiteral("Receiver performance: phase noise and noise floor") << 40
        << QStringLiteral("Receiver performance...")
        << QStringLiteral(": phase noise and noise floor");
    // The colon at position 9 would fit but leave little more than one word out of a room of 37.
    // The cut goes to the last blank instead, which keeps 32 characters. In this case the blank is
    // in neither part.
    QTest::newRow("a boundary too early: at the last blank")
        << QStringLiteral("Licensing: classes and terms and renewals and grace periods") << 40
        << QStringLiteral("Licensing: classes and terms and...")
        << QStringLiteral("renewals and grace periods");
    // 30 less three dots is 27, exactly the length of "Amateur satellite operation". The blank
    // right behind the room counts as a place to cut; otherwise a word that fits in full would be
    // lost.
    QTest::newRow("no boundary: at the last blank")
        << QStringLiteral("Amateur satellite operation and Doppler shift") << 30
        << QStringLiteral("Amateur satellite operation...") << QStringLiteral("and Doppler shift");
    // The colon in 6:30 has a digit after it, not a blank, and so ends no clause. A cut there
    // would leave "Nets at 6", which says something else.
    QTest::newRow("a time of day is no boundary")
        << QStringLiteral("Nets at 6:30 and later each day") << 20
        << QStringLiteral("Nets at 6:30 and...") << QStringLiteral("later each day");
}

void TestImporterText::shortensATitleAtAClause() {
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, shortened);
    QFETCH(QString, left);
    const QString prefix = QStringLiteral("GROUP 1C ");
    // The prefix has nine characters and counts against the limit inside the function. Adding them
    // here keeps the numbers in the table equal to the length of the title itself.
    const TitleCut cut = shortenedTitle(prefix, text, limit + int(prefix.size()));
    QCOMPARE(cut.text, shortened);
    QCOMPARE(cut.left, left);
    QVERIFY(cut.text.size() <= limit);
}

// A question usually asks its point at the end, so the cuts are tried from the mildest on: leave
// out an aside in parentheses, then a stretch in the middle, and only then the end. The column
// "how" says which of these was used.
void TestImporterText::shortensAQuestionKeepingItsEnd_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("shortened");
    QTest::addColumn<QString>("left");
    // A question of 258 characters, three more than the limit its row sets. The ratio named last
    // is needed for the answer, so cutting at the end would spoil the question.
    const QString e4d12 = QStringLiteral(
        "What is the link margin in a system with a transmit power level of 100 W (+40 dBm), a "
        "system antenna gain of 10 dBi, a cable loss of 3 dB, a path loss of 136 dB, a receiver "
        "minimum discernable signal of -103 dBm, and a required signal-to-noise ratio of 6 dB?");
    // Prefix and text together are 3 + 11 = 14, just the limit, so the question comes back whole
    // and nothing is reported as left out.
    QTest::newRow("fits") << QStringLiteral("01 ") << QStringLiteral("What is it?") << 14
                          << int(QuestionCut::Whole) << QStringLiteral("What is it?") << QString();
    // Taking out the aside and the blank before it removes ten characters, 258 - 10 = 248. No dots
    // mark the place, because the sentence still reads in full without the aside.
    QTest::newRow("Extra E4D12: the aside goes, the asked ratio stays")
        << QString() << e4d12 << 255 << int(QuestionCut::Aside)
        << QString(e4d12).remove(QStringLiteral(" (+40 dBm)")) << QStringLiteral("(+40 dBm)");
    // The text has 51 characters and must lose seven. Each aside would be enough by itself, so the
    // shorter goes: with its blank it is 12 characters, which leaves 39, and the longer one stays
    // readable.
    QTest::newRow("the shortest aside that is enough")
        << QString() << QStringLiteral("How far (in metres) is it (as the crow flies) to X?") << 44
        << int(QuestionCut::Aside) << QStringLiteral("How far is it (as the crow flies) to X?")
        << QStringLiteral("(in metres)");
    // Of 105 characters 77 may stay beside the prefix. Dropping "(dB)" saves only five, so whole
    // clauses give way to three dots: 105 - 38 + 3 = 70. The cut starts and ends behind a comma,
    // which keeps the remaining clauses intact.
    QTest::newRow("no aside long enough: a clause from the middle")
        << QStringLiteral("01 ")
        << QStringLiteral("What is the gain (dB), with a loss of 3 dB, a gain of 10 dBi, and a "
                          "path loss of 136 dB, at the receiver?")
        << 80 << int(QuestionCut::Middle)
        << QStringLiteral("What is the gain (dB), ... and a path loss of 136 dB, at the receiver?")
        << QStringLiteral("with a loss of 3 dB, a gain of 10 dBi,");
    // There is no comma to cut at, but a clause also begins before "which". Replacing the 24
    // characters ahead of it gives 90 - 24 + 3 = 69, one below the limit.
    QTest::newRow("before which")
        << QString()
        << QStringLiteral("What is the name of the switch found on some amplifiers which "
                          "selects either SSB or CW-FM?")
        << 70 << int(QuestionCut::Middle)
        << QStringLiteral("What is the name of the switch ... which selects either SSB or CW-FM?")
        << QStringLiteral("found on some amplifiers");
    // Without clauses, whole words are taken from the middle. Leaving out "one two three" would
    // still give 44 characters; with "four" as well it is 54 - 18 + 3 = 39, which fits within 40.
    QTest::newRow("no clause boundary: words from the middle")
        << QString() << QStringLiteral("What is one two three four five six seven eight ratio?")
        << 40 << int(QuestionCut::Middle)
        << QStringLiteral("What is ... five six seven eight ratio?")
        << QStringLiteral("one two three four");
    // Dropping "in figure T-1," would be enough, 72 - 14 + 3 = 61, and remove less text. It is not
    // allowed, since the program finds the drawing by that phrase, so the longer clause behind it
    // goes instead.
    QTest::newRow("the figure reference is never cut")
        << QString()
        << QStringLiteral("Which part, in figure T-1, of the long circuit drawn there, is the "
                          "fuse?")
        << 62 << int(QuestionCut::Middle)
        << QStringLiteral("Which part, in figure T-1, ... is the fuse?")
        << QStringLiteral("of the long circuit drawn there,");
    // The aside is long enough to solve the problem alone but names the figure, so it is passed
    // over. The clause after it is taken: 67 - 12 + 3 = 58, exactly the limit.
    QTest::newRow("an aside holding the figure stays")
        << QString()
        << QStringLiteral("What is component 3 (see figure T-2), on the left, of this circuit?")
        << 58 << int(QuestionCut::Middle)
        << QStringLiteral("What is component 3 (see figure T-2), ... of this circuit?")
        << QStringLiteral("on the left,");
    // One word offers neither an aside nor a middle between blanks. The last resort is the plain
    // cut at the end, with the same result as shortenedToFit gives for this word.
    QTest::newRow("one long word: cut at the end")
        << QStringLiteral("A.") << QStringLiteral("abcdefghijklmnop") << 10 << int(QuestionCut::End)
        << QStringLiteral("abcde...") << QStringLiteral("fghijklmnop");
}

void TestImporterText::shortensAQuestionKeepingItsEnd() {
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(int, how);
    QFETCH(QString, shortened);
    QFETCH(QString, left);
    // The letter T is passed for every row, also for the Extra question, which names no figure. It
    // tells the function which figure phrases must survive.
    const QuestionCut cut = shortenedQuestion(prefix, text, u'T', limit);
    QCOMPARE(cut.text, shortened);
    QCOMPARE(int(cut.how), how);
    QCOMPARE(cut.left, left);
    QVERIFY(prefix.size() + cut.text.size() <= limit);
    // The program finds the same figure in the shortened text.
    const vel::FigurePhrase before = vel::findFigurePhrase(text, u'T');
    // Both searches run on their own text because the cut can move the phrase. The names are
    // compared, not the positions; where the question names no figure, the cut must not create
    // one.
    const vel::FigurePhrase after = vel::findFigurePhrase(cut.text, u'T');
    QCOMPARE(vel::figureName(cut.text, after.name), vel::figureName(text, before.name));
}

// The program looks for the word figure or diagram, a blank and then the pool's letter, so
// ordinary words can look like a figure name. A no-break space in place of that blank stops the
// match without changing how the line reads.
void TestImporterText::noBreakSpaceWhereNoFigureIsNamed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QString>("figure"); // what the program then finds, or empty
    // In a T pool the t of "that" passes for the start of a figure name. The list reports the
    // phrase with up to eight characters after the blank, here "that use", so that a person can
    // recognize the place.
    QTest::newRow("Technician T6C01")
        << QStringLiteral("What is the name of an electrical wiring diagram that uses standard "
                          "component symbols?")
        << QStringLiteral("T") << QStringList{QStringLiteral("diagram that use")} << QString();
    QTest::newRow("a real figure stays")
        << QStringLiteral("What is component 1 in figure T-1?") << QStringLiteral("T")
        << QStringList() << QStringLiteral("T-1");
    // A name without its hyphen is still accepted, since E is followed by digits. Its blank must
    // stay plain or the drawing would no longer be found.
    QTest::newRow("without its hyphen, still a figure")
        << QStringLiteral("What is the gain in Figure E73?") << QStringLiteral("E") << QStringList()
        << QStringLiteral("E73");
    // The pool is G, yet 4B-3 counts as a figure. The letter test therefore must not be the only
    // way to recognize a true phrase.
    QTest::newRow("figure 4B in any pool")
        << QStringLiteral("See figure 4B-3.") << QStringLiteral("G") << QStringList()
        << QStringLiteral("4B-3");
    // Neither the case of the word nor a digit somewhere behind it makes a figure name: the 2 is
    // separated from the T by other letters.
    QTest::newRow("upper case, a digit further on")
        << QStringLiteral("Which DIAGRAM TYPE 2 shows it?") << QStringLiteral("T")
        << QStringList{QStringLiteral("DIAGRAM TYPE 2 s")} << QString();
    // In an A pool "above" starts with the right letter and would hide the real figure behind it.
    // After the first blank is changed, the search goes on and reaches A-1.
    QTest::newRow("the false phrase before the true one: both searched")
        << QStringLiteral("In the figure above and Figure A-1, what is shown?")
        << QStringLiteral("A") << QStringList{QStringLiteral("figure above an")}
        << QStringLiteral("A-1");
    // Changing one occurrence would merely make the program stop at the next, so both are changed
    // and each is listed. In the first, the eighth character is a blank and is trimmed from the
    // report.
    QTest::newRow("twice the same false phrase")
        << QStringLiteral("A diagram that is a diagram that shows it?") << QStringLiteral("T")
        << QStringList{QStringLiteral("diagram that is"), QStringLiteral("diagram that sho")}
        << QString();
    // The true figure phrase is what the program finds here, so the later diagram phrase misleads
    // nobody and the text is left untouched.
    QTest::newRow("the false DIAGRAM phrase after a true FIGURE phrase stays")
        << QStringLiteral("In figure T-2, is the diagram that way?") << QStringLiteral("T")
        << QStringList() << QStringLiteral("T-2");
}

void TestImporterText::noBreakSpaceWhereNoFigureIsNamed() {
    QFETCH(QString, text);
    QFETCH(QString, letter);
    QFETCH(QStringList, changed);
    QFETCH(QString, figure);
    QString written = text;
    // Alters the text in place and returns the phrases it changed, which is why the test works on
    // a copy and keeps the original for comparison.
    QCOMPARE(unmarkFalseFigurePhrases(written, letter[0]), changed);
    // The text reads the same: only blanks became no-break spaces.
    QCOMPARE(QString(written).replace(QChar(noBreakSpace), u' '), text);
    // One space per reported phrase; the words behind the blank keep their own ordinary blanks.
    QCOMPARE(written.count(QChar(noBreakSpace)), changed.size());
    // The program's own rule, on the bytes written, finds the figure or none.
    const QByteArray bytes = toWindows1252(written);
    // The no-break space is byte 0xA0 in Windows-1252. If the encoder turned it into a normal
    // blank, the false phrase would be back in the file.
    QCOMPARE(bytes.count('\xA0'), changed.size());
    const int start = vel::findFigureStart(bytes, letter[0].toLatin1());
    // The search on the bytes returns 0 for no figure, which cannot be a real position because the
    // word and its blank come first. A position in the bytes can index the string as well, since
    // the code page uses one byte per character.
    QCOMPARE(start ? vel::figureName(written, start) : QString(), figure);
}

void TestImporterText::figureOrder_data() {
    QTest::addColumn<QStringList>("mentions");
    QTest::addColumn<QStringList>("order");
    // Numbers are compared by value, so E6-2 comes before E6-10, where a plain text sort would
    // reverse them. Spellings that differ only in case are one figure, and the first one met,
    // e6-2, is kept.
    QTest::newRow("natural order, once each")
        << QStringList{"E7-3", "E6-10", "e6-2", "E6-2", "E5-1"}
        << QStringList{"E5-1", "e6-2", "E6-10", "E7-3"};
    // E73 is taken for E7-3 with its hyphen lost because E7-3 is mentioned too, and E92 for E9-2
    // likewise. Only the hyphenated names remain, so no drawing is asked for twice.
    QTest::newRow("a reference without its hyphen is no figure of its own")
        << QStringList{"E73", "E7-3", "E92", "E9-2", "E9-3"} << QStringList{"E7-3", "E9-2", "E9-3"};
    // No mention has a hyphen here, so there is nothing to merge with and the names are sorted as
    // they stand.
    QTest::newRow("without a hyphenated twin it stays")
        << QStringList{"T3", "T1", "T2"} << QStringList{"T1", "T2", "T3"};
}

void TestImporterText::figureOrder() {
    QFETCH(QStringList, mentions);
    QFETCH(QStringList, order);
    QCOMPARE(vel::importer::figureOrder(mentions), order);
}

// A citation is kept apart from the question, keyed by its id. Plain string literals may fill
// these columns because QTest turns them into QString when they are streamed into a row.
void TestImporterText::ruleCitations_data() {
    QTest::addColumn<QString>("header");   // the question's header line
    QTest::addColumn<QString>("citation"); // as kept, or empty
    QTest::addColumn<QString>("text");     // the question's text as read
    QTest::addColumn<QString>("warning");  // the start of a warning, or empty
    const QString asked = QStringLiteral("What is asked?");
    QTest::newRow("one section") << "T1A03 (B) [97.119(b)(2)]"
                                 << "97.119(b)(2)" << asked << "";
    // Blanks just inside the brackets go, and a run after the comma becomes one blank, so the same
    // citation is stored alike however it was typed.
    QTest::newRow("several, blanks made one") << "T1A03 (B)  [ 97.301,   97.207(c) ]"
                                              << "97.301, 97.207(c)" << asked << "";
    QTest::newRow("no blank after the key") << "T1A03(B)[97.1]"
                                            << "97.1" << asked << "";
    QTest::newRow("none") << "T1A03 (B)"
                          << "" << asked << "";
    // Empty brackets mean the same as none: no entry and no warning.
    QTest::newRow("empty brackets") << "T1A03 (B) []"
                                    << "" << asked << "";
    // Words behind the closing bracket belong to the question and come before the paragraph that
    // follows, joined to it by one blank.
    QTest::newRow("the question's text after it")
        << "T1A03 (B) [97.1] Which rule?"
        << "97.1" << QStringLiteral("Which rule? What is asked?") << "";
    // One character above the maximum is enough to drop the citation as a whole; a shortened rule
    // number could point to another rule. The question itself is still read, and the warning
    // quotes only the beginning.
    QTest::newRow("too long to keep")
        << QStringLiteral("T1A03 (B) [%1]").arg(QString(vel::maxCitationLength + 1, u'7')) << ""
        << asked
        << QStringLiteral(
               "T1A03: the rule citation \"[7777777777777777777777777777777777777777...]\" "
               "is longer than 200 characters; it is left out");
}

void TestImporterText::ruleCitations() {
    QFETCH(QString, header);
    QFETCH(QString, citation);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    QStringList question =
        block(QStringLiteral("T1A03"), QStringLiteral("B"), QStringLiteral("What is asked?"));
    // The block supplies a valid question with its answers, and just its first line, the header,
    // is exchanged. Whatever differs between rows thus comes from the header.
    question[0] = header;
    const QStringList lines =
        QStringList{QStringLiteral("SUBELEMENT T1 - RULES [1 Exam Question - 1 Group]"),
                    QStringLiteral("T1A - Rules")} +
        question + QStringList{QStringLiteral("~~~~End of question pool text~~~~")};
    const ParsedText parsed = parsePublishedText(lines);
    QCOMPARE(parsed.questions.size(), 1);
    QCOMPARE(parsed.questions.first().text, text);
    QCOMPARE(parsed.citations.value(QStringLiteral("T1A03")), citation);
    // A lookup by value gives an empty string both for a missing entry and for an empty one. This
    // line tells them apart: without a citation there must be no entry.
    QCOMPARE(parsed.citations.contains(QStringLiteral("T1A03")), !citation.isEmpty());
    QCOMPARE(parsed.warnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(parsed.warnings.first().message(), warning);
}

// Runs the full import on one file, so decoding, parsing, plain forms, assembling and writing have
// to fit together. The expected lines also show that texts from the errata and from behind the
// closing line are absent.
void TestImporterText::readsASmallPublishedText() {
    // Errata that name ids and hold answer lines, a syllabus, the body with
    // its headers, a question whose key has no blank before it, an answer
    // without a blank, a question over two paragraphs, a deleted question,
    // and after the end of the text a note and lines that must not count.
    const QStringList text = {
        QStringLiteral("2099 Technician Class Question Pool Errata"),
        QStringLiteral("T1A03 \u2013 question deleted"),
        QStringLiteral("T1A02 \u2013 replaced answer A to read:"),
        QStringLiteral("A. \u201CCQ\u201D followed by the call sign"),
        QStringLiteral("SUBELEMENT T1 \u2013 OLD TITLE [2 Exam Questions] 9 Questions"),
        QString(),
        QStringLiteral("SUBELEMENT T1 \u2013 COMMISSION\u2019S RULES - [2 Exam Questions - 2 "
                       "Groups]  3 Questions"),
        QStringLiteral("T1A - Purpose: basics of the service "),
        QStringLiteral("T1B \u2013 Frequency allocations"),
        QStringLiteral("SUBELEMENT T0 \u2013 SAFETY - [1 Exam Question - 1 Group]"),
        QStringLiteral("T0A - Power circuits"),
        QString(),
        QStringLiteral(
            "SUBELEMENT T1 \u2013 COMMISSION\u2019S RULES - [2 Exam Questions - 2 Groups]"),
        QStringLiteral("T1A - Purpose: basics of the service "),
        QStringLiteral("T1A01 (C) [97.1]"),
        QStringLiteral("Which agency regulates the \u201CAmateur\u201D service?\t"),
        QStringLiteral("A. FEMA"),
        QStringLiteral("B. Homeland Security"),
        QStringLiteral("C. The FCC "),
        QStringLiteral("D. All these choices are correct"),
        QStringLiteral("~~"),
        QString(),
        QStringLiteral("T1A02(A)"),
        QStringLiteral("What is the first part"),
        QStringLiteral("of this question?"),
        QStringLiteral("A.One"),
        QStringLiteral("B. Two"),
        QStringLiteral("C. Three"),
        QStringLiteral("D.A DX system"),
        QStringLiteral("~~"),
        QStringLiteral("T1A03  Question Deleted (section not renumbered)"),
        QStringLiteral("~~"),
        QStringLiteral("T1B \u2013 Frequency allocations"),
        QStringLiteral("T1B01 (D) [97.301]"),
        QStringLiteral("Which band?"),
        QStringLiteral("A. 2 m"),
        QStringLiteral("B. 70 cm"),
        QStringLiteral("C. 6 m"),
        QStringLiteral("D. All of them"),
        QStringLiteral("~~"),
        QStringLiteral("SUBELEMENT T0 \u2013 SAFETY - [1 Exam Question - 1 Group]"),
        QStringLiteral("T0A - Power circuits"),
        QStringLiteral("T0A01 (B)"),
        QStringLiteral("What is a hazard of a battery?"),
        QStringLiteral("A. None"),
        QStringLiteral("B. Shorting the terminals"),
        QStringLiteral("C. Its colour"),
        QStringLiteral("D. Its label"),
        QStringLiteral("~~"),
        QStringLiteral("~~~end of question pool text~~~"),
        QStringLiteral("NOTE: The graphics are on the following pages."),
        QStringLiteral("T9Z01 (A)"),
        QStringLiteral("Not a question of the pool"),
    };
    // The directory and its contents are removed when the test returns, also when a comparison
    // fails and leaves the function early.
    QTemporaryDir dir;
    const QString file = writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(text));
    const ImportReport report = importInto(dir.filePath(QStringLiteral("out")), {file});
    // The exit code is checked first, with the collected errors as the message. If the import was
    // refused, reading the missing output file would give a far less helpful failure.
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    // T1A03 is called deleted in the errata and again in the body, and counts once.
    QCOMPARE(report.pools.first().deleted, 1);
    const QByteArray written = readFile(dir.filePath(QStringLiteral("out/POOLS/TECH.TST")));
    // The line after each sub-element is the number of its groups, and the line after each
    // question is its key as a number, A as 1 to D as 4, so key C gives 3. Sub-element 0 stays
    // behind 1, in the order of the document, and "SUBELEMENT T1" loses its pool letter.
    const QStringList expected = {
        QStringLiteral("SUBELEMENT 1 COMMISSION'S RULES - [2 Exam Questions - 2 Groups]"),
        QStringLiteral("2"),
        QStringLiteral("GROUP 1A Purpose: basics of the service"),
        QStringLiteral("01 Which agency regulates the \"Amateur\" service?"),
        QStringLiteral("3"),
        QStringLiteral("A.FEMA"),
        QStringLiteral("B.Homeland Security"),
        QStringLiteral("C.The FCC"),
        QStringLiteral("D.All these choices are correct"),
        QStringLiteral("02 What is the first part of this question?"),
        QStringLiteral("1"),
        QStringLiteral("A.One"),
        QStringLiteral("B.Two"),
        QStringLiteral("C.Three"),
        QStringLiteral("D.A DX system"),
        QStringLiteral("GROUP 1B Frequency allocations"),
        QStringLiteral("01 Which band?"),
        QStringLiteral("4"),
        QStringLiteral("A.2 m"),
        QStringLiteral("B.70 cm"),
        QStringLiteral("C.6 m"),
        QStringLiteral("D.All of them"),
        QStringLiteral("SUBELEMENT 0 SAFETY - [1 Exam Question - 1 Group]"),
        QStringLiteral("1"),
        QStringLiteral("GROUP 0A Power circuits"),
        QStringLiteral("01 What is a hazard of a battery?"),
        QStringLiteral("2"),
        QStringLiteral("A.None"),
        QStringLiteral("B.Shorting the terminals"),
        QStringLiteral("C.Its colour"),
        QStringLiteral("D.Its label"),
    };
    // Reading as Latin-1 keeps one character per byte, so a leftover multi-byte sequence would
    // show as a difference. Every line ends in CR LF, the last included.
    QCOMPARE(QString::fromLatin1(written),
             expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TestImporterText::headersMissingFallBackToIds() {
    // No header lines at all: sub-elements and groups come from the ids, in
    // the order of their first questions, and are titled by them.
    QStringList text;
    // The ids are deliberately out of order. G2B02 comes after questions of two other groups,
    // which shows whether a later question finds its way back to a group already begun.
    text << block(QStringLiteral("G2B01"), QStringLiteral("A"), QStringLiteral("First?"))
         << block(QStringLiteral("G1A01"), QStringLiteral("B"), QStringLiteral("Second?"))
         << block(QStringLiteral("G2A01"), QStringLiteral("C"), QStringLiteral("Third?"))
         << block(QStringLiteral("G2B02"), QStringLiteral("D"), QStringLiteral("Fourth?"));
    const ParsedText parsed = parsePublishedText(text);
    QVERIFY(parsed.refusals.isEmpty());
    // AsGiven keeps the order of first appearance instead of sorting. G2B01 is first, so
    // sub-element 2 precedes 1 and group 2B precedes 2A.
    const AssembledPool assembled =
        assemblePool(parsed.questions, parsed.titles, QuestionOrder::AsGiven);
    QVERIFY(assembled.refusals.isEmpty());
    // "Fourth?" is number 02 of group 2B although it was read last. With no title known, the id
    // takes its place, as in "GROUP 2B G2B", so no header line is left without a title.
    QCOMPARE(writePoolLines(assembled.pool), (QStringList{"SUBELEMENT 2 G2",
                                                          "2",
                                                          "GROUP 2B G2B",
                                                          "01 First?",
                                                          "1",
                                                          "A.One",
                                                          "B.Two",
                                                          "C.Three",
                                                          "D.Four",
                                                          "02 Fourth?",
                                                          "4",
                                                          "A.One",
                                                          "B.Two",
                                                          "C.Three",
                                                          "D.Four",
                                                          "GROUP 2A G2A",
                                                          "01 Third?",
                                                          "3",
                                                          "A.One",
                                                          "B.Two",
                                                          "C.Three",
                                                          "D.Four",
                                                          "SUBELEMENT 1 G1",
                                                          "1",
                                                          "GROUP 1A G1A",
                                                          "01 Second?",
                                                          "2",
                                                          "A.One",
                                                          "B.Two",
                                                          "C.Three",
                                                          "D.Four"}));
}

// Errata and syllabus repeat ids, headers and even whole questions, so an id alone does not show
// where the body starts. Rows without expected questions are those in which the document must be
// refused.
void TestImporterText::bodyIsFoundAfterErrataAndSyllabus_data() {
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QStringList>("questions"); // id and text of each question read
    QTest::addColumn<QString>("title");         // of T1
    QTest::addColumn<int>("deleted");
    // Names group T1B, which the small body lacks. If that title turned up in the result, it could
    // only have come from here. The title of T1A runs over two lines, as a syllabus may have it.
    const QStringList syllabus = {
        QStringLiteral("2026-2030 Technician Class"),
        QStringLiteral("FCC Element 2 Question Pool Syllabus"),
        QStringLiteral("SUBELEMENT T1 - SYLLABUS TITLE [6 Exam Questions - 6 Groups] 68 Questions"),
        QStringLiteral("T1A Purpose and permissible use of the Amateur Radio Service;"),
        QStringLiteral("Meanings of basic terms used in FCC rules"),
        QStringLiteral("T1B Frequency allocations"),
        QString()};
    const QStringList body = smallBody();
    const QStringList both = {QStringLiteral("T1A01 Body question one?"),
                              QStringLiteral("T1A02 Body question two?")};
    const QString bodyTitle = QStringLiteral("BODY TITLE [1 Exam Question - 1 Group]");

    // The quoted T1A01 is complete, down to its key, but has no sub-element and group header ahead
    // of it. Taking it would give the wrong text for an id that the body holds as well.
    QTest::newRow("errata quoting a whole question, header, key and citation")
        << QStringList{QStringLiteral("2026-2030 Technician Class Pool Errata"),
                       QStringLiteral("Issued February 19, 2026"),
                       QStringLiteral("T1A01 \u2013 change the question and key to read:"),
                       QStringLiteral("T1A01 (B) [97.1]"),
                       QStringLiteral("Errata question?"),
                       QStringLiteral("A. One"),
                       QStringLiteral("B. Two"),
                       QStringLiteral("C. Three"),
                       QStringLiteral("D. Four"),
                       QStringLiteral("~~")} +
               syllabus + body
        << both << bodyTitle << 0;
    QTest::newRow("errata quoting a sub-element header with new counts")
        << QStringList{QStringLiteral("Change SUBELEMENT T1 question count from 57 to 55:"),
                       QStringLiteral("SUBELEMENT T1 \u2013 ERRATA TITLE [5 Exam Questions] 55 "
                                      "Questions"),
                       QString()} +
               syllabus + body
        << both << bodyTitle << 0;
    // These lines have the very sequence of a body: header, group, question. The colon ending the
    // line before them marks them as a quotation, and the later sequence must be chosen.
    QTest::newRow("errata quoting header, group and question in sequence after its colon")
        << QStringList{QStringLiteral("In the pool itself, the group is added to read:"),
                       QStringLiteral("SUBELEMENT T1 - ERRATA TITLE"),
                       QStringLiteral("T1A - Errata group")} +
               block(QStringLiteral("T1A01"), QStringLiteral("D"), QStringLiteral("Quoted?")) +
               syllabus + body
        << both << bodyTitle << 0;
    // The closing line is sliced off so that the deleted question can be put before it, then added
    // again. Of four deletions in the document only this last one is inside the body.
    QTest::newRow("errata deleting questions: only the body's deletions count")
        << QStringList{QStringLiteral("T1A05 \u2013 question deleted"),
                       QStringLiteral("T1B02 withdrawn from use"),
                       QStringLiteral("T1C03 \u2013 removed from use")} +
               syllabus + body.mid(0, body.size() - 1) +
               QStringList{QStringLiteral("T1A03  Question Deleted (section not renumbered)"),
                           QStringLiteral("~~~~End of question pool text~~~~")}
        << both << bodyTitle << 1;
    QTest::newRow("errata answers and question texts alone")
        << QStringList{QStringLiteral("T1A02 \u2013 replaced answer A to read:"),
                       QStringLiteral("A. Errata answer"),
                       QStringLiteral("T1A01 \u2013 change the question to read:"),
                       QStringLiteral("Errata question?")} +
               syllabus + body
        << both << bodyTitle << 0;
    // A deletion notice has to serve as the first question of a group. If the search waited for a
    // question with a key, it would miss the body or lose the count of one.
    QTest::newRow("the body's first question deleted")
        << syllabus +
               QStringList{QStringLiteral("SUBELEMENT T1 - BODY TITLE"),
                           QStringLiteral("T1A - Body"), QStringLiteral("T1A01 Question Deleted"),
                           QStringLiteral("~~")} +
               block(QStringLiteral("T1A02"), QStringLiteral("A"), QStringLiteral("Second?"))
        << QStringList{QStringLiteral("T1A02 Second?")} << QStringLiteral("BODY TITLE") << 1;
    // The second line of the title and an empty line come between the group header and the
    // question, so the search must not demand that they touch.
    QTest::newRow("a group title wrapped onto two lines, any letter case")
        << syllabus +
               QStringList{QStringLiteral("Subelement t1 - BODY TITLE"), QString(),
                           QStringLiteral("T1A - Purpose and permissible use;"),
                           QStringLiteral("Meanings of basic terms"), QString()} +
               block(QStringLiteral("T1A01"), QStringLiteral("A"), QStringLiteral("First?"))
        << QStringList{QStringLiteral("T1A01 First?")} << QStringLiteral("BODY TITLE") << 0;
    // With no headers anywhere there is nothing to tell apart, and the questions are accepted as
    // they are. The missing title is expected as an empty string.
    QTest::newRow("questions only, as a question file of the hamexam layout")
        << block(QStringLiteral("T1A01"), QStringLiteral("A"), QStringLiteral("Alone?"))
        << QStringList{QStringLiteral("T1A01 Alone?")} << QString() << 0;
    // A syllabus follows, so this is not a bare list of questions, and the only questions stand
    // ahead of it in the errata. Guessing would import quoted text as a pool.
    QTest::newRow("no body: the questions stand in the errata only")
        << QStringList{QStringLiteral("Pool Errata"),
                       QStringLiteral("T1A01 \u2013 change the question to read:")} +
               block(QStringLiteral("T1A01"), QStringLiteral("A"), QStringLiteral("Quoted?")) +
               syllabus
        << QStringList() << QString() << 0;
    // The document has headers, so the group header may not be missing right before the questions.
    QTest::newRow("no body: a sub-element header and questions without a group header")
        << syllabus + QStringList{QStringLiteral("SUBELEMENT T1 - BODY TITLE")} +
               block(QStringLiteral("T1A01"), QStringLiteral("A"), QStringLiteral("First?"))
        << QStringList() << QString() << 0;
    // The order of the lines is right, but T1A does not belong under T2. The ids must agree with
    // each other, not just follow in sequence.
    QTest::newRow("no body: its group belongs to another sub-element")
        << QStringList{QStringLiteral("SUBELEMENT T2 - BODY TITLE"), QStringLiteral("T1A - Body")} +
               block(QStringLiteral("T1A01"), QStringLiteral("A"), QStringLiteral("First?"))
        << QStringList() << QString() << 0;
}

void TestImporterText::bodyIsFoundAfterErrataAndSyllabus() {
    QFETCH(QStringList, text);
    QFETCH(QStringList, questions);
    QFETCH(QString, title);
    QFETCH(int, deleted);
    const ParsedText parsed = parsePublishedText(text);
    QCOMPARE(questionIds(parsed), questions);
    QCOMPARE(parsed.deleted.size(), deleted);
    if (questions.isEmpty()) {
        // A single refusal speaks for the whole document, rather than one for each question that
        // was not taken.
        QCOMPARE(parsed.refusals.size(), 1);
        QVERIFY(parsed.refusals[0].text.contains(QStringLiteral("the body of the pool cannot be "
                                                                "found")));
        // The importer refuses the document, saying so, and writes nothing.
        QTemporaryDir dir;
        // Repeats the case through the importer, because a refusal in the parser is of use only if
        // it stops the writing of files as well.
        const QString file = writeFile(dir.path(), QStringLiteral("pool.txt"), utf8Text(text));
        const ImportReport report = importInto(dir.filePath(QStringLiteral("out")), {file});
        QCOMPARE(report.exitCode, int(ExitRefused));
        QVERIFY(errors(report).contains(QStringLiteral("refused: the body of the pool cannot be "
                                                       "found")));
        // The output directory must have no entries, so a refused document leaves no half-written
        // pool behind.
        QVERIFY(entries(dir.filePath(QStringLiteral("out"))).isEmpty());
        return;
    }
    QCOMPARE(parsed.refusals, QList<Finding>());
    QCOMPARE(parsed.titles.value(QStringLiteral("T1")), title);
    // Nothing before the body gives a title either.
    QVERIFY(!parsed.titles.contains(QStringLiteral("T1B")));
    // Looks at the title texts, whatever their ids, so a quoted title stored under an unexpected
    // id is noticed too.
    for (const QString& t : parsed.titles)
        QVERIFY2(!t.contains(QStringLiteral("ERRATA")) && !t.contains(QStringLiteral("SYLLABUS")),
                 qPrintable(t));
}

// The edition is a pair of years found in the front matter and written in one form, first year,
// hyphen, last year. It is empty when no line qualifies.
void TestImporterText::editionFromTheTitleLines_data() {
    QTest::addColumn<QStringList>("front");
    QTest::addColumn<QString>("edition");
    QTest::newRow("years before the pool's name")
        << QStringList{QStringLiteral("2026-2030 Technician Class")} << QStringLiteral("2026-2030");
    QTest::newRow("en dash and blanks, any case")
        << QStringList{QStringLiteral("2026 \u2013 2030 TECHNICIAN CLASS QUESTION POOL")}
        << QStringLiteral("2026-2030");
    // No pool name is needed when a line gives two full dates; their years make the span. The days
    // and months are dropped.
    QTest::newRow("two dates with slashes")
        << QStringList{QStringLiteral("Effective 7/01/2026 \u2013 6/30/2030")}
        << QStringLiteral("2026-2030");
    QTest::newRow("two dates with month names")
        << QStringList{QStringLiteral("Valid July 1, 2026 - June 30, 2030")}
        << QStringLiteral("2026-2030");
    QTest::newRow("one date names no edition")
        << QStringList{QStringLiteral("Effective July 1, 2024")} << QString();
    // The body holds T questions, so a title naming the Extra class belongs to some other pool,
    // and its years are not used.
    QTest::newRow("another pool's name")
        << QStringList{QStringLiteral("2024-2028 Extra Class")} << QString();
    // Both lines name the right pool with a sound span. The one nearer to the body decides, since
    // errata can be left over from an earlier edition.
    QTest::newRow("the body's title wins over the errata's")
        << QStringList{QStringLiteral("2022-2026 Technician Class Question Pool Errata"),
                       QStringLiteral("Issued March 7, 2022"),
                       QStringLiteral("2026-2030 Technician Class"),
                       QStringLiteral("FCC Element 2 Question Pool"),
                       QStringLiteral("Effective July 1, 2026")}
        << QStringLiteral("2026-2030");
    // Forty years cannot be the life of one pool, so the numbers are taken as something else.
    QTest::newRow("a span of more than ten years is no edition")
        << QStringList{QStringLiteral("1990-2030 Technician Class")} << QString();
    // The second line contains a perfect pair of years but begins with a group id, which makes it
    // a syllabus entry and not a title.
    QTest::newRow("numbers in a syllabus line")
        << QStringList{QStringLiteral("T1A power restriction on 630- and 2200-meter bands"),
                       QStringLiteral("T1B 1/2 wavelength 2026 - 2030")}
        << QString();
    QTest::newRow("no title at all") << QStringList() << QString();
}

void TestImporterText::editionFromTheTitleLines() {
    QFETCH(QStringList, front);
    QFETCH(QString, edition);
    const ParsedText parsed = parsePublishedText(front + smallBody());
    QVERIFY(parsed.refusals.isEmpty());
    QCOMPARE(parsed.questions.size(), 2);
    QCOMPARE(parsed.edition, edition);
    // What follows the body's start is never taken for the title.
    const QStringList body = smallBody();
    // The index just behind the first question's "~~". A line put there is between two questions
    // and becomes part of neither.
    const qsizetype afterFirst = body.indexOf(QStringLiteral("~~")) + 1;
    const ParsedText later = parsePublishedText(
        body.mid(0, afterFirst) + QStringList{QStringLiteral("2026-2030 Technician Class")} +
        body.mid(afterFirst));
    QCOMPARE(later.questions.size(), 2);
    // The inserted line is one that gives 2026-2030 in front of the body, so the empty result is
    // due to its place alone.
    QCOMPARE(later.edition, QString());
}

// The result is a phrase made of ordinal, the word errata and the date in one fixed form. Each
// part is left out when it is not known, and errata of other pools or editions give nothing.
void TestImporterText::errataFromTheTitleLines_data() {
    QTest::addColumn<QStringList>("front");
    QTest::addColumn<QString>("errata");
    const QString title = QStringLiteral("2026-2030 Technician Class");
    // February 2026 is later than September 2025, so the fourth errata is chosen by its date, here
    // also the first in the text.
    QTest::newRow("the latest of several, with its ordinal")
        << QStringList{"2026-2030 Technician Class Pool 4th Errata", "Issued February 4, 2026",
                       "2026-2030 Technician Class Pool 3rd Errata", "Issued September 25, 2025",
                       title}
        << "4th errata of February 4, 2026";
    // Now the later date stands second, so position cannot decide. 3/6/2026 is read with the month
    // first, as March 6.
    QTest::newRow("the latest wins wherever it stands")
        << QStringList{"2026-2030 Technician Class Pool Errata", "Issued January 31, 2026",
                       "2026-2030 Technician Class Question Pool 2nd Errata", "Issued 3/6/2026",
                       title}
        << "2nd errata of March 6, 2026";
    // The release date has no part in the result; only a date of issue or revision belongs to the
    // errata.
    QTest::newRow("an errata without an ordinal")
        << QStringList{"2026-2030 Technician Class Pool Errata", "Issued February 19, 2026",
                       "Released on December 18, 2025", title}
        << "errata of February 19, 2026";
    // The date still counts, but four lines lie between it and the errata title. Joining the two
    // over such a distance could pair a date with the wrong ordinal, so the ordinal is dropped.
    QTest::newRow("the date far from the title: no ordinal")
        << QStringList{"Modification of Public Release issued on March 7, 2026",
                       "",
                       "a",
                       "b",
                       "c",
                       "2026-2030 Technician Class Question Pool First Errata",
                       title}
        << "errata of March 7, 2026";
    // With the month written out, the day may come first without doubt, and the colon after
    // "Issued" is skipped. The result has the same form as for a date in the usual order.
    QTest::newRow("a colon, the day first")
        << QStringList{"2026-2030 Technician Class Pool 3rd Errata", "Issued: 4 February 2027",
                       title}
        << "3rd errata of February 4, 2027";
    QTest::newRow("revised on") << QStringList{"2026-2030 Technician Class Pool 3rd Errata",
                                               "Revised on 2/4/2027", title}
                                << "3rd errata of February 4, 2027";
    QTest::newRow("an ordinal in words")
        << QStringList{"2026-2030 Technician Class Pool Second Errata", "Issued Feb. 4, 2027",
                       title}
        << "second errata of February 4, 2027";
    // The pool is the right one, but the years 2022-2026 differ from the edition found in the
    // title, so this errata does not describe the text at hand.
    QTest::newRow("the errata of another edition")
        << QStringList{"2022-2026 Technician Class Question Pool Errata", "Issued March 7, 2022",
                       title}
        << "";
    QTest::newRow("the errata of another pool")
        << QStringList{"2026-2030 General Class Question Pool Errata", "Issued March 7, 2026",
                       title}
        << "";
    QTest::newRow("a release date is no errata")
        << QStringList{title, "Released on December 18, 2025"} << "";
    // February has no 30th day. The date is dropped instead of being moved into March, and the
    // bare word still records that an errata exists.
    QTest::newRow("no valid date")
        << QStringList{"2026-2030 Technician Class Pool Errata", "Issued February 30, 2026", title}
        << "errata";
}

void TestImporterText::errataFromTheTitleLines() {
    QFETCH(QStringList, front);
    QFETCH(QString, errata);
    const ParsedText parsed = parsePublishedText(front + smallBody());
    QVERIFY(parsed.refusals.isEmpty());
    // Each row holds the same title, and the errata are matched against it. A wrong edition would
    // explain a wrong errata, so it is compared first.
    QCOMPARE(parsed.edition, QStringLiteral("2026-2030"));
    QCOMPARE(parsed.errata, errata);
}

// A figure named without the word Figure is not found by the program, so the word is put before
// it. An empty expected text stands for a result that the test builds itself.
void TestImporterText::bareFigureNamesGetTheirWord_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("strict");
    const QString other = QStringLiteral("What is shown in Figure E7-3?");
    QTest::newRow("a bare name") << "What is the response of the circuit in E7-3 with a capacitor?"
                                 << "What is the response of the circuit in Figure E7-3 with a "
                                    "capacitor?"
                                 << false;
    // The name is matched in either case but written as it stood; just the word is added.
    QTest::newRow("in another letter case") << "Which circuit is e7-3?"
                                            << "Which circuit is Figure e7-3?" << false;
    QTest::newRow("a name with the word already") << other << other << false;
    QTest::newRow("Diagram is the word too") << "What does Diagram E7-3 show?"
                                             << "What does Diagram E7-3 show?" << false;
    // E7-3 is the beginning of E7-31, and a match there would name the wrong drawing. The next row
    // guards the other side, where a letter comes before the name.
    QTest::newRow("part of a longer name") << "What is part E7-31?"
                                           << "What is part E7-31?" << false;
    QTest::newRow("inside another word") << "What is XE7-3?"
                                         << "What is XE7-3?" << false;
    // The pool has the word before E7-3 only, so E6-2 is not known to be a figure and stays as it
    // is.
    QTest::newRow("a figure the pool has not") << "What is in E6-2?"
                                               << "What is in E6-2?" << false;
    // 240 letters and the nine characters of " in E7-3?" make 249; with "Figure " and its blank it
    // is 256, before any question number is put in front.
    const QString full = QString(240, u'x') + QStringLiteral(" in E7-3?");
    QTest::newRow("no room on the line, shortened") << full << QString() << false;
    // In strict mode a text is not to be shortened, so the word cannot be added and the question
    // stays unchanged, with a warning that says why.
    QTest::newRow("no room on the line with --strict") << full << full << true;
}

void TestImporterText::bareFigureNamesGetTheirWord() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(bool, strict);
    Pool pool;
    pool.letter = u'E';
    Group group{QStringLiteral("E7G"), QStringLiteral("Filters"), {}};
    // This question supplies the knowledge that E7-3 is a figure of the pool. Without it the bare
    // names in the second question would have nothing to be matched with.
    group.questions.append(
        {QStringLiteral("E7G01"), 1, QStringLiteral("What is shown in Figure E7-3?"), {}});
    group.questions.append({QStringLiteral("E7G02"), 2, text, {}});
    pool.subelements.append({QStringLiteral("E7"), QStringLiteral("Circuits"), {group}});
    QList<Finding> warnings;
    const int changed = nameBareFigures(pool, strict, warnings);
    const QString result = pool.subelements[0].groups[0].questions[1].text;
    // Cutting the five characters "E7-3?" off the text and putting "Figure E7-3?" there gives the
    // full text with the word added. The function does not shorten it; the excess length is left
    // to a later step.
    if (written.isEmpty())
        QCOMPARE(result, QStringLiteral("Figure E7-3?").prepend(text.chopped(5)));
    else
        QCOMPARE(result, written);
    QCOMPARE(changed, result == text ? 0 : 1);
    // A change brings one warning. The strict row changes nothing but has one too, for the lack of
    // room, so the sum is at most one in each row.
    QCOMPARE(warnings.size(), changed + (strict ? 1 : 0));
    if (!warnings.isEmpty()) {
        QCOMPARE(warnings[0].id, QStringLiteral("E7G02"));
        QVERIFY(warnings[0].text.contains(QStringLiteral("without the word \"Figure\"")));
        // Both warnings mention the missing word; the lack of room is named just when it was the
        // reason for leaving the text alone.
        QCOMPARE(warnings[0].text.contains(QStringLiteral("no room")), strict);
    }
    // The question that had the word already is as it was.
    QCOMPARE(pool.subelements[0].groups[0].questions[0].text,
             QStringLiteral("What is shown in Figure E7-3?"));
}

// Supplies a main function with a QCoreApplication and no GUI, so the tests run without a display.
// The moc output is included below because the class with Q_OBJECT is defined in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestImporterText)
#include "tst_importer_text.moc"
