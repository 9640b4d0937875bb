// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents the tests, the benchmarks and the fuzz seeds make for the
// importer: pictures as PNG bytes, zip archives of given members, PDF pages
// drawn in points, and the hostile documents of the reader's limits (PDF
// files written object by object, Word documents of given pictures, SVG
// drawings). Header only, with Qt Gui, libzip and zlib (for the PDF streams
// packed with Flate: only the programs that make them link it) and no test
// framework, so that each of those programs can use it as it is.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <utility>
#include <zip.h>
#include <zlib.h>

namespace vel::test {

// A picture as the bytes of a PNG file.
inline QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG file of one colour.
inline QByteArray solidPng(QRgb colour, int width, int height,
                           QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return pngBytes(image);
}

// Writes a zip archive of the members (name, bytes), compressed at the
// highest level where deflate is set, at libzip's default otherwise.
// Returns false with nothing said when an archive call fails.
inline bool writeZipArchive(const QString& path,
                            const QList<std::pair<QByteArray, QByteArray>>& members,
                            bool deflate = false) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    bool added = true;
    for (const auto& [name, bytes] : members) {
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE) : -1;
        if (source && index < 0)
            zip_source_free(source);
        added = index >= 0 && (!deflate || zip_set_file_compression(archive, zip_uint64_t(index),
                                                                    ZIP_CM_DEFLATE, 9) == 0);
        if (!added)
            break;
    }
    if (!added) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// Letter pages drawn in points (72 a inch, no margins) in DejaVu Sans of the
