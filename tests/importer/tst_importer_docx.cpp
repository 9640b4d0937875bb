// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Word documents: what becomes text in word/document.xml, where the
// pictures come from, and small documents made by the test with the
// layouts that matter: pictures before and after the end of the text, more
// pictures than figure names, a picture missing from the archive, and files
// that are no document.

#include "ImporterFixtures.h"
#include "platform/Bitmap.h"
#include "reader/Docx.h"
#include "support/MadeDocuments.h"
#include "ZipFixtures.h"

using namespace vel::importertest;

namespace {

const char* const documentHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)";
const char* const documentTail = "</w:body></w:document>";

// The characters replaced (<, >, & and the double quote) become entities that XML predefines, so a
// question holding them still gives a well-formed document.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A document of plain paragraphs; a line "[image rIdN]" becomes a paragraph
// holding that picture.
QByteArray documentXml(const QStringList& lines) {
    // Order matters here: paragraphs come out in the order of the lines, so a picture's place in
    // the list decides whether it stands before or after the end of the question text. An empty
    // line still gives a paragraph, with an empty text element.
    QString xml = QString::fromUtf8(documentHead);
    for (const QString& line : lines) {
        // The prefix "[image " is 7 characters and the closing bracket one more, hence mid(7, size
        // - 8): "[image rId1]" has 12 characters, and the 4 from position 7 are "rId1". The id
        // must be one that relationships() gives out.
        if (line.startsWith(QStringLiteral("[image "))) {
            xml += QStringLiteral("<w:p><w:r><w:drawing><a:graphic><a:graphicData><a:blip "
                                  "r:embed=\"%1\"/></a:graphicData></a:graphic></w:drawing></w:r>"
                                  "</w:p>")
                       .arg(line.mid(7, line.size() - 8));
        } else {
            xml += QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>")
                       .arg(escaped(line));
        }
    }
    return (xml + QString::fromUtf8(documentTail)).toUtf8();
}

// Ids are given by position, starting at 1: the first target is rId1, the second rId2. Adding a
// target at the front therefore shifts the picture that each "[image rIdN]" line refers to.
QByteArray relationships(const QStringList& mediaTargets) {
    QByteArray xml =
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (int i = 0; i < mediaTargets.size(); ++i)
        xml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/"
                              "officeDocument/2006/relationships/image\" Target=\"%2\"/>")
                   .arg(i + 1)
                   .arg(mediaTargets[i])
                   .toUtf8();
    return xml + "</Relationships>";
}

// One flat colour for each picture lets a test recognise it after scaling by looking at a single
// pixel, as centreOf() does.
QByteArray solidPicture(QRgb colour, int width = 800, int height = 400) {
    return vel::test::solidPng(colour, width, height);
}

// A Technician pool of three questions naming figures T-1 and T-2.
QStringList poolText() {
    // The questions name T-2 first and T-1 second, the reverse of the numbering. A figure order
    // taken from the questions would therefore swap the two pictures, and the colour checks would
    // notice. T6C03 names no figure, so it must never draw a warning about one.
    QStringList lines{
        QStringLiteral("SUBELEMENT T6 \u2013 COMPONENTS - [1 Exam Question - 1 Group]"),
        QStringLiteral("T6C - Circuit diagrams")};
    lines << block(QStringLiteral("T6C01"), QStringLiteral("A"),
                   QStringLiteral("What is component 1 in figure T-2?"))
          << block(QStringLiteral("T6C02"), QStringLiteral("B"),
                   QStringLiteral("What is component 2 in figure T-1?"))
          << block(QStringLiteral("T6C03"), QStringLiteral("C"), QStringLiteral("What is a fuse?"))
          << QStringLiteral("~~~~End of question pool text~~~~")
          << QStringLiteral("NOTE: The graphics are on the following pages.");
    return lines;
}

// The alpha byte is masked off, so results compare with plain 0xRRGGBB values. A bitmap that
// cannot be loaded gives 0, which is also black; no picture in these tests is black, so a failed
// load cannot pass for an expected colour.
QRgb centreOf(const QString& bmp) {
    const vel::BitmapLoad load = vel::loadBitmap(bmp);
    if (load.outcome != vel::BitmapLoad::Outcome::Loaded)
        return 0;
    return load.image.pixel(load.image.width() / 2, load.image.height() / 2) & 0xFFFFFF;
}

} // namespace

