// SPDX-License-Identifier: GPL-3.0-or-later
// Pools published as PDF files: lines joined back into paragraphs, page
// furniture left out, the pictures of the image objects in every colour
// space and mask, in the order the pages draw them, and damaged files
// refused. The PDF files are made here: text laid out by QPdfWriter, image
// objects written with QPDF.

#include "importer/Charset.h"
#include "importer/Figures.h"
#include "importer/PublishedText.h"
#include "ImporterFixtures.h"
#include "reader/Pdf.h"
#include "reader/PdfImages.h"
#include "reader/ReadInput.h"
#include "support/MadeDocuments.h"

#include <QPainter>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <QPdfWriter>
#include <QRandomGenerator>

using namespace vel::importertest;

namespace {

// What a page adds around the text.
enum Furniture { NoFurniture = 0, Header = 1, Footer = 2, PageNumber = 4 };

// Drawings for the figure pages: black lines on a transparent ground.
QImage lineDrawing(bool horizontal) {
    // The ground is transparent so that a test can tell whether the importer lays a figure on
    // white. The two drawings differ in the direction of the line, which lets
    // figuresFromTheLastPages tell T-1 from T-2.
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 6));
    if (horizontal)
        p.drawLine(20, 100, 280, 100);
    else
        p.drawLine(150, 20, 150, 180);
    return image;
}

// acrossPages counts paragraphs, not page breaks: one running over two breaks still counts once. A
// test that needs such a paragraph must check that the count is above 0.
struct LaidOut {
    QByteArray pdf;
    int acrossPages = 0; // paragraphs wrapped onto the next page
};

// Lays paragraphs out on letter pages in points, wrapped at blanks to the
// text's width; an empty paragraph is a blank line. Pictures follow on a
// last page, one below the other.
LaidOut layOut(const QStringList& paragraphs, int furniture, const QList<QImage>& pictures = {}) {
    LaidOut out;
    vel::test::PdfCanvas canvas(10);
    QPdfWriter& writer = canvas.writer();
    QPainter& painter = canvas.painter();
    const QFont font = painter.font();
    // Measured for the PDF writer and not the screen, so that the widths used for wrapping are
    // those of the text as it is painted.
    const QFontMetricsF metrics(font, &writer);
    const double left = 72;
    // On a letter page of 612 x 792 points this leaves 72 points on each side: 72 + 468 = 540
    // across, and from 72 to 720 down.
    const double width = 468;
    const double top = 72;
    const double bottom = 720;
    const double spacing = metrics.lineSpacing();
    int page = 1;
    // Draws the page's furniture in the margins above 72 and below 720, clear of the text. It has
    // to run once after each new page, and it puts the text's font back because the painter keeps
    // the last one set. The page number is captured by reference, so it is the current one.
    auto furnish = [&] {
        QFont small = font;
        small.setPixelSize(8);
        painter.setFont(small);
        if (furniture & Header)
            painter.drawText(QRectF(0, 30, 612, 12), Qt::AlignHCenter,
                             QStringLiteral("Practice Pool 2026-2030 - Element 2"));
        // The footer differs from page to page by its number alone, so leaving it out takes more
        // than comparing whole lines for equality.
        if (furniture & Footer)
            painter.drawText(
                QRectF(72, 750, 300, 12), Qt::AlignLeft,
                QStringLiteral("Released by the publisher, page %1 of the pool").arg(page));
        if (furniture & PageNumber)
            painter.drawText(QRectF(0, 765, 612, 12), Qt::AlignHCenter, QString::number(page));
        painter.setFont(font);
    };
    furnish();
    double y = top;
    // Moves one line down and starts a new page when the next line would no longer fit above the
    // bottom. Returns true just in that case, which is how the wrapping below learns that a
    // paragraph crossed a page.
    auto nextLine = [&] {
        y += spacing;
        if (y + spacing > bottom) {
            writer.newPage();
            ++page;
            furnish();
            y = top;
            return true;
        }
        return false;
    };
    // Wraps greedily: words are added until the next would pass the width. A blank paragraph draws
    // nothing and only moves down a line.
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            nextLine();
            continue;
        }
        const QStringList words = paragraph.split(u' ');
        QString line;
        bool wrapped = false;
        for (const QString& word : words) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            // The check for an empty line keeps a word wider than the text from drawing an empty
            // line before it; such a word gets a line to itself.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                // y is the top of the line while drawText takes the baseline, hence the ascent.
                painter.drawText(QPointF(left, y + metrics.ascent()), line);
                // Only a break inside the paragraph counts. The move after its last line, at the
                // end of the loop, may also start a page, but then the paragraph itself is whole.
                if (nextLine())
                    wrapped = true;
                line = word;
            } else {
                line = longer;
            }
        }
        // The loop draws a line when the next word does not fit, so the last line is still waiting
        // here.
        painter.drawText(QPointF(left, y + metrics.ascent()), line);
        out.acrossPages += wrapped ? 1 : 0;
        nextLine();
    }
    // Pictures get a page of their own, so they stand after the end of the text. Each is 160
    // points high at steps of 200: tops at 72, 272 and 472. A fourth would run from 672 to 832,
    // past the page's 792.
    if (!pictures.isEmpty()) {
        writer.newPage();
        ++page;
        furnish();
        double at = top;
        for (const QImage& picture : pictures) {
            painter.drawImage(QRectF(left, at, 240, 160), picture);
            at += 200;
        }
    }
    out.pdf = canvas.finish();
    return out;
}

