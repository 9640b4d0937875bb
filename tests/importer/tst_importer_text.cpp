// Reading text: the encodings and line ends of a text export, the plain
// forms a pool line gets, the shortening of long lines, the figure phrases,
// and a small published pool in text form read line by line.

#include "importer/Charset.h"
#include "importer/Figures.h"
#include "importer/PublishedText.h"
#include "ImporterFixtures.h"
#include "platform/Ansi.h"

using namespace vel::importertest;

class TestImporterText : public QObject {
    Q_OBJECT
private slots:
    void decodesTextFiles_data();
    void decodesTextFiles();
    void splitsLinesAtAnyEnd_data();
    void splitsLinesAtAnyEnd();
    void plainForms_data();
    void plainForms();
    void windows1252HoldsNoControlByte();
    void shortensAtTheLastBlank_data();
    void shortensAtTheLastBlank();
    void figureOrder_data();
    void figureOrder();
    void readsASmallPublishedText();
    void headersMissingFallBackToIds();
};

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
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBFOhm\xE2\x80\x99s")
                                                << true << utf8 << QStringLiteral("Ohm\u2019s");
    QTest::newRow("Windows-1252 curly quotes") << QByteArray("\x93x\x94 \x96 y") << true << ansi
                                               << QStringLiteral("\u201Cx\u201D \u2013 y");
    QTest::newRow("Windows-1252 accented letter")
        << QByteArray("caf\xE9") << true << ansi << QStringLiteral("caf\u00E9");
    QTest::newRow("Windows-1252 after valid UTF-8")
        << QByteArray("\xC3\xA9 then \x92") << true << ansi
        << QStringLiteral("\u00C3\u00A9 then \u2019");
    QTest::newRow("UTF-16 little-endian") << QByteArray("\xFF\xFE"
                                                        "A\0\x19\x20",
                                                        6)
                                          << true << utf16 << QStringLiteral("A\u2019");
    QTest::newRow("UTF-16 big-endian")
        << QByteArray("\xFE\xFF\0A\x20\x19", 6) << true << utf16 << QStringLiteral("A\u2019");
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
    if (!ok)
        return;
    QCOMPARE(int(decoded.encoding), encoding);
    QCOMPARE(decoded.text, text);
}

void TestImporterText::splitsLinesAtAnyEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QStringLiteral("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringList{"a", "b"};
    QTest::newRow("mixed, with empty lines")
        << QStringLiteral("a\r\n\rb\n\nc") << QStringList{"a", "", "b", "", "c"};
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestImporterText::splitsLinesAtAnyEnd() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(splitLines(text), lines);
}

void TestImporterText::plainForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("unmapped");
    QTest::newRow("curly quotes") << QStringLiteral("\u201CCQ\u201D \u2018V\u2019 Ohm\u2019s")
                                  << QStringLiteral("\"CQ\" 'V' Ohm's") << QString();
    QTest::newRow("dashes") << QStringLiteral("T1 \u2013 RULES \u2014 all \u2212 5")
                            << QStringLiteral("T1 - RULES -- all - 5") << QString();
    QTest::newRow("ellipsis and bullet") << QStringLiteral("wait\u2026 \u2022 item")
                                         << QStringLiteral("wait... * item") << QString();
    QTest::newRow("special spaces, tabs and runs of blanks")
        << QStringLiteral("\u00A0 a\tb\u2009\u2009c   d \u202F") << QStringLiteral("a b c d")
        << QString();
    QTest::newRow("invisible characters") << QStringLiteral("co\u00ADax\u200B cable\uFEFF")
                                          << QStringLiteral("coax cable") << QString();
    QTest::newRow("Word's non-breaking hyphen code")
        << QStringLiteral("E7\u001E3") << QStringLiteral("E7-3") << QString();
    QTest::newRow("control characters, Ctrl-Z among them")
        << QStringLiteral("a\u001Ab\u0007c\u0085d") << QStringLiteral("abc d") << QString();
    QTest::newRow("kept: Latin-1 and the code page's own")
        << QStringLiteral("caf\u00E9 50\u00B0 \u00B1 \u00D7 \u00B5 \u20AC \u2122 \u00BD")
        << QStringLiteral("caf\u00E9 50\u00B0 \u00B1 \u00D7 \u00B5 \u20AC \u2122 \u00BD")
        << QString();
    QTest::newRow("units and Greek")
        << QStringLiteral("50 \u03A9, 2 k\u2126, 3 \u03BCF, \u03BB/4")
        << QStringLiteral("50 ohm, 2 kohm, 3 \u00B5F, lambda/4") << QString();
    QTest::newRow("comparisons and arrows") << QStringLiteral("\u2264 \u2265 \u2260 \u2248 \u2192")
                                            << QStringLiteral("<= >= != ~ ->") << QString();
    QTest::newRow("superscripts the code page lacks")
        << QStringLiteral("10\u207B\u2076 m, 10\u00B2 m, x\u2074")
        << QStringLiteral("10^-6 m, 10\u00B2 m, x^4") << QString();
    QTest::newRow("accents the code page lacks")
        << QStringLiteral("\u0150rs \u0107") << QStringLiteral("Ors c") << QString();
    QTest::newRow("no plain form")
        << QStringLiteral("\u2713 ok \u6F22 \u2713 \U0001F4FB") << QStringLiteral("? ok ? ? ?")
        << QStringLiteral("\u2713\u6F22\U0001F4FB");
}