// Qt Test runs each private slot as a test of its own and calls a slot with the suffix _data first
// to fill the rows for its namesake. The first tests call the reader's functions directly; the
// later ones write a .docx into a temporary folder, run the whole import and look at the files and
// findings that come out.
class TestImporterDocx : public QObject {
    Q_OBJECT
private slots:
    void textOfTheDocument_data();
    void textOfTheDocument();
    void malformedDocumentText();
    void relationshipTargets_data();
    void relationshipTargets();
    void picturesAfterTheTextAreTheFigures();
    void morePicturesThanFigureNames();
    void aPictureMissingFromTheArchive();
    void aGivenPictureReplacesTheDocuments();
    void filesThatAreNoDocument_data();
    void filesThatAreNoDocument();
};

// Each body is a fragment that textOfTheDocument() places between documentHead and documentTail.
// The column names and types must match its QFETCH lines, and the last column is the number of
// symbols that could not be translated.
void TestImporterDocx::textOfTheDocument_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("unknownSymbols");
    // Two runs in one paragraph give one line without a separator, and the blank at the end is
    // kept: "Fig" and "ure T-1 " make "Figure T-1 ".
    QTest::newRow("runs are joined") << "<w:p><w:r><w:t>Fig</w:t></w:r><w:r><w:t "
                                        "xml:space=\"preserve\">ure T-1 </w:t></w:r></w:p>"
                                     << QStringList{"Figure T-1 "} << 0;
    // The element w:tab has two meanings: inside w:pPr it defines a tab stop, inside a run it is a
    // character. Counting both would put an extra blank before the "a".
    QTest::newRow("a tab is a blank, tab stops are not")
        << "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
           "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>"
        << QStringList{"a b"} << 0;
    // The non-breaking hyphen must become a real "-", or the id E7-3 would be read as E73; the
    // optional hyphen must vanish, or "coax" would be split.
    QTest::newRow("non-breaking hyphen, optional hyphen")
        << "<w:p><w:r><w:t>E7</w:t></w:r><w:r><w:noBreakHyphen/><w:t>3 co</w:t><w:softHyphen/>"
           "<w:t>ax</w:t></w:r></w:p>"
        << QStringList{"E7-3 coax"} << 0;
    // Character codes are accepted with the F0 prefix (F0B4, the multiplication sign) and without
    // it (57, the capital omega). The character from another font becomes U+FFFD and is the one
    // counted, so the loss stays visible in the line and in the number.
    QTest::newRow("Symbol font characters")
        << "<w:p><w:r><w:t xml:space=\"preserve\">P = I </w:t><w:sym w:font=\"Symbol\" "
           "w:char=\"F0B4\"/><w:t xml:space=\"preserve\"> E, 50 </w:t><w:sym w:font=\"Symbol\" "
           "w:char=\"57\"/><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/></w:r></w:p>"
        << QStringList{"P = I \u00D7 E, 50 \u03A9\uFFFD"} << 1;
    // A plain break starts a new line, while a page break adds nothing: "two" and "!" stay
    // together as "two!".
    QTest::newRow("line break, page break")
        << "<w:p><w:r><w:t>one</w:t><w:br/><w:t>two</w:t><w:br w:type=\"page\"/><w:t>!</w:t></w:r>"
           "</w:p>"
        << QStringList{"one", "two!"} << 0;
    QTest::newRow("deleted text and field codes are no text")
        << "<w:p><w:del><w:r><w:delText>old </w:delText></w:r></w:del><w:r><w:instrText>PAGE"
           "</w:instrText><w:t>new</w:t></w:r></w:p>"
        << QStringList{"new"} << 0;
    // Both branches carry the same text for different readers of the format, so reading Choice and
    // Fallback alike would give "boxbox".
    QTest::newRow("alternative content is read once")
        << "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>box</w:t></mc:Choice>"
           "<mc:Fallback><w:t>box</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>"
        << QStringList{"box"} << 0;
    // A line is finished when its paragraph closes, so the inner one comes out first. The outer
    // text must survive the interruption: "outer" is kept and " text" is added to it afterwards.
    QTest::newRow("a paragraph in a text box is a line of its own")
        << "<w:p><w:r><w:t>outer</w:t><w:txbxContent><w:p><w:r><w:t>inner</w:t></w:r></w:p>"
           "</w:txbxContent><w:t> text</w:t></w:r></w:p>"
        << QStringList{"inner", "outer text"} << 0;
    // Both spellings of an empty paragraph, self-closed and with an end tag, count as an empty
    // line.
    QTest::newRow("empty paragraphs stay")
        << "<w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p><w:p></w:p>" << QStringList{"", "x", ""} << 0;
}