// A pool whose questions and answers are long enough to wrap, some onto
// the next page; questions 3 and 5 name figures when figures is set.
QStringList wrappingPool(int questions, bool figures = false) {
    QStringList lines{QStringLiteral("SUBELEMENT T1 - COMMISSION'S RULES - [6 Exam Questions - "
                                     "6 Groups]"),
                      QString(),
                      QStringLiteral("T1A - Purpose and permissible use of the Amateur Radio "
                                     "Service; Operator/primary station license grant; Meanings "
                                     "of basic terms used in FCC rules; Interference"),
                      QString()};
    // Numbers are padded to two digits, so question 7 is T1A07. The right answer goes round with
    // the number: 1 has B, 2 has C, 3 has D and 4 has A, so a key given to the wrong question
    // shows.
    for (int q = 1; q <= questions; ++q) {
        QString text = QStringLiteral("Which of the following statements about question number "
                                      "%1 is true when the station is operated under the rules "
                                      "that apply to it, and the operator is present")
                           .arg(q);
        // Question 3 names T-2 and question 5 names T-1. The text thus names the figures in the
        // opposite order to their numbers, which figuresFromTheLastPages relies on.
        if (figures && (q == 3 || q == 5))
            text += QStringLiteral(" at the point marked 2 in Figure T-%1?").arg(q == 3 ? 2 : 1);
        else
            text += u'?';
        lines << vel::importertest::block(
            QStringLiteral("T1A%1").arg(q, 2, 10, QLatin1Char('0')), QString(QChar(u'A' + q % 4)),
            text,
            {QStringLiteral("A. The first answer, which is long enough to run well past the "
                            "right edge of the text onto a second line of its own"),
             QStringLiteral("B. Two"), QStringLiteral("C. Three"),
             QStringLiteral("D. All these choices are correct")});
    }
    // The note after the end line checks that text behind the pool's end does not become part of
    // the last question.
    lines << QStringLiteral("~~~~End of question pool text~~~~") << QString()
          << QStringLiteral("NOTE: the graphics follow.");
    return lines;
}

QString writePdf(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    return writeFile(dir.path(), name, bytes);
}

// A one-page PDF made with QPDF that draws the image objects given, by name,
// in the order given, each on a band of the page from its top.
struct ImageObject {
    // Written with its leading slash, as both the key in the resource dictionary and the operand
    // of the Do operator.
    std::string name;
    std::string dict; // the stream dictionary, without << >>
    std::string data;
    std::string formOf; // draw it inside a form object of this name
};

// Some colour spaces and masks need a stream of their own, which a dictionary written as text
// cannot hold. For these the caller writes a name such as /Space in dict and passes that name as
// spaceKey with a function that makes the object in this PDF.
QByteArray imagePdf(const QList<ImageObject>& images, QPDFObjectHandle (*space)(QPDF&) = nullptr,
                    std::string spaceKey = std::string()) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    std::string content;
    double y = 700;
    for (const ImageObject& image : images) {
        QPDFObjectHandle stream = pdf.newStream(image.data);
        // The dictionary is parsed on its own first and copied into the stream's below, because a
        // stream already has a dictionary and its entries are set one by one.
        QPDFObjectHandle dict =
            QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image " + image.dict + " >>");
        // The name spaceKey stands for an object that space makes.
        for (const std::string& key : dict.getKeys()) {
            if (space && dict.getKey(key).isName() && dict.getKey(key).getName() == spaceKey)
                dict.replaceKey(key, space(pdf));
        }
        for (const std::string& key : dict.getKeys())
            stream.getDict().replaceKey(key, dict.getKey(key));
        // An image fills the unit square, and this matrix makes it 100 x 50 points with its lower
        // edge at y. The first reaches from 700 to 750 counted from the bottom of a 792 point
        // page, so its top is 42 points below the page's; with steps of 80 the next tops are at
        // 122 and 202.
        const std::string place = "100 0 0 50 100 " + std::to_string(int(y)) + " cm";
        if (image.formOf.empty()) {
            xobjects.replaceKey(image.name, stream);
            // q and Q save and restore the graphics state; without them each matrix would multiply
            // onto the one before and the images would not stand where the tests expect.
            content += "q " + place + " " + image.name + " Do Q\n";
        } else {
            // The image is listed in the form's own resources and not in the page's, so a reader
            // finds it only by going into the form. The page's content names just the form.
            QPDFObjectHandle form = pdf.newStream("q 1 0 0 1 0 0 cm " + image.name + " Do Q");
            QPDFObjectHandle inner = QPDFObjectHandle::newDictionary();
            inner.replaceKey(image.name, stream);
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/XObject", inner);
            form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            // The form's box clips what it draws. The image fills the unit square, so this box
            // shows all of it.
            form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 1 1]"));
            form.getDict().replaceKey("/Resources", resources);
            xobjects.replaceKey(image.formOf, form);
            content += "q " + place + " " + image.formOf + " Do Q\n";
        }
        // PDF coordinates grow upwards, so subtracting puts the next image further down the page.
        y -= 80;
    }
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream(content));
    // false adds the page at the end instead of before the first.
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    // The buffer can be fetched only after write() and belongs to the writer's side; the
    // QByteArray copies it, so the result outlives both.
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

// The image objects of a PDF file, decoded, in the order the page draws
// them.
QList<DocumentPicture> picturesOf(const QByteArray& pdf, QString& error) {
    // An empty text with -1 for its end means no text is to be skipped, so pictures are taken from
    // the first page on. The returned bool is dropped; callers check that error is empty instead.
    QList<DocumentPicture> out;
    readPdfPictures(pdf, QStringLiteral("test.pdf"), PdfText{}, -1, out, error);
    return out;
}