// given pixel size, into the bytes of a PDF file.
class PdfCanvas {
public:
    explicit PdfCanvas(int fontPixels) : m_buffer(&m_bytes), m_writer(&m_buffer) {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setResolution(72);
        m_writer.setPageSize(QPageSize(QPageSize::Letter));
        m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        m_painter.begin(&m_writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(fontPixels);
        m_painter.setFont(font);
    }
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    QPdfWriter& writer() { return m_writer; }
    QPainter& painter() { return m_painter; }
    // Ends the drawing and gives the file.
    QByteArray finish() {
        if (m_painter.isActive())
            m_painter.end();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfWriter m_writer;
    QPainter m_painter;
};

// A Word document's text part: one paragraph for each line, then a
// paragraph drawing each picture, by relationship ids rId1, rId2 ...
inline QByteArray wordDocumentXml(const QStringList& paragraphs, int pictures) {
    QByteArray xml = "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats."
                     "org/wordprocessingml/2006/main\" xmlns:a=\"http://schemas.openxmlformats.org/"
                     "drawingml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships\"><w:body>";
    for (const QString& p : paragraphs)
        xml += "<w:p><w:r><w:t>" + p.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
    for (int i = 1; i <= pictures; ++i)
        xml += "<w:p><w:r><w:drawing><a:blip r:embed=\"rId" + QByteArray::number(i) +
               "\"/></w:drawing></w:r></w:p>";
    return xml + "</w:body></w:document>";
}

// The relationships of wordDocumentXml's pictures: rIdN names
// word/media/imageN.png.
inline QByteArray wordRelationships(int pictures) {
    QByteArray xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">";
    for (int i = 1; i <= pictures; ++i)
        xml += "<Relationship Id=\"rId" + QByteArray::number(i) + "\" Target=\"media/image" +
               QByteArray::number(i) + ".png\"/>";
    return xml + "</Relationships>";
}

// Writes a Word document of the paragraphs and the pictures' bytes, each
// stored as word/media/imageN.png whatever it holds.
inline bool writeWordDocument(const QString& path, const QStringList& paragraphs,
                              const QList<QByteArray>& pictures) {
    QList<std::pair<QByteArray, QByteArray>> members{
        {"word/document.xml", wordDocumentXml(paragraphs, int(pictures.size()))},
        {"word/_rels/document.xml.rels", wordRelationships(int(pictures.size()))}};
    for (qsizetype i = 0; i < pictures.size(); ++i)
        members.append({"word/media/image" + QByteArray::number(i + 1) + ".png", pictures[i]});
    return writeZipArchive(path, members, true);
}

// SVG drawings, which the importer never decodes: one that draws a picture
// from another file (href), and one of many dashed circles, slow to draw.
inline QByteArray svgWithImageHref(const QString& href) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/"
           "xlink\" width=\"400\" height=\"300\"><image x=\"0\" y=\"0\" width=\"400\" "
           "height=\"300\" href=\"" +
           href.toHtmlEscaped().toUtf8() + "\" xlink:href=\"" + href.toHtmlEscaped().toUtf8() +
           "\"/></svg>";
}
inline QByteArray svgDashedCircles(int circles) {
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">";
    for (int i = 0; i < circles; ++i)
        svg += "<circle cx=\"2000\" cy=\"2000\" r=\"" + QByteArray::number(10 + i) +
               "\" fill=\"none\" stroke=\"black\" stroke-dasharray=\"0.01 0.01\"/>";
    return svg + "</svg>";
}

// Bytes packed with zlib (gzip framing where gzip is set), from count
// repetitions of a block: a bomb of any size made without holding it.
inline QByteArray deflated(const QByteArray& block, qint64 count, bool gzip = false) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    char buffer[65536];
    for (qint64 i = 0; i <= count; ++i) {
        const bool last = i == count;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
        z.avail_in = last ? 0 : uInt(block.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// The text of an SVGZ bomb: a drawing whose one attribute unpacks to about
// megabytes MB.
inline QByteArray svgzBomb(int megabytes) {
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                     "<desc>";
    z_stream z{};
    QByteArray out;
    // Header, then the blanks, then the end: three parts of one stream.
    const QByteArray head = svg;
    const QByteArray tail = "</desc></svg>";
    if (deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    char buffer[65536];
    const QByteArray blanks(1 << 20, ' ');
    auto feed = [&](const QByteArray& bytes, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        z.avail_in = uInt(bytes.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    for (int i = 0; i < megabytes; ++i)
        feed(blanks, Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// A PDF file written object by object: objects are numbered from 1 in the
// order given, object 1 being the catalog. Streams are given whole, their
// dictionary first ("<< /Length 5 >>stream\n...\nendstream").
inline QByteArray pdfOfObjects(const QList<QByteArray>& objects) {
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

inline QByteArray pdfStream(const QByteArray& dictionary, const QByteArray& data) {
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>stream\n" +
           data + "\nendstream";
}

// One page (objects 1 to 3) whose content is packed with Flate, with a font
// for its text: a page's content of any decoded size.
inline QByteArray pdfOfOnePage(const QByteArray& packedContent, const QByteArray& resources = {}) {
    return pdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> " +
             resources + " >> >>",
         pdfStream("/Filter /FlateDecode", packedContent),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// Bytes packed with Flate as they are fed, so that a bomb of many megabytes
// is never held unpacked: feed() its parts in order, then finish().
class FlatePacker {
public:
    FlatePacker() { deflateInit(&m_z, 9); }
    ~FlatePacker() { deflateEnd(&m_z); }
    FlatePacker(const FlatePacker&) = delete;
    FlatePacker& operator=(const FlatePacker&) = delete;
    void feed(const QByteArray& bytes) { pack(bytes, Z_NO_FLUSH); }
    QByteArray finish(const QByteArray& last) {
        pack(last, Z_FINISH);
        return m_packed;
    }

private:
    void pack(const QByteArray& bytes, int flush) {
        char buffer[65536];
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        m_z.avail_in = uInt(bytes.size());
        do {
            m_z.next_out = reinterpret_cast<Bytef*>(buffer);
            m_z.avail_out = sizeof buffer;
            deflate(&m_z, flush);
            m_packed.append(buffer, qsizetype(sizeof buffer - m_z.avail_out));
        } while (m_z.avail_out == 0);
    }
    z_stream m_z{};
    QByteArray m_packed;
};

// A page of text whose one string operand decodes to megabytes MB, and one
// whose one array operand does; the first's content packed with Flate.
inline QByteArray stringOperandBombContent(qint64 megabytes) {
    const QByteArray head = "BT /F1 12 Tf 72 700 Td (";
    const QByteArray tail = ") Tj ET";
    QByteArray block(1 << 20, 'A');
    // The head and the tail are kept inside the first and last blocks.
    QByteArray first = head + block.left(block.size() - head.size());
    FlatePacker packer;
    packer.feed(first);
    for (qint64 i = 1; i < megabytes; ++i)
        packer.feed(block);
    return packer.finish(tail);
}
inline QByteArray pdfStringOperandBomb(qint64 megabytes) {
    return pdfOfOnePage(stringOperandBombContent(megabytes));
}
inline QByteArray pdfArrayOperandBomb(qint64 megabytes) {
    const QByteArray head = "BT /F1 12 Tf 72 700 Td [";
    const QByteArray tail = "] TJ ET";
    // "0 " a million times a block: an array of numbers.
    const QByteArray block = QByteArray("0 ").repeated(1 << 19);
    FlatePacker packer;
    packer.feed(head);
    for (qint64 i = 0; i < megabytes; ++i)
        packer.feed(block);
    return pdfOfOnePage(packer.finish(tail));
}

// Pages of a line of text each, but the pages of bombPages (from 1), whose
// content is the string operand bomb of megabytes MB.
inline QByteArray pdfOfPagesWithBombs(int pages, const QList<int>& bombPages, qint64 megabytes) {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int p = 1; p <= pages; ++p) {
        const qsizetype page = objects.size() + 1; // this page, then its content
        kids += QByteArray::number(page) + " 0 R ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                       QByteArray::number(page + 1) +
                       " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.append(bombPages.contains(p)
                           ? pdfStream("/Filter /FlateDecode", stringOperandBombContent(megabytes))
                           : pdfStream({}, "BT /F1 12 Tf 72 700 Td (Page " + QByteArray::number(p) +
                                               ") Tj ET"));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    return pdfOfObjects(objects);
}

// Pages (a short pool's text on the first) on which one image object of
// side x side pixels, packed with Flate, is drawn draws times each.
inline QByteArray pdfOfOneImageDrawn(int pages, int draws, int side, const QStringList& text) {
    const int pageObjects = 3; // the catalog, the pages, the image
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                              pdfStream("/Type /XObject /Subtype /Image /Width " +
                                            QByteArray::number(side) + " /Height " +
                                            QByteArray::number(side) +
                                            " /ColorSpace /DeviceGray /BitsPerComponent 8 "
                                            "/Filter /FlateDecode",
                                        deflated(QByteArray(side, '\x80'), side))};
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"); // object 4
    QByteArray kids;
    for (int p = 0; p < pages; ++p) {
        const int page = pageObjects + 2 + 2 * p; // this page, then its content
        kids += QByteArray::number(page) + " 0 R ";
        QByteArray content;
        if (p == 0) {
            content += "BT /F1 10 Tf 72 760 Td 12 TL";
            for (const QString& line : text) {
                QByteArray escaped = line.toLatin1();
                escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
                content += " (" + escaped + ") '";
            }
            content += " ET ";
        }
        for (int d = 0; d < draws; ++d)
            content += "q 200 0 0 200 " + QByteArray::number(50 + d % 10) + " " +
                       QByteArray::number(50 + d % 7) + " cm /Im0 Do Q ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                       QByteArray::number(page + 1) +
                       " 0 R /Resources << /Font << /F1 4 0 R >> /XObject << /Im0 3 0 R >> >> >>");
        objects.append(pdfStream({}, content));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    return pdfOfObjects(objects);
}

// A page of words, each of random letters at a random place.
inline QByteArray pdfOfRandomWords(int words, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray content = "BT /F1 6 Tf";
    for (int i = 0; i < words; ++i) {
        QByteArray word;
        for (int n = 1 + int(random.bounded(8)); n > 0; --n)
            word += char('a' + random.bounded(26));
        content += " 1 0 0 1 " + QByteArray::number(random.bounded(600)) + " " +
                   QByteArray::number(random.bounded(780)) + " Tm (" + word + ") Tj";
    }
    content += " ET";
    return pdfOfOnePage(deflated(content, 1));
}

} // namespace vel::test