void TestImporterDocx::textOfTheDocument() {
    QFETCH(QString, body);
    QFETCH(QStringList, lines);
    QFETCH(int, unknownSymbols);
    const QByteArray xml = QByteArray(documentHead) + body.toUtf8() + QByteArray(documentTail);
    DocxText text;
    QString error;
    QVERIFY2(readDocumentXml(xml, text, error), qPrintable(error));
    QCOMPARE(text.lines, lines);
    QCOMPARE(text.unknownSymbols, unknownSymbols);
}

void TestImporterDocx::malformedDocumentText() {
    DocxText text;
    QString error;
    // The w:r end tag arrives while w:t is still open. Only the start of the message is compared,
    // so the column and the parser's own wording may change without breaking the test.
    QVERIFY(
        !readDocumentXml(QByteArray(documentHead) + "<w:p><w:r><w:t>x</w:r></w:p>", text, error));
    QVERIFY2(error.startsWith(QStringLiteral("word/document.xml is not well-formed XML (line 1")),
             qPrintable(error));
}

// Targets are resolved against the folder word/, unless a leading slash makes them start at the
// root of the archive. One ".." from word/ reaches the root, as in media/x.png; a second would
// leave the archive, and the answer is then an empty name. Backslashes count as separators.
void TestImporterDocx::relationshipTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("member");
    QTest::newRow("relative") << "media/image1.png"
                              << "word/media/image1.png";
    QTest::newRow("absolute") << "/word/media/image1.png"
                              << "word/media/image1.png";
    QTest::newRow("up one") << "../media/x.png"
                            << "media/x.png";
    QTest::newRow("out of the archive") << "../../x.png"
                                        << "";
    QTest::newRow("backslashes") << "media\\image2.jpeg"
                                 << "word/media/image2.jpeg";
}

void TestImporterDocx::relationshipTargets() {
    QFETCH(QString, target);
    QFETCH(QString, member);
    QCOMPARE(relationshipMember(target), member);
}

void TestImporterDocx::picturesAfterTheTextAreTheFigures() {
    // A picture before the end of the text (a logo) is no figure; the two
    // after it are T-1 and T-2 in their document order, whatever order the
    // questions name them in.
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("pool.docx"));
    // The logo takes rId1 and stands before the first question, so the figures start at rId2. If
    // position in the archive or the id decided, the green logo would become T-1.
    QStringList lines = QStringList{QStringLiteral("[image rId1]")} + poolText();
    // The empty paragraph between the two pictures must not disturb their numbering.
    lines << QStringLiteral("[image rId2]") << QString() << QStringLiteral("[image rId3]");
    writeZip(docx,
             {{QStringLiteral("word/document.xml"), documentXml(lines)},
              {QStringLiteral("word/_rels/document.xml.rels"),
               relationships({"media/logo.png", "media/image1.png", "/word/media/image2.png"})},
              {QStringLiteral("word/media/logo.png"), solidPicture(qRgb(0, 255, 0))},
              {QStringLiteral("word/media/image1.png"), solidPicture(qRgb(255, 0, 0))},
              {QStringLiteral("word/media/image2.png"), solidPicture(qRgb(0, 0, 255), 300, 900)}});
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {docx});
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    QVERIFY2(report.pools.first().warnings.isEmpty(), qPrintable(errors(report)));
    QCOMPARE(report.pools.first().note, QStringLiteral("Word document"));
    // The list is compared as a whole, so a file written for the logo would fail here. The extra
    // parentheses keep the commas inside the braces from being taken as separate macro arguments.
    QCOMPARE(entries(out), (QStringList{"Bitmaps/T-1.bmp", "Bitmaps/T-1.png", "Bitmaps/T-2.bmp",
                                        "Bitmaps/T-2.png", "POOLS/TECH.FCC", "POOLS/TECH.TST"}));
    QCOMPARE(centreOf(QDir(out).filePath(QStringLiteral("Bitmaps/T-1.bmp"))), QRgb(0xFF0000));
    QCOMPARE(centreOf(QDir(out).filePath(QStringLiteral("Bitmaps/T-2.bmp"))), QRgb(0x0000FF));
    // 800 x 400 fits as 512 x 256; 300 x 900 as 107 x 320.
    QCOMPARE(vel::loadBitmap(QDir(out).filePath(QStringLiteral("Bitmaps/T-1.bmp"))).image.size(),
             QSize(512, 256));
    // The height limits this one: 300 x 320 / 900 is 106.67, so the expected width is rounded to
    // 107 rather than cut to 106.
    QCOMPARE(vel::loadBitmap(QDir(out).filePath(QStringLiteral("Bitmaps/T-2.bmp"))).image.size(),
             QSize(107, 320));
    // Beside each, the picture at the document's own resolution, as it is.
    const QImage source1(QDir(out).filePath(QStringLiteral("Bitmaps/T-1.png")), "png");
    const QImage source2(QDir(out).filePath(QStringLiteral("Bitmaps/T-2.png")), "png");
    // The sizes come before the pixels because an image that failed to load has size 0 x 0; the
    // comparison then ends the test before pixel() is asked for a point outside it.
    QCOMPARE(source1.size(), QSize(800, 400));
    QCOMPARE(source2.size(), QSize(300, 900));
    QCOMPARE(source1.pixel(400, 200), qRgb(255, 0, 0));
    QCOMPARE(source2.pixel(150, 450), qRgb(0, 0, 255));
}