// 40 x 20 samples: a dark line across rows 9 to 11, white elsewhere.
bool onLine(int y) {
    // The one definition of where the line is. The makers of the samples and the check of the
    // decoded picture share it, so the two cannot drift apart.
    return y >= 9 && y <= 11;
}

// Rows from the top, left to right. pixel gives the bytes of one whole pixel, so 40 x 20 pixels
// come to 800 bytes for grey and 2400 for RGB.
std::string samples(const std::function<std::string(bool)>& pixel) {
    std::string out;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x)
            out += pixel(onLine(y));
    }
    return out;
}

std::string bitRows(bool darkIsOne) {
    std::string out;
    for (int y = 0; y < 20; ++y) {
        // True when the bits of this row are ones. With darkIsOne false the line is zeros and the
        // rest ones, which is what grey without a Decode array needs, since 0 is black there.
        const bool one = onLine(y) == darkIsOne;
        // 40 bits: 5 bytes a row.
        out += std::string(5, one ? char(0xFF) : char(0));
    }
    return out;
}

// The line here is made by the encoder and not exactly: JPEG loses detail, and rows beside a sharp
// edge may turn out grey. The check of the decoded picture leaves those rows out.
std::string jpegLine() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 9; y <= 11; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

// The profile's data are zero bytes and describe no colours. What can be gone by is /N, the number
// of components: 1 is taken as grey.
QPDFObjectHandle iccGrey(QPDF& pdf) {
    QPDFObjectHandle profile = pdf.newStream(std::string(128, '\0'));
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(1));
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), profile});
}

// As in iccGrey the profile itself is of no use, but here /Alternate names the colour space to
// read the samples in.
QPDFObjectHandle iccAlternateRgb(QPDF& pdf) {
    QPDFObjectHandle profile = pdf.newStream(std::string(128, '\0'));
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    profile.getDict().replaceKey("/Alternate", QPDFObjectHandle::newName("/DeviceRGB"));
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), profile});
}

// The base has one component, so the table holds one byte an entry: index 0 is white (FF) and
// index 1 black (00). The length is given with the string, or the zero byte would be lost.
QPDFObjectHandle indexedOnIccGrey(QPDF& pdf) {
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/Indexed"), iccGrey(pdf),
                                       QPDFObjectHandle::newInteger(1),
                                       QPDFObjectHandle::newString(std::string("\xFF\x00", 2))});
}

// A mask sample of FF is opaque and 0 transparent. Opaque on the line only, it turns a picture
// that is black all over into the black line on white.
QPDFObjectHandle softMask(QPDF& pdf) {
    QPDFObjectHandle mask = pdf.newStream(
        samples([](bool dark) { return std::string(1, dark ? char(0xFF) : char(0)); }));
    for (const auto& [k, v] :
         std::initializer_list<std::pair<const char*, const char*>>{{"/Type", "/XObject"},
                                                                    {"/Subtype", "/Image"},
                                                                    {"/ColorSpace", "/DeviceGray"},
                                                                    {"/Width", "40"},
                                                                    {"/Height", "20"},
                                                                    {"/BitsPerComponent", "8"}})
        mask.getDict().replaceKey(k, QPDFObjectHandle::parse(v));
    return mask;
}

} // namespace

// The tests share no state: each makes its documents in memory or in a temporary folder. The
// exception is the last one, which reads two published documents from disk.
class TestImporterPdf : public QObject {
    Q_OBJECT
private slots:
    void linesJoinedIntoParagraphs_data();
    void linesJoinedIntoParagraphs();
    void furnitureTakesNoTextThatIsNotRepeated();
    void imageObjectsDecodedOnWhite_data();
    void imageObjectsDecodedOnWhite();
    void imageObjectsRefused_data();
    void imageObjectsRefused();
    void imagesInTheOrderTheyAreDrawn();
    void figuresFromTheLastPages_data();
    void figuresFromTheLastPages();
    void damagedFilesRefused_data();
    void damagedFilesRefused();
    void readAheadGivesThePicturesOfThePageOrder_data();
    void readAheadGivesThePicturesOfThePageOrder();
    void publishedPdfReadsAsTheWordDocument();
};

void TestImporterPdf::linesJoinedIntoParagraphs_data() {
    QTest::addColumn<int>("furniture");
    QTest::newRow("bare pages") << int(NoFurniture);
    QTest::newRow("running header") << int(Header);
    QTest::newRow("footer with the page's number in it") << int(Footer);
    QTest::newRow("lone page numbers") << int(PageNumber);
    // The flags are bits, so all three together are 1 + 2 + 4 = 7, and layOut tests each on its
    // own.
    QTest::newRow("header, footer and page numbers") << int(Header | Footer | PageNumber);
}

