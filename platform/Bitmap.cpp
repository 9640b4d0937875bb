// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Bitmap.h"

#include "files/FileIO.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <QBuffer>
#include <QImageReader>
#include <sys/stat.h>

namespace vel {
namespace {

constexpr qsizetype fileHeaderSize = 14;
constexpr qint64 megabyte = 1024 * 1024;
// A file may hold its headers and colour table beside the pixels.
constexpr qint64 maxFileBytes = bitmapAllocationLimitMB * megabyte + 64 * 1024;

// Info header sizes: OS/2 1.x, Windows 3, OS/2 2.x, Windows 4 and 5.
constexpr quint32 coreHeader = 12;
constexpr quint32 win3Header = 40;
constexpr quint32 os2Header = 64;
constexpr quint32 win4Header = 108;
constexpr quint32 win5Header = 124;

constexpr quint32 biRgb = 0;
constexpr quint32 biRle8 = 1;
constexpr quint32 biRle4 = 2;
constexpr quint32 biBitfields = 3;

// Little-endian fields at a byte offset the caller has checked.
quint32 u16At(QByteArrayView b, qsizetype at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}
quint32 u32At(QByteArrayView b, qsizetype at) {
    return u16At(b, at) | u16At(b, at + 2) << 16;
}

// The memory the decoder counts against its allocation limit for a picture
// of the given size whose pixels it keeps at depth bits each (1 for 1-bit
// pictures, 8 for 4- and 8-bit ones, 32 for the rest): every format is
// counted at 32 bits per pixel at least, the depth a picture is drawn at.
// The check refuses exactly what the decoder would, so that no picture
// passes the one and fails the other.
qint64 decoderAllocation(qint64 width, qint64 rows, int depth) {
    const qint64 counted = qMax(depth, 32);
    return (width * counted + 31) / 32 * 4 * rows;
}

// Walks run-length data as the decoder does, from the bottom row up: the
// data must reach its end-of-picture mark, or the end of its last row,
// before the file ends. Every run and every jump must stay inside the
// picture: data that runs past the end of its row or jumps out of the
// picture is no picture the decoder draws, only blocks of colour 0, and is
// refused as other mangled files are. (A run may fill the row up to its
// padding to four bytes, as some programs write them.) Pixels the data
// leaves out (a jump, a row or the picture ended early) are cleared.
BitmapProblem checkRunLength(QByteArrayView bytes, qsizetype pos, bool fourBit, int pictureWidth,
                             int height) {
    const qsizetype size = bytes.size();
    const int bits = fourBit ? 4 : 8;
    const qint64 width = (qint64(pictureWidth) * bits + 31) / 32 * 4 * 8 / bits;
    qint64 x = 0;
    qint64 y = 0;
    auto next = [&](quint32& value) {
        if (pos >= size)
            return false;
        value = quint8(bytes[pos++]);
        return true;
    };
    while (y < height) {
        quint32 count = 0;
        quint32 value = 0;
        if (!next(count) || !next(value))
            return BitmapProblem::Truncated;
        if (count != 0) { // a run of count pixels of one colour (or two)
            x += count;
            if (x > width)
                return BitmapProblem::BadRunLength;
            continue;
        }
        switch (value) {
        case 0: // end of the row
            x = 0;
            ++y;
            break;
        case 1: // end of the picture
            return BitmapProblem::None;
        case 2: { // a jump right and up
            quint32 dx = 0;
            quint32 dy = 0;
            if (!next(dx) || !next(dy))
                return BitmapProblem::Truncated;
            x += dx;
            y += dy;
            if (x > width || y > height)
                return BitmapProblem::BadRunLength;
            break;
        }
        default: { // value pixels as they stand, padded to an even number of bytes
            x += value;
            if (x > width)
                return BitmapProblem::BadRunLength;
            qint64 dataBytes = fourBit ? (value + 1) / 2 : value;
            dataBytes += dataBytes & 1;
            if (dataBytes > size - pos)
                return BitmapProblem::Truncated;
            pos += dataBytes;
            break;
        }
        }
    }
    return BitmapProblem::None;
}

// Sets the decoder's allocation limit for the life of one decoding.
class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : m_old(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_old); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int m_old;
};

BitmapLoad notValid(BitmapProblem problem) {
    BitmapLoad load;
    load.outcome = BitmapLoad::Outcome::NotValid;
    load.problem = problem;
    load.error = invalidBitmapText();
    return load;
}

BitmapLoad cannotOpen(const QString& error) {
    BitmapLoad load;
    load.outcome = BitmapLoad::Outcome::CannotOpen;
    load.error = error;
    return load;
}

} // namespace

QString cannotOpenFileText(const QString& path) {
    return QStringLiteral("Cannot open file ") + path;
}

QString invalidBitmapText() {
    return QStringLiteral("Bitmap image is not valid");
}