void TestImporterText::plainForms() {
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QString, unmapped);
    QString missing;
    const QString result = plainForm(text, &missing);
    QCOMPARE(result, plain);
    QCOMPARE(missing, unmapped);
    for (QChar c : result)
        QVERIFY2(isPoolCharacter(c), qPrintable(QString::number(c.unicode(), 16)));
}

void TestImporterText::windows1252HoldsNoControlByte() {
    // Every character decodes from one byte and encodes back to it; control
    // characters never pass plainForm, and anything else becomes '?'.
    for (int b = 0; b < 256; ++b) {
        const QChar c(vel::ansiCharacter(uchar(b)));
        if (isPoolCharacter(c))
            QCOMPARE(toWindows1252(QString(c)), QByteArray(1, char(b)));
        else
            QVERIFY(b < 0x20 || b == 0x7F || c.unicode() < 0xA0);
    }
    QCOMPARE(toWindows1252(QStringLiteral("\u001A\u2713")), QByteArray("??"));
    QVERIFY(!toWindows1252(plainForm(QStringLiteral("x\u001Ay"))).contains('\x1A'));
}

void TestImporterText::shortensAtTheLastBlank_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("fits") << QStringLiteral("01 ") << QStringLiteral("one two three") << 16
                          << QStringLiteral("one two three");
    QTest::newRow("one over") << QStringLiteral("01 ") << QStringLiteral("one two three") << 15
                              << QStringLiteral("one two...");
    QTest::newRow("the blank right at the room")
        << QString() << QStringLiteral("abc defg hij") << 7 << QStringLiteral("abc...");
    QTest::newRow("a word longer than the room")
        << QStringLiteral("A.") << QStringLiteral("abcdefghijklmnop") << 10
        << QStringLiteral("abcde...");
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
    QVERIFY(prefix.size() + result.size() <= limit);
}

void TestImporterText::figureOrder_data() {
    QTest::addColumn<QStringList>("mentions");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("natural order, once each")
        << QStringList{"E7-3", "E6-10", "e6-2", "E6-2", "E5-1"}
        << QStringList{"E5-1", "e6-2", "E6-10", "E7-3"};
    QTest::newRow("a reference without its hyphen is no figure of its own")
        << QStringList{"E73", "E7-3", "E92", "E9-2", "E9-3"} << QStringList{"E7-3", "E9-2", "E9-3"};
    QTest::newRow("without a hyphenated twin it stays")
        << QStringList{"T3", "T1", "T2"} << QStringList{"T1", "T2", "T3"};
}

void TestImporterText::figureOrder() {
    QFETCH(QStringList, mentions);
    QFETCH(QStringList, order);
    QCOMPARE(vel::importer::figureOrder(mentions), order);
}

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
    QTemporaryDir dir;
    const QString file = writeFile(dir.path(), QStringLiteral("tech.txt"), utf8Text(text));
    const ImportReport report = importInto(dir.filePath(QStringLiteral("out")), {file});
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QCOMPARE(report.pools.first().deleted, 1);
    const QByteArray written = readFile(dir.filePath(QStringLiteral("out/POOLS/TECH.TST")));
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
    QCOMPARE(QString::fromLatin1(written),
             expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TestImporterText::headersMissingFallBackToIds() {
    // No header lines at all: sub-elements and groups come from the ids, in
    // the order of their first questions, and are titled by them.
    QStringList text;
    text << block(QStringLiteral("G2B01"), QStringLiteral("A"), QStringLiteral("First?"))
         << block(QStringLiteral("G1A01"), QStringLiteral("B"), QStringLiteral("Second?"))
         << block(QStringLiteral("G2A01"), QStringLiteral("C"), QStringLiteral("Third?"))
         << block(QStringLiteral("G2B02"), QStringLiteral("D"), QStringLiteral("Fourth?"));
    const ParsedText parsed = parsePublishedText(text);
    QVERIFY(parsed.refusals.isEmpty());
    const AssembledPool assembled =
        assemblePool(parsed.questions, parsed.titles, QuestionOrder::AsGiven);
    QVERIFY(assembled.refusals.isEmpty());
    QCOMPARE(poolLines(assembled.pool), (QStringList{"SUBELEMENT 2 G2",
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

QTEST_GUILESS_MAIN(TestImporterText)
#include "tst_importer_text.moc"