void TestImporterPdf::linesJoinedIntoParagraphs() {
    QFETCH(int, furniture);
    // Blank lines before the pool move it down until a paragraph runs onto
    // the next page.
    QStringList text = wrappingPool(40);
    LaidOut laid = layOut(text, furniture);
    // Each round puts one more blank line in front and lays the pool out anew, since where
    // paragraphs fall depends on the font of the machine. Twenty tries are the limit.
    for (int lead = 0; lead < 20 && laid.acrossPages == 0; ++lead) {
        text.prepend(QString());
        laid = layOut(text, furniture);
    }
    // Without such a paragraph the test would pass without having tried the join over a page
    // break, so that counts as a failure.
    QVERIFY2(laid.acrossPages > 0, "no paragraph runs onto the next page");
    QTemporaryDir dir;
    const QString path = writePdf(dir, QStringLiteral("pool.pdf"), laid.pdf);
    const InputRead read = readInput(path);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.pools.size(), 1);
    const ParsedText& pdf = read.pools.first().parsed;
    // Parsed from the same paragraphs before they were wrapped, the leading blank lines included.
    // If the lines of the PDF are joined back rightly, both give the same questions.
    const ParsedText expected = parsePublishedText(text);
    QVERIFY2(pdf.refusals.isEmpty(),
             qPrintable(pdf.refusals.isEmpty() ? QString() : pdf.refusals.first().message()));
    QCOMPARE(pdf.warnings.size(), 0);
    // Checked before the loop, which reaches into pdf.questions by the positions of the expected
    // ones.
    QCOMPARE(pdf.questions.size(), 40);
    for (qsizetype i = 0; i < expected.questions.size(); ++i) {
        const Question& a = pdf.questions[i];
        const Question& b = expected.questions[i];
        QCOMPARE(a.id, b.id);
        QCOMPARE(a.text, b.text);
        QVERIFY(a.answers == b.answers);
        QCOMPARE(a.key, b.key);
    }
    QCOMPARE(pdf.titles, expected.titles);
    // The line that ends the pool was found in the PDF too; the pictures after the text depend on
    // it.
    QVERIFY(pdf.endLine >= 0);
}

void TestImporterPdf::furnitureTakesNoTextThatIsNotRepeated() {
    // Lines at the edges that come once, or at other heights, stay; lines
    // that come again at one height go, and so do lone page numbers.
    auto line = [](const QString& text, double top) {
        // Builds a line at a chosen height on the page. Only the text and the height vary, as
        // these are what tells furniture from text in this test.
        return PdfLine{text, QRectF(72, top, 200, 10), 30};
    };
    QList<PdfPage> pages;
    for (int p = 0; p < 5; ++p) {
        // The heading stands at 30 on all five pages and differs only by its number, so it must
        // go. The question numbers move from 80 to 160 and the tildes from 700 to 760, so they
        // must stay, although the tildes' text is the same on each page.
        PdfPage page;
        page.size = QSizeF(612, 792);
        page.lines << line(QStringLiteral("Pool of 2026, page %1").arg(p + 1), 30)
                   << line(QStringLiteral("T1A0%1 (A)").arg(p + 1), 80 + p * 20)
                   << line(QStringLiteral("~~"), 700 + p * 15);
        // In the bottom margin, but on the third page alone: standing at the edge is not enough to
        // be dropped.
        if (p == 2)
            page.lines << line(QStringLiteral("A title only this page has"), 740);
        page.lines << line(QString::number(p + 1), 770);
        pages.append(page);
    }
    // Takes all the pages at once and changes them in place, since a line can be seen to repeat
    // only by comparing pages.
    dropPageFurniture(pages);
    for (int p = 0; p < 5; ++p) {
        QStringList texts;
        for (const PdfLine& l : pages[p].lines)
            texts << l.text;
        QStringList expected{QStringLiteral("T1A0%1 (A)").arg(p + 1), QStringLiteral("~~")};
        if (p == 2)
            expected << QStringLiteral("A title only this page has");
        QCOMPARE(texts, expected);
    }
}