BitmapLayout checkBitmap(QByteArrayView bytes) {
    BitmapLayout layout;
    const qsizetype size = bytes.size();
    if (size < fileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return layout;
    layout.problem = BitmapProblem::Truncated;
    if (size < fileHeaderSize + 4)
        return layout;
    const quint32 dataOffset = u32At(bytes, 10);
    const quint32 infoSize = u32At(bytes, fileHeaderSize);
    if (infoSize != coreHeader && infoSize != win3Header && infoSize != os2Header &&
        infoSize != win4Header && infoSize != win5Header) {
        layout.problem = BitmapProblem::BadHeader;
        return layout;
    }
    if (size < fileHeaderSize + qsizetype(infoSize))
        return layout;

    quint32 planes = 0;
    quint32 colorsUsed = 0;
    qint64 height = 0;
    if (infoSize == coreHeader) {
        layout.width = qint16(u16At(bytes, 18));
        height = qint16(u16At(bytes, 20));
        planes = u16At(bytes, 22);
        layout.bitCount = int(u16At(bytes, 24));
        layout.compression = int(biRgb);
    } else {
        layout.width = qint32(u32At(bytes, 18));
        height = qint32(u32At(bytes, 22));
        planes = u16At(bytes, 26);
        layout.bitCount = int(u16At(bytes, 28));
        layout.compression = int(u32At(bytes, 30));
        colorsUsed = u32At(bytes, 46);
    }
    layout.height = int(height);

    layout.problem = BitmapProblem::BadHeader;
    const int bits = layout.bitCount;
    const quint32 comp = quint32(layout.compression);
    if (planes != 1 ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return layout;
    if (!(comp == biRgb || (comp == biRle8 && bits == 8) || (comp == biRle4 && bits == 4) ||
          (comp == biBitfields && (bits == 16 || bits == 32))))
        return layout;
    if (layout.width <= 0 || height == 0 || height == INT_MIN)
        return layout;

    const qint64 rows = qAbs(height);
    if (layout.width > bitmapMaxSide || rows > bitmapMaxSide) {
        layout.problem = BitmapProblem::TooLarge;
        return layout;
    }
    const int depth = bits >= 16 ? 32 : bits >= 4 ? 8 : 1;
    if (decoderAllocation(layout.width, rows, depth) > bitmapAllocationLimitMB * megabyte) {
        layout.problem = BitmapProblem::TooLarge;
        return layout;
    }

    // The headers, the colour masks and the colour table come first.
    qint64 pos = fileHeaderSize + infoSize;
    if (comp == biBitfields && infoSize < win4Header)
        pos += 12;
    if (depth != 32) {
        const quint32 colors = colorsUsed ? colorsUsed : 1u << bits;
        if (colors > 256)
            return layout;
        pos += qint64(colors) * (infoSize == coreHeader ? 3 : 4);
    }
    layout.problem = BitmapProblem::Truncated;
    if (pos >= size)
        return layout;
    // The pixels start at the header's offset, unless it points back into the
    // headers; the decoder then reads them where the colour table ends.
    pos = qMax<qint64>(pos, dataOffset);

    if (comp == biRle8 || comp == biRle4) {
        layout.problem = checkRunLength(bytes, qsizetype(qMin<qint64>(pos, size)), comp == biRle4,
                                        layout.width, int(rows));
        return layout;
    }
    const qint64 rowBytes = (qint64(layout.width) * bits + 31) / 32 * 4;
    if (pos + rowBytes * rows > size)
        return layout;
    layout.problem = BitmapProblem::None;
    return layout;
}

BitmapLoad decodeBitmap(const QByteArray& bytes) {
    const BitmapLayout layout = checkBitmap(bytes);
    if (layout.problem != BitmapProblem::None)
        return notValid(layout.problem);

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return notValid(BitmapProblem::DecodeFailed);
    const AllocationLimit limit(bitmapAllocationLimitMB);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    // The decoder reads the header first; it must announce what was checked.
    if (reader.size() != QSize(layout.width, layout.height))
        return notValid(BitmapProblem::DecodeFailed);

    const QSize size(layout.width, qAbs(layout.height));
    QImage image;
    const quint32 comp = quint32(layout.compression);
    if (comp == biRle8 || comp == biRle4) {
        // Run-length data may jump over pixels or end early, and the decoder
        // leaves those pixels as it found them: it decodes into this picture
        // of its own format, cleared to colour 0, instead of fresh memory.
        image = QImage(size, QImage::Format_Indexed8);
        if (image.isNull())
            return notValid(BitmapProblem::TooLarge);
        image.fill(0);
    }
    if (!reader.read(&image) || image.size() != size)
        return notValid(BitmapProblem::DecodeFailed);

    BitmapLoad load;
    load.outcome = BitmapLoad::Outcome::Loaded;
    load.image = image;
    return load;
}

BitmapLoad loadBitmap(const QString& path) {
    // Opened without blocking and checked to be a regular file before a byte
    // is read; never more than the largest bitmap accepted, and one byte.
    QByteArray bytes;
    const fileio::ReadResult read = fileio::readRegularFile(path, maxFileBytes, bytes);
    switch (read.failure) {
    case fileio::ReadFailure::None:
        break;
    case fileio::ReadFailure::CannotOpen:
    case fileio::ReadFailure::NotRegular:
        return cannotOpen(cannotOpenFileText(path));
    case fileio::ReadFailure::TooLarge:
        return notValid(BitmapProblem::TooLarge);
    case fileio::ReadFailure::ReadFailed:
        return cannotOpen(ioErrorText(read.error));
    }
    return decodeBitmap(bytes);
}

} // namespace vel
