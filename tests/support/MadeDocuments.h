// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents the tests, the benchmarks and the fuzz seeds make for the
// importer: pictures as PNG bytes, zip archives of given members, and PDF
// pages drawn in points. Header only, with Qt Gui and libzip and no test
// framework, so that each of those programs can use it as it is.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <utility>
#include <zip.h>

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

} // namespace vel::test