void TestImporterPdf::imageObjectsDecodedOnWhite_data() {
    QTest::addColumn<QByteArray>("pdf");
    // Makes a PDF of a single 40 x 20 image. Each row draws the same picture, a dark line on
    // white, stored in another way, so one check serves them all.
    auto one = [](const std::string& dict, const std::string& data,
                  QPDFObjectHandle (*space)(QPDF&) = nullptr, const std::string& key = {}) {
        return imagePdf({{"/Im0", "/Width 40 /Height 20 " + dict, data, {}}}, space, key);
    };
    // Dark is 0x10 and not 0, so that a line lost to zero bytes elsewhere is not the only way to
    // be dark.
    const auto grey = [](bool dark) { return std::string(1, dark ? char(0x10) : char(0xFF)); };
    QTest::newRow("DeviceRGB") << one(
        "/ColorSpace /DeviceRGB /BitsPerComponent 8", samples([](bool dark) {
            return dark ? std::string("\x10\x10\x10", 3) : std::string("\xFF\xFF\xFF", 3);
        }));
    // The Decode array turns each component round: 0xEF is 239 and becomes 255 - 239 = 16, the
    // same dark as in the row before, and 0 becomes 255.
    QTest::newRow("DeviceRGB, Decode [1 0 1 0 1 0]") << one(
        "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 1 0 1 0]", samples([](bool dark) {
            return dark ? std::string("\xEF\xEF\xEF", 3) : std::string("\0\0\0", 3);
        }));
    QTest::newRow("DeviceGray") << one("/ColorSpace /DeviceGray /BitsPerComponent 8",
                                       samples(grey));
    QTest::newRow("DeviceGray, 1 bit")
        << one("/ColorSpace /DeviceGray /BitsPerComponent 1", bitRows(false));
    // With Decode [1 0] a one bit is black, so the bits are those of the row before turned round.
    QTest::newRow("DeviceGray, Decode [1 0]")
        << one("/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]", bitRows(true));
    // Cyan, magenta and yellow are 0 and only black carries the line: 0xF0 is 240 of 255, so about
    // 94 per cent black. No ink at all is white, the reverse of RGB.
    QTest::newRow("DeviceCMYK") << one(
        "/ColorSpace /DeviceCMYK /BitsPerComponent 8", samples([](bool dark) {
            return std::string(3, '\0') + std::string(1, dark ? char(0xF0) : char(0));
        }));
    // The samples are indexes into a table of two RGB colours: 0 gives FFFFFF and 1 gives 101010.
    // The 1 after the base is the highest index, not the number of entries.
    QTest::newRow("Indexed on RGB")
        << one("/ColorSpace [/Indexed /DeviceRGB 1 <FFFFFF101010>] /BitsPerComponent 8",
               samples([](bool dark) { return std::string(1, dark ? char(1) : char(0)); }));
    // The bits are indexes here: the line's ones pick entry 1 of indexedOnIccGrey, which is black.
    QTest::newRow("Indexed on ICC-based grey, 1 bit")
        << one("/ColorSpace /Space /BitsPerComponent 1", bitRows(true), indexedOnIccGrey, "/Space");
    QTest::newRow("ICC-based grey (N 1)")
        << one("/ColorSpace /Space /BitsPerComponent 8", samples(grey), iccGrey, "/Space");
    QTest::newRow("ICC-based with its alternate")
        << one("/ColorSpace /Space /BitsPerComponent 8", samples([](bool dark) {
                   return dark ? std::string("\x10\x10\x10", 3) : std::string("\xFF\xFF\xFF", 3);
               }),
               iccAlternateRgb, "/Space");
    // Samples of 16 bits have their high byte first, so 0x1000 is about a sixteenth of full white
    // and dark enough for the check.
    QTest::newRow("16 bits a sample")
        << one("/ColorSpace /DeviceGray /BitsPerComponent 16", samples([](bool dark) {
                   return dark ? std::string("\x10\x00", 2) : std::string("\xFF\xFF", 2);
               }));
    // Black everywhere: only the soft mask shows the line; without it the
    // picture would be black all over.
    QTest::newRow("soft mask over black")
        << one("/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask /Mask", std::string(800, '\0'),
               softMask, "/Mask");
    QTest::newRow("soft mask over black, RGB")
        << one("/ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask /Mask", std::string(2400, '\0'),
               softMask, "/Mask");
    // In a stencil mask a 0 bit lets the picture through and a 1 bit hides it, the other way round
    // from a soft mask. bitRows(false) gives zeros on the line, so the black shows there and the
    // rest is left white.
    QTest::newRow("stencil mask over black") << imagePdf(
        {{"/Im0",
          "/Width 40 /Height 20 /ColorSpace /DeviceGray /BitsPerComponent 8 /Mask "
          "/Stencil",
          std::string(800, '\0'),
          {}}},
        [](QPDF& pdf) {
            QPDFObjectHandle m = pdf.newStream(bitRows(false));
            m.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(40));
            m.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(20));
            // Marks the stream as a mask of one bit a sample, which is why it has neither a colour
            // space nor a number of bits.
            m.getDict().replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
            return m;
        },
        "/Stencil");
    // The array is a range of sample values to hide. 0xF0 is 240 and lies between 200 and 255, so
    // the ground drops out; the line's 0 lies outside and stays.
    QTest::newRow("colour key over black")
        << one("/ColorSpace /DeviceGray /BitsPerComponent 8 /Mask [200 255]",
               samples([](bool dark) { return std::string(1, dark ? char(0) : char(0xF0)); }));
    // The stream's data are a complete JPEG file, which is what the DCTDecode filter stands for.
    QTest::newRow("JPEG") << one("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                                 jpegLine());
}

void TestImporterPdf::imageObjectsDecodedOnWhite() {
    QFETCH(QByteArray, pdf);
    QString error;
    const QList<DocumentPicture> pictures = picturesOf(pdf, error);
    // error speaks of the file as a whole and problem of one picture. Both must be empty before
    // there is a picture to look at.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pictures.size(), 1);
    QVERIFY2(pictures.first().problem.isEmpty(), qPrintable(pictures.first().problem));
    const QImage image = imageOf(pictures.first().picture);
    QCOMPARE(image.size(), QSize(40, 20));
    for (int y = 0; y < 20; ++y) {
        // Steps of 13 look at columns 0, 13, 26 and 39, so both edges are covered, where a wrong
        // row length would show first.
        for (int x = 0; x < 40; x += 13) {
            const int grey = qGray(image.pixel(x, y));
            if (onLine(y))
                QVERIFY2(grey < 80,
                         qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(grey)));
            else if (y < 7 || y > 13)
                QVERIFY2(grey > 220,
                         qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(grey)));
        }
    }
}

void TestImporterPdf::imageObjectsRefused_data() {
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("problem");
    auto one = [](const std::string& dict, const std::string& data) {
        return imagePdf({{"/Im0", dict, data, {}}});
    };
    // All 20000 samples are there, so the width is the one thing wrong.
    QTest::newRow("wider than the importer takes")
        << one("/Width 20000 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
               std::string(20000, '\0'))
        << QStringLiteral("larger than the importer takes");
    // 40 x 20 samples of one byte need 800 bytes and the stream has 100.
    QTest::newRow("data cut short")
        << one("/Width 40 /Height 20 /ColorSpace /DeviceGray /BitsPerComponent 8",
               std::string(100, '\0'))
        << QStringLiteral("cut short");
    // The message must name the colour space that is not read. The 32 bytes are right for 4 x 4
    // pixels of two components, so the data give no other reason.
    QTest::newRow("colour space not read") << one("/Width 4 /Height 4 /ColorSpace [/DeviceN [/A "
                                                  "/B] /DeviceGray << /FunctionType 2 >>] "
                                                  "/BitsPerComponent 8",
                                                  std::string(32, '\0'))
                                           << QStringLiteral("/DeviceN");
    QTest::newRow("JPEG 2000") << one("/Width 4 /Height 4 /Filter /JPXDecode", std::string(32, 'x'))
                               << QStringLiteral("JPXDecode");
    // 16 bytes of picture whose data inflates to 100 KB: the bound is told
    // in kilobytes, not as "0 MB".
    const QByteArray inflated = qCompress(QByteArray(100 * 1024, '\0'), 9).mid(4);
    // qCompress puts a length of 4 bytes in front of its data; cutting it off leaves the plain
    // zlib stream that FlateDecode expects.
    QTest::newRow("data that decodes to far more than the picture needs")
        << one("/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter "
               "/FlateDecode",
               inflated.toStdString())
        << QStringLiteral("its data decodes to more than 4 KB");
    // PDF allows 1, 2, 4, 8 and 16 bits a component, so 3 has no meaning to fall back on.
    QTest::newRow("three bits a sample")
        << one("/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 3",
               std::string(32, '\0'))
        << QStringLiteral("3 bits");
}