void TestImporterDocx::morePicturesThanFigureNames() {
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("pool.docx"));
    QStringList lines = poolText();
    // All three pictures follow the text, one more than the names T-1 and T-2, and all three are
    // present in the archive. The count alone must cause the refusal.
    lines << QStringLiteral("[image rId1]") << QStringLiteral("[image rId2]")
          << QStringLiteral("[image rId3]");
    writeZip(docx, {{QStringLiteral("word/document.xml"), documentXml(lines)},
                    {QStringLiteral("word/_rels/document.xml.rels"),
                     relationships({"media/1.png", "media/2.png", "media/3.png"})},
                    {QStringLiteral("word/media/1.png"), solidPicture(qRgb(255, 0, 0))},
                    {QStringLiteral("word/media/2.png"), solidPicture(qRgb(0, 255, 0))},
                    {QStringLiteral("word/media/3.png"), solidPicture(qRgb(0, 0, 255))}});
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {docx});
    QCOMPARE(report.exitCode, int(ExitWritten));
    // Which picture is which cannot be told: none is written, and each
    // reference is reported.
    QCOMPARE(entries(out), (QStringList{"POOLS/TECH.FCC", "POOLS/TECH.TST"}));
    const QList<Finding>& w = report.pools.first().warnings;
    // A failed comparison leaves the function, so the indexes 0 to 2 below are used only when
    // three findings exist.
    QCOMPARE(w.size(), 3);
    // The finding about the document as a whole has an empty id and comes first; the two for the
    // questions that name a figure follow in pool order.
    QCOMPARE(w[0],
             (Finding{QString(), QStringLiteral("the document holds 3 pictures after its text "
                                                "for 2 figure names (T-1, T-2): as it cannot "
                                                "be told which is which, none is written")}));
    QCOMPARE(w[1].id, QStringLiteral("T6C01"));
    QCOMPARE(w[2].id, QStringLiteral("T6C02"));
}

void TestImporterDocx::aPictureMissingFromTheArchive() {
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("pool.docx"));
    QStringList lines = poolText();
    lines << QStringLiteral("[image rId1]") << QStringLiteral("[image rId2]");
    // The relationship for rId1 points to media/gone.png, but no such member is put into the
    // archive. The document text and the relationships themselves are intact.
    writeZip(docx, {{QStringLiteral("word/document.xml"), documentXml(lines)},
                    {QStringLiteral("word/_rels/document.xml.rels"),
                     relationships({"media/gone.png", "media/2.png"})},
                    {QStringLiteral("word/media/2.png"), solidPicture(qRgb(0, 0, 255))}});
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {docx});
    // A picture that cannot be read costs only that figure: the import still counts as written,
    // and the pool files are there.
    QCOMPARE(report.exitCode, int(ExitWritten));
    // The missing picture keeps its place: the next one is still T-2.
    QCOMPARE(entries(out), (QStringList{"Bitmaps/T-2.bmp", "Bitmaps/T-2.png", "POOLS/TECH.FCC",
                                        "POOLS/TECH.TST"}));
    QCOMPARE(centreOf(QDir(out).filePath(QStringLiteral("Bitmaps/T-2.bmp"))), QRgb(0x0000FF));
    const QString all = errors(report);
    QVERIFY2(
        all.contains(QStringLiteral("figure T-1: its picture word/media/gone.png cannot be "
                                    "read (the document does not hold it); it is not written")),
        qPrintable(all));
    // The gap is reported a second time from the question's side: T6C02 is the one that asks for
    // T-1. T6C01 asks for T-2, which was written.
    QVERIFY(
        all.contains(QStringLiteral("T6C02: \"figure T-1\" names figure T-1, for which there is "
                                    "no picture")));
}

