// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Zip archives made by the tests: Word documents of their own members, and
// archives whose headers say what a real archive never says.

#include "support/MadeDocuments.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>
#include <QtTest>
#include <utility>

namespace vel::importertest {

// The CRC-32 of zip archives and PNG chunks.
inline quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG file whose header announces a picture of the size, with no picture
// data after the header.
inline QByteArray pngHeader(quint32 width, quint32 height) {
    QByteArray chunk("IHDR");
    char v[4];
    qToBigEndian(width, v);
    chunk.append(v, 4);
    qToBigEndian(height, v);
    chunk.append(v, 4);
    chunk.append("\x08\x02\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    qToBigEndian(quint32(13), v);
    png.append(v, 4);
    png += chunk;
    qToBigEndian(crc32Of(chunk), v);
    png.append(v, 4);
    for (const QByteArray& empty : {QByteArray("IDAT"), QByteArray("IEND")}) {
        qToBigEndian(quint32(0), v);
        png.append(v, 4);
        png += empty;
        qToBigEndian(crc32Of(empty), v);
        png.append(v, 4);
    }
    return png;
}

// Writes a zip archive of the members.
inline void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& members) {
    QList<std::pair<QByteArray, QByteArray>> named;
    for (const auto& [name, bytes] : members)
        named.append({name.toUtf8(), bytes});
    QVERIFY(vel::test::writeZipArchive(path, named));
}

// An archive of one stored member whose headers declare a size it does not
// have: the bytes are data (with their right checksum), the headers say
// declaredSize.
inline QByteArray archiveDeclaring(const QByteArray& name, const QByteArray& data,
                                   quint32 declaredSize) {
    auto le16 = [](QByteArray& b, quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    auto le32 = [](QByteArray& b, quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    const quint32 crc = crc32Of(data);
    QByteArray out("PK\x03\x04", 4);
    le16(out, 20);
    le16(out, 0);
    le16(out, 0); // stored
    le16(out, 0);
    le16(out, 0x21);
    le32(out, crc);
    le32(out, quint32(data.size()));
    le32(out, declaredSize);
    le16(out, quint16(name.size()));
    le16(out, 0);
    out += name + data;
    const quint32 central = quint32(out.size());
    out += QByteArray("PK\x01\x02", 4);
    le16(out, 20);
    le16(out, 20);
    le16(out, 0);
    le16(out, 0);
    le16(out, 0);
    le16(out, 0x21);
    le32(out, crc);
    le32(out, quint32(data.size()));
    le32(out, declaredSize);
    le16(out, quint16(name.size()));
    le16(out, 0);
    le16(out, 0);
    le16(out, 0);
    le16(out, 0);
    le32(out, 0);
    le32(out, 0);
    out += name;
    const quint32 centralSize = quint32(out.size()) - central;
    out += QByteArray("PK\x05\x06", 4);
    le16(out, 0);
    le16(out, 0);
    le16(out, 1);
    le16(out, 1);
    le32(out, centralSize);
    le32(out, central);
    le16(out, 0);
    return out;
}

} // namespace vel::importertest