void TestImporterPdf::imageObjectsRefused() {
    QFETCH(QByteArray, pdf);
    QFETCH(QString, problem);
    QString error;
    const QList<DocumentPicture> pictures = picturesOf(pdf, error);
    // A bad image object is no error of the file: the picture is still listed, with null data and
    // its problem, so that a report can name it.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pictures.size(), 1);
    QVERIFY(pictures.first().picture.isNull());
    QVERIFY2(pictures.first().problem.contains(problem), qPrintable(pictures.first().problem));
}

void TestImporterPdf::imagesInTheOrderTheyAreDrawn() {
    // Drawn as /Im10, then /Im2 inside a form object, then /Im1: the order
    // of drawing, not of the names.
    const std::string dict = "/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8";
    // Sorted by text the names would come as /Im1, /Im10, /Im2 and by number as 1, 2, 10. The
    // order drawn is neither, so a reader going through the resource dictionary fails here.
    const QByteArray pdf = imagePdf({{"/Im10", dict, std::string(4, '\0'), {}},
                                     {"/Im2", dict, std::string(4, '\0'), "/Fm0"},
                                     {"/Im1", dict, std::string(4, '\0'), {}}});
    QString error;
    QList<DocumentPicture> pictures = picturesOf(pdf, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList names;
    for (const DocumentPicture& p : pictures)
        names << p.relId;
    // The picture in the form appears under its own name /Im2 and not as /Fm0, and in the place
    // where the form was drawn.
    QCOMPARE(names, (QStringList{QStringLiteral("/Im10"), QStringLiteral("/Im2"),
                                 QStringLiteral("/Im1")}));

    // On the page where the text ends, only what stands below its end: the
    // images stand at 42, 122 and 202 points from the top.
    PdfText text;
    // A text of a single line that is also the pool's end, placed 100 points down the first page.
    // The image at 42 ends at 92 and is left out; those at 122 and 202 remain.
    text.lines << QStringLiteral("~~~~End of question pool text~~~~");
    text.places << PdfPlace{0, 100};
    pictures.clear();
    QVERIFY(readPdfPictures(pdf, QStringLiteral("t.pdf"), text, 0, pictures, error));
    names.clear();
    for (const DocumentPicture& p : pictures) {
        names << p.relId;
        QCOMPARE(p.position, 1);
    }
    QCOMPARE(names, (QStringList{QStringLiteral("/Im2"), QStringLiteral("/Im1")}));
}

void TestImporterPdf::figuresFromTheLastPages_data() {
    QTest::addColumn<int>("pictures");
    QTest::newRow("one picture for each figure name") << 2;
    QTest::newRow("a picture more than there are names") << 3;
}

void TestImporterPdf::figuresFromTheLastPages() {
    QFETCH(int, pictures);
    // The pictures follow the order of the names: T-1, then T-2, although
    // the text names T-2 first. T-1 is a horizontal line, T-2 a vertical.
    QList<QImage> drawings{lineDrawing(true), lineDrawing(false)};
    if (pictures == 3)
        drawings << lineDrawing(true);
    // The furniture is drawn on the picture page as well, so it must not be mistaken for pool text
    // or disturb the figures.
    const LaidOut laid = layOut(wrappingPool(6, true), Header | PageNumber, drawings);
    QTemporaryDir dir;
    const QString path = writePdf(dir, QStringLiteral("figures.pdf"), laid.pdf);
    const QString out = dir.filePath(QStringLiteral("program"));
    const ImportReport report = importInto(out, {path});
    QCOMPARE(report.exitCode, int(ExitWritten));
    // With three pictures for two names there is no telling which belongs to which, so none is
    // written. The pool still is, and the report names the questions that go without their figure.
    if (pictures != 2) {
        QCOMPARE(entries(out + QStringLiteral("/Bitmaps")), QStringList());
        QVERIFY(errors(report).contains(QStringLiteral("3 pictures after its text for 2 figure")));
        QVERIFY(errors(report).contains(QStringLiteral("T1A03")));
        QVERIFY(errors(report).contains(QStringLiteral("T1A05")));
        return;
    }
    // Each figure's BMP, and beside it its picture at the PDF's resolution.
    QCOMPARE(entries(out + QStringLiteral("/Bitmaps")),
             (QStringList{QStringLiteral("T-1.bmp"), QStringLiteral("T-1.png"),
                          QStringLiteral("T-2.bmp"), QStringLiteral("T-2.png")}));
    for (const QString& name : {QStringLiteral("T-1"), QStringLiteral("T-2")}) {
        const QImage image(out + QStringLiteral("/Bitmaps/") + name + QStringLiteral(".bmp"));
        QVERIFY(!image.isNull());
        // Laid on white: the transparent ground is white, the line dark.
        int dark = 0;
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(image.pixel(x, y));
                dark += g < 96;
                white += g > 224;
            }
        }
        // The line covers about 260 x 6 of 300 x 200 pixels, under 3 per cent, so 80 per cent
        // white leaves room for softened edges but not for a transparent ground that turned black.
        QVERIFY2(white > image.width() * image.height() * 0.8, qPrintable(name));
        QVERIFY2(dark > 100, qPrintable(name));
        // A quarter across and half way down is on the horizontal line, which starts at 20 of 300,
        // but well left of the vertical one at 150. Exchanged figures fail here.
        const bool horizontal = qGray(image.pixel(image.width() / 4, image.height() / 2)) < 96;
        QCOMPARE(horizontal, name == QStringLiteral("T-1"));
    }
}