void TestImporterDocx::aGivenPictureReplacesTheDocuments() {
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("pool.docx"));
    QStringList lines = poolText();
    lines << QStringLiteral("[image rId1]") << QStringLiteral("[image rId2]");
    writeZip(docx, {{QStringLiteral("word/document.xml"), documentXml(lines)},
                    {QStringLiteral("word/_rels/document.xml.rels"),
                     relationships({"media/1.png", "media/2.png"})},
                    {QStringLiteral("word/media/1.png"), solidPicture(qRgb(255, 0, 0))},
                    {QStringLiteral("word/media/2.png"), solidPicture(qRgb(0, 0, 255))}});
    // First the document's own, each with its picture at its resolution.
    const QString out = dir.filePath(QStringLiteral("program"));
    // This run has to succeed first, since the second one imports into the same folder and must
    // remove a file that this one left there.
    QCOMPARE(importInto(out, {docx}).exitCode, int(ExitWritten));
    QCOMPARE(entries(out), (QStringList{"Bitmaps/T-1.bmp", "Bitmaps/T-1.png", "Bitmaps/T-2.bmp",
                                        "Bitmaps/T-2.png", "POOLS/TECH.FCC", "POOLS/TECH.TST"}));
    // A picture given for T-1 replaces it: the BMP is the given one, and
    // the document's PNG of it goes, in the same transaction.
    ImportOptions options;
    // The name is given in lower case on purpose and must still match T-1; the file written keeps
    // the spelling T-1.bmp.
    options.figures.append({QStringLiteral("t-1"), writeFile(dir.path(), QStringLiteral("mine.png"),
                                                             solidPicture(qRgb(0, 255, 0)))});
    const ImportReport report = importInto(out, {docx}, options);
    QVERIFY2(report.exitCode == ExitWritten, qPrintable(errors(report)));
    // T-1.png is gone because it would show the document's red picture beside the given green one.
    // T-2, for which nothing was given, keeps both of its files.
    QCOMPARE(entries(out), (QStringList{"Bitmaps/T-1.bmp", "Bitmaps/T-2.bmp", "Bitmaps/T-2.png",
                                        "POOLS/TECH.FCC", "POOLS/TECH.TST"}));
    QCOMPARE(centreOf(QDir(out).filePath(QStringLiteral("Bitmaps/T-1.bmp"))), QRgb(0x00FF00));
    QCOMPARE(centreOf(QDir(out).filePath(QStringLiteral("Bitmaps/T-2.bmp"))), QRgb(0x0000FF));
}

// The kind selects what filesThatAreNoDocument() writes, and the message is a part that the error
// must contain. Some messages stop early, such as "cannot find ", because what follows is not
// fixed by this test.
void TestImporterDocx::filesThatAreNoDocument_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a zip without the document") << "zip"
                                                << "is no Word document: the archive holds "
                                                   "no word/document.xml";
    QTest::newRow("a damaged zip") << "damaged"
                                   << "is no Word document: ";
    QTest::newRow("bytes that are no text") << "binary"
                                            << "is neither a Word document (.docx) nor "
                                               "a text file";
    QTest::newRow("a file that is not there") << "missing"
                                              << "cannot find ";
    QTest::newRow("malformed document text") << "xml"
                                             << "word/document.xml is not well-formed XML";
}

void TestImporterDocx::filesThatAreNoDocument() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pool.docx"));
    // The kind "missing" matches no branch, so no file is created for it. The binary case passes
    // its length because its second byte is zero, where a plain C string would end. The xml case
    // is a proper archive whose document never closes its elements, so it gets past the archive
    // checks and fails in the parser.
    if (kind == u"zip")
        writeZip(path, {{QStringLiteral("other.xml"), QByteArray("<x/>")}});
    else if (kind == u"damaged")
        writeFile(dir.path(), QStringLiteral("pool.docx"), QByteArray("PK\x03\x04 not really", 16));
    else if (kind == u"binary")
        writeFile(dir.path(), QStringLiteral("pool.docx"), QByteArray("\x01\x00\x02", 3));
    else if (kind == u"xml")
        writeZip(path, {{QStringLiteral("word/document.xml"), QByteArray("<w:document><w:body>")}});
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {path});
    QCOMPARE(report.exitCode, int(ExitFailed));
    // One bad file gives exactly one error, not a chain of follow-up messages.
    QCOMPARE(report.errors.size(), 1);
    QVERIFY2(report.errors.first().contains(message), qPrintable(report.errors.first()));
    // A failed import must leave nothing behind, not even an empty output folder.
    QVERIFY(!QFileInfo::exists(out));
}

// The main function without a GUI is enough, as QImage needs no window system. The .moc include
// below is needed because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestImporterDocx)
#include "tst_importer_docx.moc"
