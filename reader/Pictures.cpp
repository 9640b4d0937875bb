// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/Pictures.h"

#include "importer/Figures.h"
#include "importer/Limits.h"
#include "reader/BoundedRead.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <png.h>
#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <system_error>

namespace vel::importer {
namespace {

// Whether keptPicture makes the source's PNG (keepSourcePngs).
std::atomic<bool> sourcePngsKept{true};

// Transparent parts would turn black in a BMP: the picture laid on white.
QImage onWhite(QImage image) {
    if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x];
                const int a = qAlpha(p);
                auto blend = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                row[x] = qRgb(blend(qRed(p)), blend(qGreen(p)), blend(qBlue(p)));
            }
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The PNG writer's output, held to maxSourcePngBytes.
struct PngOutput {
    QByteArray* bytes;
};

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (qsizetype(length) > maxSourcePngBytes - output->bytes->size())
        png_error(png, "too large");
    output->bytes->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void flushPng(png_structp) {}

[[noreturn]] void pngFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

// A picture of 32-bit RGB words as an 8-bit RGB PNG, at 100 dots per inch
// (the resolution in the header the same whatever the picture says, as
// the figure's BMP has it; nothing reads it). Each row is kept as it is,
// unfiltered: the figures are line drawings on white, whose long runs the
// compression takes best that way, in less than half the time libpng's
// choice of a filter for each row takes. And compressed at zlib's level 3,
// the last of its quick ones: half the time of its default level again,
// for files a third larger (the figures of the three pools in force, 4 %
// more bytes than Qt's writer made). Only the C types live between setjmp
// and its longjmp.
bool writePng(const QImage& image, QByteArray& out) {
    PngOutput output{&out};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &output, appendPng, flushPng);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    constexpr png_uint_32 dotsPerMetre = 3937;
    png_set_pHYs(png, info, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // The words' unused byte left out, and red, green, blue in turn.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

QImage fittedImage(QImage image) {
    image = onWhite(std::move(image));
    if (image.width() > figureAreaWidth || image.height() > figureAreaHeight) {
        // The larger of the two scales that fit, each side rounded.
        const double scale = std::min(double(figureAreaWidth) / image.width(),
                                      double(figureAreaHeight) / image.height());
        const int width = std::clamp(int(std::lround(image.width() * scale)), 1, figureAreaWidth);
        const int height =
            std::clamp(int(std::lround(image.height() * scale)), 1, figureAreaHeight);
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

QByteArray pictureFormat(QByteArrayView head) {
    if (head.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n")))
        return QByteArrayLiteral("png");
    if (head.startsWith(QByteArrayView("\xff\xd8\xff")))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith(QByteArrayView("GIF87a")) || head.startsWith(QByteArrayView("GIF89a")))
        return QByteArrayLiteral("gif");
    if (head.startsWith(QByteArrayView("BM")))
        return QByteArrayLiteral("bmp");
    return {};
}

QImage decodePicture(const QByteArray& picture, QString& error) {
    const QByteArray format = pictureFormat(picture);
    if (format.isEmpty()) {
        error = QStringLiteral("it is no PNG, JPEG, GIF or BMP picture, the only kinds read");
        return {};
    }
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    // The decoder of that format only: no other is asked, whatever the
    // bytes go on to hold.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The decoder's own bound, for a format whose header does not give the
    // size: the picture decoded may take no more than its bound in memory.
    reader.setAllocationLimit(int(maxPicturePixels * 4 >> 20));
    const QSize announced = reader.size();
    if (announced.isValid() &&
        (announced.width() > maxPictureSide || announced.height() > maxPictureSide ||
         qint64(announced.width()) * announced.height() > maxPicturePixels)) {
        error = QStringLiteral("the picture is %1 x %2 pixels, larger than the importer takes")
                    .arg(announced.width())
                    .arg(announced.height());
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}

FittedPicture fittedPicture(QImage image) {
    const QImage fitted = fittedImage(std::move(image)).convertToFormat(QImage::Format_RGB32);
    FittedPicture out;
    if (fitted.isNull())
        return out;
    out.width = fitted.width();
    out.height = fitted.height();
    const qsizetype row = qsizetype(out.width) * 4;
    out.pixels.resize(row * out.height);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + y * row, fitted.constScanLine(y), size_t(row));
    return out;
}

QByteArray sourcePicturePng(const QImage& picture) {
    if (picture.isNull() || picture.width() > maxSourcePictureSide ||
        picture.height() > maxSourcePictureSide)
        return {};
    const QImage image = onWhite(picture);
    QByteArray out;
    if (!writePng(image, out) || out.size() > maxSourcePngBytes)
        return {};
    return out;
}

void keepSourcePngs(bool keep) {
    sourcePngsKept.store(keep);
}

KeptPicture keptPicture(const QImage& picture) {
    KeptPicture kept;
    if (!sourcePngsKept.load()) {
        kept.picture = fittedPicture(picture);
        return kept;
    }
    std::future<QByteArray> png;
    try {
        png = std::async(std::launch::async, [&picture] { return sourcePicturePng(picture); });
    } catch (const std::system_error&) {
        // No thread to be had: one after the other.
    }
    kept.picture = fittedPicture(picture);
    kept.sourcePng = png.valid() ? png.get() : sourcePicturePng(picture);
    return kept;
}

bool decodeDocumentPictures(InputRead& read, const QString& path) {
    for (PoolSource& pool : read.pools) {
        struct Decoded {
            FittedPicture picture;
            QByteArray sourcePng;
            QString problem;
        };
        QHash<QString, Decoded> byMember;
        qint64 pixels = 0;
        QList<DocumentPicture> kept;
        for (DocumentPicture& image : pool.images) {
            if (pool.parsed.endLine >= 0 && image.position <= pool.parsed.endLine)
                continue;
            if (image.picture.isNull() && !image.bytes.isEmpty()) {
                auto found = byMember.find(image.member);
                if (found == byMember.end()) {
                    Decoded d;
                    QImage full = decodePicture(image.bytes, d.problem);
                    pixels += qint64(full.width()) * full.height();
                    if (pixels > maxDocumentPixels) {
                        read.pools.clear();
                        read.error = QStringLiteral("the pictures of %1 decode to more than %2 "
                                                    "million pixels in all; it is not read")
                                         .arg(path)
                                         .arg(maxDocumentPixels / 1000000);
                        return false;
                    }
                    if (!full.isNull()) {
                        KeptPicture kept = keptPicture(full);
                        d.picture = std::move(kept.picture);
                        d.sourcePng = std::move(kept.sourcePng);
                    }
                    found = byMember.insert(image.member, d);
                }
                image.picture = found->picture;
                image.sourcePng = found->sourcePng;
                image.problem = found->problem;
            }
            image.bytes.clear();
            kept.append(image);
        }
        pool.images = kept;
    }
    return true;
}

PictureFile gatherPicture(const QString& path) {
    PictureFile file;
    if (!QFileInfo(path).isFile() && QFileInfo::exists(path))
        file.error = QStringLiteral("%1 is no regular file").arg(path);
    else
        readBounded(path, maxDocxMemberSize, file.bytes, file.error);
    return file;
}

FittedPicture decodePictureFile(const PictureFile& file, const QString& path, QString& error) {
    error = file.error;
    if (!error.isEmpty())
        return {};
    QString problem;
    QImage picture = decodePicture(file.bytes, problem);
    if (picture.isNull()) {
        error = QStringLiteral("cannot read the picture %1 (%2)").arg(path, problem);
        return {};
    }
    return fittedPicture(std::move(picture));
}

} // namespace vel::importer