void TestImporterPdf::damagedFilesRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("problem");
    // A complete small pool that two rows below damage or lock, so that the damage is the one
    // thing wrong with them.
    const QByteArray good = layOut(wrappingPool(3), NoFurniture).pdf;
    QTest::newRow("empty") << QByteArray() << int(ExitFailed) << QStringLiteral("is empty");
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same noise in each run. The row with the PDF head uses these same
    // bytes again.
    QRandomGenerator random(11);
    for (char& c : noise)
        c = char(random.bounded(256));
    QTest::newRow("noise") << noise << int(ExitFailed) << QStringLiteral("no PDF file");
    // A PDF keeps its trailer and the offset of its cross-reference table at the end, so half a
    // file has lost both.
    QTest::newRow("cut in half") << good.left(good.size() / 2) << int(ExitFailed)
                                 << QStringLiteral("cut short");
    // The first and last lines are those of a proper PDF, so neither "no PDF file" nor "cut short"
    // applies and the answer must be that it is damaged.
    QTest::newRow("the head of a PDF and noise")
        << QByteArray("%PDF-1.7\n") + noise + QByteArray("\n%%EOF\n") << int(ExitFailed)
        << QStringLiteral("damaged");
    {
        QPDF pdf;
        // QPDF reads from the memory given and does not copy it, so good has to live as long as
        // pdf does. The first argument is just a name for QPDF's messages.
        pdf.processMemoryFile("good", good.constData(), size_t(good.size()));
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // A user password that is not empty means the file cannot be opened without it, whatever
        // the permissions say.
        writer.setR6EncryptionParameters("secret", "owner", true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
        writer.write();
        const std::shared_ptr<Buffer> b = writer.getBufferSharedPointer();
        QTest::newRow("locked with a password")
            << QByteArray(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()))
            << int(ExitFailed) << QStringLiteral("password");
    }
    // The PDF itself is in order, so this is ExitRefused and not ExitFailed: it was read, and no
    // question was in it.
    QTest::newRow("text but no pool")
        << layOut({QStringLiteral("A letter about the weather, which is fine.")}, NoFurniture).pdf
        << int(ExitRefused) << QStringLiteral("no question found");
    // With no paragraphs the first page stays bare and the second has the drawing alone.
    QTest::newRow("no text at all") << layOut({}, NoFurniture, {lineDrawing(true)}).pdf
                                    << int(ExitFailed) << QStringLiteral("holds no text");
}

void TestImporterPdf::damagedFilesRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = writePdf(dir, QStringLiteral("pool.pdf"), bytes);
    const QString out = dir.filePath(QStringLiteral("program"));
    QElapsedTimer clock;
    clock.start();
    const ImportReport report = importInto(out, {path});
    // A damaged file must be given up on quickly; ten seconds leaves room for a slow machine.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(report.exitCode, exitCode);
    const QString messages = errors(report);
    QVERIFY2(messages.contains(problem), qPrintable(messages));
    // The path is asked for only where the file could not be read; the row for a readable text
    // without a pool does not require it.
    if (exitCode == ExitFailed)
        QVERIFY2(messages.contains(path), qPrintable(messages));
    QVERIFY(messages.contains(QStringLiteral("nothing was written")));
    QCOMPARE(entries(out), QStringList());
}

void TestImporterPdf::readAheadGivesThePicturesOfThePageOrder_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ownText"); // the text, and its end, read from the file
    QTest::addColumn<int>("endOfText");
    const std::string dict = "/Width 40 /Height 20 /ColorSpace /DeviceGray /BitsPerComponent 8";
    const std::string line =
        samples([](bool dark) { return std::string(1, dark ? char(0) : char(0xFF)); });
    // The middle picture is drawn through a form object, so the read-ahead has to go into forms
    // just as the page-order read does.
    const QByteArray three = imagePdf(
        {{"/Im1", dict, line, {}}, {"/Im2", dict, line, "/Fm0"}, {"/Im3", dict, line, {}}});
    QTest::newRow("pictures from the first page") << three << false << -1;
    QTest::newRow("pictures below the end of the text") << three << false << 0;
    // The 0 in this row is not used: with ownText set the test replaces it with the end found in
    // the text.
    QTest::newRow("figure pages after the text")
        << layOut(wrappingPool(6, true), Header | PageNumber,
                  {lineDrawing(true), lineDrawing(false)})
               .pdf
        << true << 0;
    // Announced larger than the read-ahead keeps: read once the end is
    // known, and refused as cut short there.
    QTest::newRow("a picture larger than the read-ahead keeps")
        << imagePdf({{"/Im1", dict, line, {}},
                     {"/Im2", "/Width 8192 /Height 8192 /ColorSpace /DeviceGray", line, {}},
                     {"/Im3", dict, line, {}}})
        << false << -1;
    // QPDF repairs the cross-reference table with a warning: the file is
    // read in page order.
    QByteArray repaired = three;
    const qsizetype at = repaired.lastIndexOf("startxref");
    QVERIFY(at > 0);
    // Replaces the tail of the file so that it points to an offset with no cross-reference table,
    // while the objects themselves stay whole and can be found again.
    repaired.replace(at, repaired.size() - at, "startxref\n17\n%%EOF\n");
    QTest::newRow("a cross-reference table repaired") << repaired << false << -1;
    QByteArray noise(4096, '\0');
    QRandomGenerator random(5);
    for (char& c : noise)
        c = char(random.bounded(256));
    // Both ways of reading must fail here and with the same words, so a user cannot tell which of
    // them ran.
    QTest::newRow("damaged") << QByteArray("%PDF-1.7\n") + noise + QByteArray("\n%%EOF\n") << false
                             << -1;
}

