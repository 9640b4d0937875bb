// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small BMP files written byte by byte, so that each test can break exactly
// the field it is about.

#include "support/TestSupport.h"

#include <functional>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace vel::test {

inline void putU16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void putU32(QByteArray& b, quint32 v) {
    putU16(b, v & 0xFFFF);
    putU16(b, v >> 16);
}

struct BmpLayout {
    qint32 width = 1;
    qint32 height = 1; // negative: rows stored top-down
    quint16 bitCount = 24;
    quint32 compression = 0;
    QList<QRgb> palette;    // written as the colour table
    QByteArray pixels;      // the pixel data as stored
    qint64 dataOffset = -1; // -1: right after the colour table
    quint32 infoSize = 40;
    quint16 planes = 1;
};

// A file header, a Windows 3 info header (padded with zeros to infoSize),
// the colour table and the pixel data.
inline QByteArray bmpBytes(const BmpLayout& layout) {
    QByteArray info;
    putU32(info, layout.infoSize);
    putU32(info, quint32(layout.width));
    putU32(info, quint32(layout.height));
    putU16(info, layout.planes);
    putU16(info, layout.bitCount);
    putU32(info, layout.compression);
    putU32(info, quint32(layout.pixels.size()));
    putU32(info, 2835);
    putU32(info, 2835);
    putU32(info, quint32(layout.palette.size()));
    putU32(info, 0);
    info.resize(layout.infoSize, '\0');

    QByteArray table;
    for (QRgb c : layout.palette) {
        table.append(char(qBlue(c)));
        table.append(char(qGreen(c)));
        table.append(char(qRed(c)));
        table.append('\0');
    }
    const qint64 natural = 14 + info.size() + table.size();
    const qint64 offset = layout.dataOffset < 0 ? natural : layout.dataOffset;

    QByteArray bytes("BM");
    putU32(bytes, quint32(offset + layout.pixels.size()));
    putU32(bytes, 0);
    putU32(bytes, quint32(offset));
    bytes += info;
    bytes += table;
    if (offset > natural)
        bytes += QByteArray(offset - natural, '\0');
    bytes += layout.pixels;
    return bytes;
}

// The colour of pixel (x, y) of the test pictures, y counted from the top:
// every pixel differs from its neighbours.
inline QRgb patternColor(int x, int y) {
    return qRgb((x * 37 + 11) & 0xFF, (y * 53 + 7) & 0xFF, ((x + y) * 29 + 101) & 0xFF);
}

// 24-bit pixel rows, bottom row first (or top row first for topDown), each
// padded to four bytes.
inline QByteArray rows24(int width, int height, const std::function<QRgb(int, int)>& color,
                         bool topDown = false) {
    QByteArray data;
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        qsizetype rowStart = data.size();
        for (int x = 0; x < width; ++x) {
            const QRgb c = color(x, y);
            data.append(char(qBlue(c)));
            data.append(char(qGreen(c)));
            data.append(char(qRed(c)));
        }
        while ((data.size() - rowStart) % 4 != 0)
            data.append('\0');
    }
    return data;
}

// A whole 24-bit bitmap of the pattern, or of one colour.
inline QByteArray bmp24(int width, int height,
                        const std::function<QRgb(int, int)>& color = patternColor) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixels = rows24(width, height, color);
    return bmpBytes(layout);
}

inline QByteArray solidBmp24(int width, int height, QRgb color) {
    return bmp24(width, height, [color](int, int) { return color; });
}

} // namespace vel::test
