// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets from the test fixtures:
//
//   velmora_fuzz_seeds <source>/fuzz/corpus <source>/resources/pools/NOVICE.TST
//
// The corpora are kept in the repository; run this again only to remake
// them after the fixtures change. Each seed is small, so that the fuzzer's
// input length stays near that of real files.

#include "support/MadeDocuments.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <zip.h>

using namespace vel::test;

namespace {

// Builds each seed in memory from fixtures or small generators and writes it below g_root, in a
// folder named after its target. main sets g_root before the first seed function runs, since every
// path starts from it. Most seeds go through put, while the Word archives are written by writeZip
// as finished zip files. The pool, text and Word seeds mostly start from one well-formed base and
// change a single thing, so that each leads the reader to a different branch. A file that cannot
// be written ends the program through qFatal.
QString g_root;

void putOne(const char* target, const QString& name, const QByteArray& bytes) {
    const QString dir = g_root + QLatin1Char('/') + QLatin1String(target);
    // mkpath also succeeds when the folder is already there, so every call may make it.
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    // An existing seed is replaced whole, and a short write counts as a failure like a refused
    // open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

// The pool seeds serve both pool targets: the one with the window and the
// fast one of the reader alone.
void put(const char* target, const QString& name, const QByteArray& bytes) {
    putOne(target, name, bytes);
    if (qstrcmp(target, "pool") == 0)
        putOne("pool_fast", name, bytes);
}

// Takes the list by value, so the caller's base stays as it was and calls can be nested to change
// several lines. The index must lie within the list.
QStringList with(QStringList lines, qsizetype index, const QString& line) {
    lines[index] = line;
    return lines;
}

// A script for the pool target: the pool to open (0 Novice ... 4 Extra), then
// one byte per click.
QByteArray script(char pool, const QByteArray& clicks) {
    // The counted constructor is needed because both bytes may be zero: pool 0 must still take up
    // its byte.
    return QByteArray(1, '\0') + QByteArray(1, pool) + clicks;
}

// A pool of short lines with the most sub-elements and groups allowed.
QStringList widestPool() {
    QStringList lines;
    int q = 0;
    for (int s = 1; s <= 10; ++s) {
        // The field width of 2 gives " 1" for the first sub-element and "10" for the tenth, so the
        // text after the number starts in the same column. The second line is the group count and
        // must match the loop below.
        lines << QStringLiteral("SUBELEMENT%1 S%1:t").arg(s, 2) << QStringLiteral("11");
        for (int g = 1; g <= 11; ++g) {
            // Groups 1 to 11 become the letters A to K.
            lines << QStringLiteral("GROUP%1%2 G:t").arg(s, 2).arg(QChar(u'A' + g - 1));
            ++q;
            // The number in front keeps two digits, so question 105 begins "05", while the text
            // after Q carries the full number. The 10 sub-elements make 110 questions in 10 * (2 +
            // 11 * 7) = 790 lines.
            lines << QStringLiteral("%1 Q%2?").arg(q % 100, 2, 10, QLatin1Char('0')).arg(q)
                  << QString::number((q - 1) % 4 + 1) << "A.a"
                  << "B.b"
                  << "C.c"
                  << "D.d";
        }
    }
    return lines;
}

void poolSeeds(const QByteArray& sample) {
    const QStringList four = fourQuestionPool();
    QStringList example = four.mid(0, 22);
    // Index 9 is the second question's text: two sub-element lines and a group line take 0 to 2,
    // and the first question's six lines take 3 to 8.
    example[9] = QStringLiteral("2. Which part is marked X in Figure N-1?");
    // The length is given because the script contains zero bytes; without it the array would end
    // before the first of them, after 4 clicks.
    const QByteArray clicks("\x01\x07\x02\x09\x00\x05\x03\x08\x04\x06\x01\x01\x0a\x0b\x02\x03"
                            "\x07\x07\x08\x09\x00\x00\x05\x05\x04\x04\x06\x06\x03\x02\x01\x00",
                            32);

    // The plain text without a script, next to which the following seeds add clicks or faults.
    put("pool", QStringLiteral("four-questions.tst"), poolText(four));
    put("pool", QStringLiteral("example-figure.tst"), poolText(example) + script(0, clicks));
    // The same text and clicks once for each pool number from 0 to 4. The number is converted to
    // int for the name, as a char would be inserted as a character.
    for (char pool = 0; pool < 5; ++pool)
        put("pool", QStringLiteral("four-questions-pool%1.tst").arg(int(pool)),
            poolText(four) + script(pool, clicks));
    put("pool", QStringLiteral("sample-novice.tst"), sample + script(0, clicks));
    put("pool", QStringLiteral("one-question.tst"),
        poolText(generatedPool({1}, 1)) + script(0, clicks));
    // The script is doubled to 64 clicks for this larger pool.
    put("pool", QStringLiteral("widest.tst"), poolText(widestPool()) + script(0, clicks + clicks));
    put("pool", QStringLiteral("ten-subelements.tst"),
        poolText(generatedPool(QList<int>(10, 1), 1)) + script(2, clicks));
    put("pool", QStringLiteral("eleven-groups.tst"),
        poolText(generatedPool({11, 2}, 1)) + script(3, clicks));
    put("pool", QStringLiteral("two-blank-lines.tst"),
        poolText(four) + "\r\n\r\n" + script(1, clicks));
    put("pool", QStringLiteral("three-blank-lines.tst"), poolText(four) + "\r\n\r\n\r\n");
    // This seed and the next break every line with a single character in place of the pair.
    put("pool", QStringLiteral("lone-lf.tst"), poolText(four).replace("\r\n", "\n"));
    put("pool", QStringLiteral("lone-cr.tst"),
        poolText(four).replace("\r\n", "\r") + script(4, clicks));
    // 0x1A is the DOS end-of-file character; the text after it shows whether reading stops there.
    put("pool", QStringLiteral("ctrl-z-tail.tst"),
        poolText(four) + "\x1A" + "junk after the end\r\n");
    // Drops the final CR and LF, so the last line ends with the file.
    put("pool", QStringLiteral("no-last-break.tst"), poolText(four).chopped(2));
    put("pool", QStringLiteral("lower-case-keywords.tst"),
        poolText(with(with(four, 0, "subelement 1 Sample:x"), 2, "group 1A Lamps")));
    // The question line comes to 303 characters, 3 for its number and 300 for the word.
    put("pool", QStringLiteral("long-line.tst"),
        poolText(with(four, 3, QStringLiteral("1. ") + QString(300, QLatin1Char('w')))));
    // The count at index 1 and the key at index 4 carry a sign or leading blanks.
    put("pool", QStringLiteral("signed-numbers.tst"),
        poolText(with(with(four, 1, " +2"), 4, "  1")));
    // A question whose first word begins like the group keyword, although it stands where a
    // question belongs.
    put("pool", QStringLiteral("extra-groups-question.tst"),
        poolText(with(four, 3, "Groups of lamps are lit?")) + script(4, clicks));
    // From here each seed spoils one line: index 1 is the group count of the first sub-element, 4
    // and 17 are answer keys. Twelve is one more than the eleven groups that the widest pool uses.
    put("pool", QStringLiteral("count-zero.tst"), poolText(with(four, 1, "0")));
    put("pool", QStringLiteral("count-twelve.tst"), poolText(with(four, 1, "12")));
    put("pool", QStringLiteral("count-not-a-number.tst"), poolText(with(four, 1, "two")));
    put("pool", QStringLiteral("key-five.tst"), poolText(with(four, 17, "5")));
    put("pool", QStringLiteral("key-letter.tst"), poolText(with(four, 4, "A")));
    put("pool", QStringLiteral("fewer-groups.tst"), poolText(with(four, 1, "3")));
    // Index 6 lies inside the first question's lines, 3 to 8, so the header stands where an answer
    // should.
    put("pool", QStringLiteral("header-in-block.tst"), poolText(with(four, 6, "GROUP 1C x")));
    // The cut after 28 lines leaves the last question without all of its answers.
    put("pool", QStringLiteral("ends-in-block.tst"), poolText(four.mid(0, 28)));
    put("pool", QStringLiteral("header-only.tst"), "SUBELEMENT 1 x\r\n");
    put("pool", QStringLiteral("empty.tst"), QByteArray());
}

void reviewSeeds() {
    // The length modulo 4 chooses the pool: 0 the 700 questions, 1 one
    // question, 2 four questions, 3 thirty-one.
    put("review", QStringLiteral("one-right"), QByteArray(1, '\0'));
    // Five bytes still pick the one-question pool, as 5 % 4 = 1: one status and four bytes left
    // over. Clicks are added in numbers that keep the remainder right, so a change of length can
    // change the pool.
    put("review", QStringLiteral("one-wrong-clicks"), QByteArray("\x03\x00\x01\x02\x03", 5));
    // Six bytes give 6 % 4 = 2, the four-question pool, with two bytes beyond the four statuses.
    // 0xff is 255, the unanswered status.
    put("review", QStringLiteral("four-mixed-clicks"), QByteArray("\x00\x02\x00\xff\x06\x07", 6));
    put("review", QStringLiteral("four-none-answered"), QByteArray(6, '\xff'));
    // 7 and 200 are neither right, wrong nor unanswered, so they try values outside the defined
    // statuses.
    put("review", QStringLiteral("four-odd-values"), QByteArray("\x07\xc8\xff\x01\x00\x09", 6));
    // 31 % 4 = 3 picks the pool of the same size. All but the first three questions stay
    // unanswered.
    QByteArray thirtyOne(31, '\xff');
    thirtyOne[0] = 0;
    thirtyOne[1] = 2;
    thirtyOne[2] = 0;
    put("review", QStringLiteral("thirty-one"), thirtyOne);
    put("review", QStringLiteral("thirty-one-answered"),
        QByteArray(31, '\0') + QByteArray("\x01\x02\x03\x04", 4));
    QByteArray big(700, '\xff');
    // Every third question gets a status and the rest stay unanswered. As q goes 0, 3, 6, 9, 12
    // the remainder is 0, 3, 1, 4, 2, so right and all four wrong answers occur.
    for (int q = 0; q < 700; q += 3)
        big[q] = static_cast<char>(q % 5);
    put("review", QStringLiteral("seven-hundred"), big);
    put("review", QStringLiteral("seven-hundred-right"), QByteArray(700, '\0'));
    // Four more bytes keep the length a multiple of 4, 704 in all, and so the same pool.
    put("review", QStringLiteral("seven-hundred-clicks"), big + QByteArray("\x01\x02\x03\x00", 4));
    // Four bytes, and none in the next seed, also give remainder 0: the large pool with far fewer
    // statuses than questions.
    put("review", QStringLiteral("short"), QByteArray("\x00\x00\x00\x00", 4));
    put("review", QStringLiteral("empty"), QByteArray());
}

void figureSeeds() {
    // Each seed is one letter followed directly by the question text, so "NWhich" is the letter N
    // and a text that starts with "Which".
    put("figure", QStringLiteral("novice"), "NWhich lamp is lit in Figure N-1?");
    put("figure", QStringLiteral("lower-case"), "N... in figure n-2.");
    put("figure", QStringLiteral("diagram"), "TWhat is shown in Diagram T-12 below");
    put("figure", QStringLiteral("novice-diagram"), "Nsee diagram n-3");
    put("figure", QStringLiteral("figure-4b-at-end"), "GFigure 4B-3");
    put("figure", QStringLiteral("no-digit"), "AWhat does the figure above show?");
    put("figure", QStringLiteral("after-last-digit"), "NFigure N-1 (2)");
    put("figure", QStringLiteral("two-digits"), "NFigure N-12.");
    put("figure", QStringLiteral("extra"), "EWhich is Figure E4-1 of the set?");
    // This name and the next carry path separators or dots, which must not lead a figure's file
    // name out of its folder.
    put("figure", QStringLiteral("path"), "NFigure N/../../secret1");
    put("figure", QStringLiteral("dots"), "NFigure N..1");
    put("figure", QStringLiteral("empty-text"), "N");
    // The literal is split after \xe9 because a hex escape takes in every hex digit that follows,
    // and the F of "Figure" is one. Both bytes lie outside ASCII.
    put("figure", QStringLiteral("high-letter"),
        "\xe9"
        "Figure \xc9"
        "-1");
}

// A small text in the published layout: errata, a syllabus line, then the
// body of one sub-element with the given questions, and the end marker.
QByteArray publishedText(QChar letter, const QStringList& body, const QByteArray& eol = "\n") {
    const QString sub = letter + QStringLiteral("1");
    // The errata line names question 02 before the body does, so a reader that takes any question
    // number for a heading is put to the test.
    QStringList lines{
        QStringLiteral("Errata: %1A02 withdrawn").arg(sub),
        QStringLiteral("SUBELEMENT %1 \u2013 Rules \u2013 [2 Exam Questions \u2013 1 Group]")
            .arg(sub),
        QStringLiteral("%1A \u2013 Licence classes; \u201cfirst\u201d rules").arg(sub), QString()};
    lines += body;
    // One line follows the end marker, so that there is text after the pool which does not belong
    // to it.
    lines << QStringLiteral("~~~~End of question pool text~~~~")
          << QStringLiteral("Figures follow.");
    // Line ends go between the lines and after the last one. Encoding as UTF-8 turns each dash and
    // curly quote into three bytes.
    return lines.join(QString::fromLatin1(eol)).toUtf8() + eol;
}

// Gives eight lines: heading with key, question, four answers, the closing tildes and an empty
// line. Callers join several of them and rely on these positions.
QStringList question(const QString& id, const QString& key, const QString& text) {
    return {id + QStringLiteral(" (") + key + QStringLiteral(") [97.1]"),
            text,
            QStringLiteral("A. One"),
            QStringLiteral("B. Two"),
            QStringLiteral("C. Three"),
            QStringLiteral("D. Four"),
            QStringLiteral("~~"),
            QString()};
}

void importTextSeeds() {
    const QStringList two = question(QStringLiteral("T1A01"), QStringLiteral("C"),
                                     QStringLiteral("Which rule applies?")) +
                            question(QStringLiteral("T1A02"), QStringLiteral("A"),
                                     QStringLiteral("What does Figure T-1 show?"));
    put("import_text", QStringLiteral("technician-two"), publishedText(u'T', two));
    put("import_text", QStringLiteral("crlf"), publishedText(u'T', two, "\r\n"));
    // Names a figure once with a hyphen and once without, E7-3 and E73.
    put("import_text", QStringLiteral("extra-figure"),
        publishedText(u'E', question(QStringLiteral("E1A01"), QStringLiteral("B"),
                                     QStringLiteral("Which part of Figure E7-3 is marked?")) +
                                question(QStringLiteral("E1A02"), QStringLiteral("D"),
                                         QStringLiteral("And in Figure E73?"))));
    // The second question is a heading only, with no text, answers or closing tildes.
    put("import_text", QStringLiteral("deleted"),
        publishedText(u'G', question(QStringLiteral("G1A01"), QStringLiteral("A"),
                                     QStringLiteral("What is asked?")) +
                                QStringList{QStringLiteral("G1A02 Question Deleted"), QString()}));
    // The question is 321 characters long, 80 times four and the question mark.
    put("import_text", QStringLiteral("long-question"),
        publishedText(u'T', question(QStringLiteral("T1A01"), QStringLiteral("D"),
                                     QStringLiteral("Why ").repeated(80) + QStringLiteral("?"))));
    QStringList disordered = two;
    // In the first question's eight lines, 2 and 3 are answers A and B, so B now comes first.
    disordered.swapItemsAt(2, 3);
    put("import_text", QStringLiteral("answers-out-of-order"), publishedText(u'T', disordered));
    QByteArray windows = publishedText(u'A', question(QStringLiteral("A1A01"), QStringLiteral("B"),
                                                      QStringLiteral("Caf\u00e9 at 5 \u00b0C?")));
    put("import_text", QStringLiteral("windows-1252"),
        QString::fromUtf8(windows).toLatin1().replace("\xe2\x80\x93", "-"));
    const QString utf16Text = QString::fromUtf8(publishedText(u'T', two));
    // The bytes FF FE are the little-endian byte order mark. The text follows in the host's own
    // 16-bit units, which agree with the mark on a little-endian machine; the size is doubled
    // because it counts units, not bytes.
    QByteArray utf16("\xff\xfe");
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    put("import_text", QStringLiteral("utf-16"), utf16);
    // Bare questions without the lines around them; the third breaks off after its first line of
    // text.
    put("import_text", QStringLiteral("no-end-marker"),
        two.join(u'\n').toUtf8() + "\nT1A03 (B)\nCut short");
    put("import_text", QStringLiteral("empty"), QByteArray());
}

QByteArray png(QRgb colour, int width, int height) {
    return solidPng(colour, width, height, QImage::Format_ARGB32);
}

QByteArray documentXml(const QStringList& paragraphs, const QByteArray& head = QByteArray()) {
    // A given head replaces the XML declaration, which lets a caller put a document type in front
    // of the root element.
    QByteArray xml =
        head.isEmpty() ? QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") : head;
    xml += "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>";
    for (const QString& p : paragraphs) {
        if (p.startsWith(QStringLiteral("[image "))) {
            // "[image rId1]" has 12 characters: skipping the 7 of the prefix and taking 12 - 8 = 4
            // leaves "rId1", the relationship the picture is found by.
            xml += "<w:p><w:r><w:drawing><a:blip r:embed=\"" + p.mid(7, p.size() - 8).toUtf8() +
                   "\"/></w:drawing></w:r></w:p>";
        } else {
            // One question carries a tab, a non-breaking hyphen and a
            // Symbol-font character.
            const QByteArray extras =
                p.startsWith(QStringLiteral("What"))
                    ? "<w:tab/><w:t>x</w:t><w:noBreakHyphen/><w:sym w:font=\"Symbol\" "
                      "w:char=\"F057\"/>"
                    : "";
            // The text is escaped so that a "<" or "&" in it cannot become markup, and the space
            // attribute keeps blanks at its ends.
            xml += "<w:p><w:r><w:t xml:space=\"preserve\">" + p.toHtmlEscaped().toUtf8() +
                   "</w:t>" + extras + "</w:r></w:p>";
        }
    }
    return xml + "</w:body></w:document>";
}

QByteArray relationships(int pictures) {
    QByteArray xml = "<?xml version=\"1.0\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Numbers start at 1 and tie the id to the file name: rId2 leads to media/image2.png.
    for (int i = 1; i <= pictures; ++i)
        xml += "<Relationship Id=\"rId" + QByteArray::number(i) + "\" Target=\"media/image" +
               QByteArray::number(i) + ".png\"/>";
    // Added whatever the count: one target climbs out of the package and the other lies outside it
    // altogether, so neither names a picture in the document.
    xml += "<Relationship Id=\"rIdOut\" Target=\"../../outside.png\"/>"
           "<Relationship Id=\"rIdWeb\" Target=\"http://example.org/a.png\" "
           "TargetMode=\"External\"/>";
    return xml + "</Relationships>";
}

// A seed of the Word target: the members joined by NUL bytes.
QByteArray members(const QList<QByteArray>& parts) {
    return parts.join('\0');
}

void writeZip(const QString& name, const QList<std::pair<QByteArray, QByteArray>>& entries) {
    const QString path = g_root + QStringLiteral("/docx/") + name;
    // The archives do not pass through putOne, so their folder is made here.
    QDir().mkpath(g_root + QStringLiteral("/docx"));
    if (!writeZipArchive(path, entries))
        qFatal("cannot write %s", qPrintable(path));
}

void docxSeeds() {
    const QStringList body{QStringLiteral("SUBELEMENT T1 - Rules - [2 Exam Questions - 1 Group]"),
                           QStringLiteral("T1A - Licence classes"),
                           QStringLiteral("T1A01 (C) [97.1]"),
                           QStringLiteral("What does Figure T-1 show?"),
                           QStringLiteral("A. One"),
                           QStringLiteral("B. Two"),
                           QStringLiteral("C. Three"),
                           QStringLiteral("D. Four"),
                           QStringLiteral("~~"),
                           QStringLiteral("T1A02 (A)"),
                           QStringLiteral("And Figure T-2?"),
                           QStringLiteral("A. One"),
                           QStringLiteral("B. Two"),
                           QStringLiteral("C. Three"),
                           QStringLiteral("D. Four"),
                           QStringLiteral("~~"),
                           QStringLiteral("~~~~End of question pool text~~~~")};
    const QByteArray red = png(qRgb(255, 0, 0), 6, 4);
    // Blue with alpha 80 of 255, so that a picture with partial transparency is covered beside the
    // opaque red one.
    const QByteArray clear = png(qRgba(0, 0, 255, 80), 3, 5);
    // The first picture is used twice, before and after the pool's text, and the second once at
    // the end.
    const QByteArray two =
        documentXml(QStringList{QStringLiteral("[image rId1]")} + body +
                    QStringList{QStringLiteral("[image rId1]"), QStringLiteral("[image rId2]")});
    put("docx", QStringLiteral("two-figures"), members({two, relationships(2), red, clear}));
    // With a count of 0 only the two outside relationships remain, and both pictures point to
    // them.
    put("docx", QStringLiteral("picture-missing"),
        members({documentXml(body + QStringList{QStringLiteral("[image rIdOut]"),
                                                QStringLiteral("[image rIdWeb]")}),
                 relationships(0)}));
    put("docx", QStringLiteral("no-pictures"), members({documentXml(body)}));
    // The document type declares an entity built from another one: b stands for four times a,
    // sixteen letters in all.
    put("docx", QStringLiteral("entity"),
        members({documentXml(body, "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a "
                                   "\"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>")}));
    // Opens 300 paragraphs inside each other and closes none, for the depth of nesting as well as
    // the missing end tags.
    put("docx", QStringLiteral("nested"),
        members({"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                 "main\">" +
                 QByteArray("<w:p>").repeated(300)}));
    put("docx", QStringLiteral("not-xml"), members({"<w:document><w:p>", "<Relationships"}));
    // The same parts as the first seed, but as a real archive under their package paths: rId1
    // leads to the red picture and rId2 to the clear one.
    writeZip(QStringLiteral("archive.docx"), {{"word/document.xml", two},
                                              {"word/_rels/document.xml.rels", relationships(2)},
                                              {"word/media/image1.png", red},
                                              {"word/media/image2.png", clear}});
    // A valid zip archive that lacks the main document part.
    writeZip(QStringLiteral("archive-without-text.docx"), {{"word/styles.xml", "<styles/>"}});
}

// One line of the PDF target's pages: four bytes of geometry, then the text.
QByteArray pdfLine(int left, int gap, int width, int height, const QByteArray& text) {
    // The first byte is made a QByteArray so that each plus appends; two chars added together
    // would give an integer sum.
    return QByteArray(1, char(left)) + char(gap) + char(width) + char(height) + text + '\n';
}

void pdfSeeds() {
    // Three pages, each with a running header and a page number at its
    // edges, questions wrapped onto the next line, a word broken at a hyphen.
    QByteArray pages;
    for (int p = 1; p <= 3; ++p) {
        // A form feed separates pages, so it goes before the second and third but not before the
        // first.
        if (p > 1)
            pages += '\f';
        pages += pdfLine(72, 80, 120, 160, "Technician Class Question Pool");
        // The cast makes the sum a character again, so page 2 gets T1A02.
        pages += pdfLine(72, 400, 240, 160, QByteArray("T1A0") + char('0' + p) + " (C) [97.1]");
        pages += pdfLine(72, 40, 240, 160, "Which of these is the first question of the pool, one");
        // The hyphen ends this line and "enated" begins the next, so the word is whole only after
        // the lines are joined.
        pages += pdfLine(72, 40, 100, 160, "that wraps onto a second line and a hyph-");
        pages += pdfLine(72, 40, 60, 160, "enated word?");
        for (const char* answer : {"A. One", "B. Two", "C. Three", "D. Four", "~~"})
            pages += pdfLine(72, 40, 40, 160, answer);
        pages += pdfLine(290, 255, 20, 160, "Page " + QByteArray::number(p) + " of 3");
    }
    put("pdf", QStringLiteral("three-pages"), pages);
    // The smallest line, with all four geometry bytes zero.
    put("pdf", QStringLiteral("one-line"), pdfLine(0, 0, 0, 0, "~~"));
    // One line with no text at all and one with a single blank.
    put("pdf", QStringLiteral("empty-lines"),
        pdfLine(10, 0, 10, 0, "") + pdfLine(10, 0, 10, 0, " "));

    // A small PDF file: the pool's text, the end marker and one picture.
    QByteArray pdf;
    {
        PdfCanvas canvas(10);
        QPainter& painter = canvas.painter();
        const QStringList lines{
            QStringLiteral("SUBELEMENT T1 - Rules - [1 Exam Question - 1 Group]"),
            QStringLiteral("T1A - Licence classes"),
            QStringLiteral("T1A01 (A)"),
            QStringLiteral("What does Figure T-1 show?"),
            QStringLiteral("A. One"),
            QStringLiteral("B. Two"),
            QStringLiteral("C. Three"),
            QStringLiteral("D. Four"),
            QStringLiteral("~~"),
            QStringLiteral("~~~~End of question pool text~~~~")};
        // The first baseline lies at 60 and each line adds 14, so after ten lines y is 200 and the
        // picture starts at 220, clear of the text.
        int y = 60;
        for (const QString& line : lines) {
            painter.drawText(72, y, line);
            y += 14;
        }
        QImage picture(24, 12, QImage::Format_ARGB32);
        // Only row 6 is drawn, black on a transparent ground, so the picture needs its alpha
        // channel to look right. It is scaled by four each way, from 24 x 12 to 96 x 48.
        picture.fill(Qt::transparent);
        for (int x = 0; x < 24; ++x)
            picture.setPixel(x, 6, qRgb(0, 0, 0));
        painter.drawImage(QRectF(72, y + 20, 96, 48), picture);
        pdf = canvas.finish();
    }
    put("pdf", QStringLiteral("pool.pdf"), pdf);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application is constructed, which picks the platform. Fonts and
    // painting need a QGuiApplication, and offscreen it runs without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Both arguments are required, so argc is 3 with the program's name. A wrong call returns 2
    // and an unreadable sample 1, before any seed is written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <sample NOVICE.TST>\n", argv[0]);
        return 2;
    }
    // Set before the seed functions, which all build their paths from it.
    g_root = QString::fromLocal8Bit(argv[1]);
    QFile sample(QString::fromLocal8Bit(argv[2]));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    poolSeeds(sample.readAll());
    reviewSeeds();
    figureSeeds();
    importTextSeeds();
    docxSeeds();
    pdfSeeds();
    return 0;
}