void TestImporterPdf::readAheadGivesThePicturesOfThePageOrder() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ownText);
    QFETCH(int, endOfText);
    const QString path = QStringLiteral("pool.pdf");
    // Made before the text is known, as the read-ahead starts from the file's bytes alone. Where
    // the text ends is told to it only in read().
    PdfPictureReader reader(bytes, path);
    PdfText text;
    if (ownText) {
        QString error;
        QVERIFY2(readPdfText(bytes, path, text, error), qPrintable(error));
        // The end has to come from this file's own lines, because it is an index into text.lines
        // as the PDF gave them.
        endOfText = int(parsePublishedText(text.lines).endLine);
        QVERIFY(endOfText > 0);
    } else if (endOfText >= 0) {
        text.lines << QStringLiteral("~~~~End of question pool text~~~~");
        text.places << PdfPlace{0, 100};
    }
    QList<DocumentPicture> ahead;
    QString aheadError;
    const bool aheadRead = reader.read(text, endOfText, ahead, aheadError);
    QList<DocumentPicture> inOrder;
    QString inOrderError;
    // The page-order read is the measure: it gets the same bytes, text and end, and the read-ahead
    // must match it in result, error and pictures.
    const bool inOrderRead = readPdfPictures(bytes, path, text, endOfText, inOrder, inOrderError);
    QCOMPARE(aheadRead, inOrderRead);
    QCOMPARE(aheadError, inOrderError);
    // A failed read has no pictures to compare; that both failed with the same error is already
    // checked.
    if (!inOrderRead)
        return;
    // Two empty lists would match without proving anything.
    QVERIFY(!inOrder.isEmpty());
    QCOMPARE(ahead.size(), inOrder.size());
    for (qsizetype i = 0; i < inOrder.size(); ++i) {
        QCOMPARE(ahead[i].relId, inOrder[i].relId);
        QCOMPARE(ahead[i].member, inOrder[i].member);
        QCOMPARE(ahead[i].position, inOrder[i].position);
        QCOMPARE(ahead[i].problem, inOrder[i].problem);
        QVERIFY(ahead[i].picture == inOrder[i].picture);
    }
    // A reader left unread, as when the text is refused, ends its thread.
    { const PdfPictureReader unread(bytes, path); }
}

void TestImporterPdf::publishedPdfReadsAsTheWordDocument() {
    // The General pool's PDF of its 6th errata and its Word document of the
    // 3rd hold the same questions but those withdrawn between them: every
    // question of the PDF reads as the Word document's, word for word.
    const QString pdfFile = poolInForce(QStringLiteral("general-2023-2027-errata6.pdf"));
    const QString docxFile = earlierEdition(QStringLiteral("general-2023-2027.docx"));
    REQUIRE_DOCUMENTS({pdfFile, docxFile});
    const InputRead pdf = readInput(pdfFile);
    const InputRead docx = readInput(docxFile);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QVERIFY2(docx.error.isEmpty(), qPrintable(docx.error));
    // Keyed by the question's number, because the Word document has questions the PDF lacks and
    // positions in the two lists do not match.
    QHash<QString, Question> word;
    for (const Question& q : docx.pools.first().parsed.questions)
        word.insert(q.id, q);
    const ParsedText& parsed = pdf.pools.first().parsed;
    // A fixed count, since the loop below goes over the PDF's questions and would pass if some or
    // all of them were missing.
    QCOMPARE(parsed.questions.size(), 423);
    for (const Question& q : parsed.questions) {
        // Must come before the lookup: operator[] on a QHash that is not const would add an empty
        // question for an unknown number.
        QVERIFY2(word.contains(q.id), qPrintable(q.id));
        const Question& w = word[q.id];
        QVERIFY2(q.text == w.text, qPrintable(q.id + u' ' + q.text));
        QVERIFY2(
            q.answers == w.answers,
            qPrintable(q.id + u' ' + QStringList(q.answers.begin(), q.answers.end()).join(u'|')));
        QCOMPARE(q.key, w.key);
    }
    // The comparison above runs from the PDF to the Word document only. The questions missing from
    // the PDF are checked here: they must be listed as deleted and not just lost.
    for (const QString& withdrawn : {QStringLiteral("G1A04"), QStringLiteral("G1C09"),
                                     QStringLiteral("G1E09"), QStringLiteral("G8C01")})
        QVERIFY2(parsed.deleted.contains(withdrawn), qPrintable(withdrawn));
    const QHash<QString, QString>& titles = docx.pools.first().parsed.titles;
    // value() gives an empty string for a title the PDF lacks, so a missing title fails the
    // comparison just as a different one does.
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        QCOMPARE(parsed.titles.value(it.key()), it.value());
}

// Needs a GUI application object, since the documents are laid out with fonts and QPainter;
// without one Qt cannot load fonts.
QTEST_MAIN(TestImporterPdf)
#include "tst_importer_pdf.moc"
