// SPDX-License-Identifier: GPL-3.0-or-later
// The checked BMP loader: pictures decoded whole, and every other file
// refused with the file layer's or the picture layer's text.

#include "files/FileIO.h"
#include "platform/Bitmap.h"
#include "support/BmpFixtures.h"
#include "support/MadeDocuments.h"

#include <cerrno>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vel;
using namespace vel::test;

Q_DECLARE_METATYPE(vel::BitmapProblem)

namespace {

// An 8-bit picture's run-length data: each row a list of (count, index)
// runs, bottom row first, ended by an end-of-row mark; then the end mark.
QByteArray rle8Rows(const QList<QList<QPair<int, int>>>& rows, bool endMark = true) {
    QByteArray data;
    for (const auto& row : rows) {
        for (const auto& [count, index] : row) {
            data.append(char(count));
            data.append(char(index));
        }
        data.append('\0');
        data.append('\0');
    }
    if (endMark) {
        data.append('\0');
        data.append('\1');
    }
    return data;
}

BmpLayout rleSpec(int width, int height, int bits, const QByteArray& data) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = quint16(bits);
    layout.compression = bits == 8 ? 1 : 2;
    layout.palette = {qRgb(0, 200, 0),  qRgb(200, 0, 0),   qRgb(0, 0, 200),
                      qRgb(90, 90, 90), qRgb(250, 250, 0), qRgb(0, 250, 250)};
    layout.pixels = data;
    return layout;
}

BmpLayout rle8Spec(int width, int height, const QByteArray& data) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 8;
    layout.compression = 1;
    layout.palette = {qRgb(0, 200, 0), qRgb(200, 0, 0), qRgb(0, 0, 200)};
    layout.pixels = data;
    return layout;
}

// The pattern picture with one field of its header or data changed.
QByteArray withU32(QByteArray bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray pngBytes() {
    return vel::test::solidPng(qRgb(0, 0, 255), 4, 4);
}

} // namespace

class TestBitmap : public QObject {
    Q_OBJECT
private slots:
    void init() { fileio::FaultInjector::reset(); }
    void cleanup() { fileio::FaultInjector::reset(); }

    void decodesEveryPixelOfA24BitPicture_data();
    void decodesEveryPixelOfA24BitPicture();
    void decodesAPalettePicture();
    void decodesRunLengthData_data();
    void decodesRunLengthData();
    void clearsPixelsTheRunLengthDataSkips();
    void refusesBytesThatAreNoWholeBitmap_data();
    void refusesBytesThatAreNoWholeBitmap();
    void leavesTheAllocationLimitAsItWas();
    void checkAndDecoderAgreeAtTheLimit_data();
    void checkAndDecoderAgreeAtTheLimit();

    void loadsAFile();
    void reportsAFileThatCannotBeOpened();
    void reportsAFolderAsAFileThatCannotBeOpened();
    void reportsAFileWithoutReadPermission();
    void reportsAReadError();
    void refusesAHugeFileWithoutReadingIt();
    void refusesAFifoWithoutWaiting();
    void refusesAFileThatIsNoBitmap();
};

void TestBitmap::decodesEveryPixelOfA24BitPicture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("topDown");

    // Widths 3 and 5 need padding at the end of each row; 4 needs none.
    QTest::newRow("3 x 2 bottom-up") << 3 << 2 << false;
    QTest::newRow("5 x 7 bottom-up") << 5 << 7 << false;
    QTest::newRow("4 x 3 top-down") << 4 << 3 << true;
    QTest::newRow("1 x 1") << 1 << 1 << false;
}

void TestBitmap::decodesEveryPixelOfA24BitPicture() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, topDown);

    BmpLayout layout;
    layout.width = width;
    layout.height = topDown ? -height : height;
    layout.pixels = rows24(width, height, patternColor, topDown);
    const BitmapLoad load = decodeBitmap(bmpBytes(layout));

    QCOMPARE(load.outcome, BitmapLoad::Outcome::Loaded);
    QCOMPARE(load.image.size(), QSize(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            QCOMPARE(load.image.pixel(x, y), patternColor(x, y));
    }
}

void TestBitmap::decodesAPalettePicture() {
    // 8 bits per pixel, 3 x 2, rows padded to 4 bytes; pixel data placed
    // beyond a gap after the colour table, where the header's offset says.
    BmpLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.bitCount = 8;
    layout.palette = {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(0, 255, 0)};
    layout.pixels = QByteArray("\x01\x02\x00\x00\x00\x01\x02\x00", 8); // bottom row first
    layout.dataOffset = 14 + 40 + 3 * 4 + 6;
    const BitmapLoad load = decodeBitmap(bmpBytes(layout));

    QCOMPARE(load.outcome, BitmapLoad::Outcome::Loaded);
    QCOMPARE(load.image.size(), QSize(3, 2));
    QCOMPARE(load.image.pixel(0, 0), qRgb(10, 20, 30));
    QCOMPARE(load.image.pixel(1, 0), qRgb(200, 100, 50));
    QCOMPARE(load.image.pixel(2, 0), qRgb(0, 255, 0));
    QCOMPARE(load.image.pixel(0, 1), qRgb(200, 100, 50));
    QCOMPARE(load.image.pixel(2, 1), qRgb(10, 20, 30));
}

// Each row: the data, and the picture's colour indexes row by row from the
// top.
void TestBitmap::decodesRunLengthData_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<QList<int>>>("indexes");

    auto bytes = [](std::initializer_list<int> values) {
        QByteArray data;
        for (int v : values)
            data.append(char(v));
        return data;
    };
    // Runs that fill each row up to its padding to four pixels, as some
    // programs write them.
    QTest::newRow("8-bit runs over the row padding")
        << 8 << 3 << bytes({4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 0, 1})
        << QList<QList<int>>{{2, 2, 3}, {1, 1, 1}};
    QTest::newRow("8-bit absolute run of odd length, padded")
        << 8 << 5 << bytes({0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 5, 3, 0, 1})
        << QList<QList<int>>{{3, 3, 3, 3, 3}, {1, 2, 3, 4, 5}};
    // Four-bit runs repeat two colours; an absolute run of 5 pixels takes 3
    // bytes and one of padding.
    QTest::newRow("4-bit runs and an absolute run")
        << 4 << 5 << bytes({5, 0x12, 0, 0, 0, 5, 0x34, 0x51, 0x20, 0, 0, 0, 0, 1})
        << QList<QList<int>>{{3, 4, 5, 1, 2}, {1, 2, 1, 2, 1}};
    QTest::newRow("a jump leaves pixels of colour 0")
        << 8 << 4 << bytes({0, 2, 2, 1, 2, 4, 0, 1})
        << QList<QList<int>>{{0, 0, 4, 4}, {0, 0, 0, 0}};
}

void TestBitmap::decodesRunLengthData() {
    QFETCH(int, bits);
    QFETCH(int, width);
    QFETCH(QByteArray, data);
    QFETCH(QList<QList<int>>, indexes);

    const BmpLayout layout = rleSpec(width, int(indexes.size()), bits, data);
    const BitmapLoad load = decodeBitmap(bmpBytes(layout));
    QCOMPARE(load.outcome, BitmapLoad::Outcome::Loaded);
    QCOMPARE(load.image.size(), QSize(width, int(indexes.size())));
    for (int y = 0; y < indexes.size(); ++y) {
        for (int x = 0; x < width; ++x)
            QCOMPARE(load.image.pixel(x, y), layout.palette[indexes[y][x]]);
    }
}

void TestBitmap::clearsPixelsTheRunLengthDataSkips() {
    // A 64 x 64 picture whose data paints the bottom row red and then ends:
    // the rest is colour 0 (green), not whatever the memory held. Memory of
    // the picture's size is dirtied and freed first, so that a decoder
    // writing into fresh memory shows it.
    {
        QByteArray dirt(64 * 64, '\x02');
        QVERIFY(dirt.count('\x02') == 64 * 64);
    }
    const QByteArray data = rle8Rows({{{64, 1}}});
    const BitmapLoad load = decodeBitmap(bmpBytes(rle8Spec(64, 64, data)));

    QCOMPARE(load.outcome, BitmapLoad::Outcome::Loaded);
    QCOMPARE(load.image.size(), QSize(64, 64));
    for (int x = 0; x < 64; ++x)
        QCOMPARE(load.image.pixel(x, 63), qRgb(200, 0, 0));
    for (int y = 0; y < 63; ++y) {
        for (int x = 0; x < 64; ++x)
            QCOMPARE(load.image.pixel(x, y), qRgb(0, 200, 0));
    }
}

void TestBitmap::refusesBytesThatAreNoWholeBitmap_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BitmapProblem>("problem");

    const QByteArray whole = bmp24(5, 4);
    // 5 pixels of 3 bytes, padded to 16 bytes a row.
    QTest::newRow("24-bit missing its top row")
        << whole.left(whole.size() - 16) << BitmapProblem::Truncated;
    QTest::newRow("24-bit missing its last byte")
        << whole.left(whole.size() - 1) << BitmapProblem::Truncated;
    QTest::newRow("24-bit with only its headers") << whole.left(54) << BitmapProblem::Truncated;
    QTest::newRow("cut inside the info header") << whole.left(30) << BitmapProblem::Truncated;
    QTest::newRow("pixel offset beyond the end")
        << withU32(whole, 10, quint32(whole.size())) << BitmapProblem::Truncated;

    BmpLayout palette;
    palette.width = 8;
    palette.height = 8;
    palette.bitCount = 8;
    palette.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    palette.pixels = QByteArray(64, '\1');
    const QByteArray paletteBytes = bmpBytes(palette);
    QTest::newRow("8-bit missing its top row")
        << paletteBytes.left(paletteBytes.size() - 8) << BitmapProblem::Truncated;
    QTest::newRow("colour table cut short")
        << paletteBytes.left(14 + 40 + 5) << BitmapProblem::Truncated;
    QTest::newRow("colour table of 257 entries")
        << withU32(paletteBytes, 46, 257) << BitmapProblem::BadHeader;

    QTest::newRow("run-length data without its end")
        << bmpBytes(rle8Spec(4, 3, rle8Rows({{{4, 1}}, {{4, 2}}}, false)))
        << BitmapProblem::Truncated;
    QTest::newRow("run-length data cut inside a run")
        << bmpBytes(rle8Spec(4, 3, QByteArray("\x04", 1))) << BitmapProblem::Truncated;
    // Data that does not fit its picture would be drawn as blocks of colour
    // 0: refused like every other mangled file. (A row is 4 pixels with its
    // padding.)
    QTest::newRow("run-length run past the end of its row")
        << bmpBytes(rle8Spec(4, 3, rle8Rows({{{3, 1}, {2, 2}}}))) << BitmapProblem::BadRunLength;
    QTest::newRow("run-length run of 255 in a row of 4")
        << bmpBytes(rle8Spec(4, 3, rle8Rows({{{255, 1}}}))) << BitmapProblem::BadRunLength;
    QTest::newRow("run-length absolute run past the end of its row")
        << bmpBytes(rle8Spec(4, 3, QByteArray("\x00\x06\x01\x02\x01\x02\x01\x02\x00\x01", 10)))
        << BitmapProblem::BadRunLength;
    QTest::newRow("run-length jump out of the side")
        << bmpBytes(rle8Spec(4, 3, QByteArray("\x00\x02\x05\x00\x00\x01", 6)))
        << BitmapProblem::BadRunLength;
    QTest::newRow("run-length jump out of the top")
        << bmpBytes(rle8Spec(4, 3, QByteArray("\x00\x02\x00\x09\x00\x01", 6)))
        << BitmapProblem::BadRunLength;
    QTest::newRow("4-bit run-length run past its row of 8")
        << bmpBytes(rleSpec(5, 2, 4, QByteArray("\x09\x12\x00\x00\x00\x01", 6)))
        << BitmapProblem::BadRunLength;
    // Announced sizes far beyond what a figure can be, in files of a few
    // bytes: refused for their size before anything is allocated.
    BmpLayout huge;
    huge.width = 100000;
    huge.height = 100000;
    huge.pixels = QByteArray(16, '\0');
    QTest::newRow("100000 x 100000 announced") << bmpBytes(huge) << BitmapProblem::TooLarge;
    huge.width = 8000;
    huge.height = 8000; // 256 MB of decoded pixels
    QTest::newRow("8000 x 8000 at 24 bits announced") << bmpBytes(huge) << BitmapProblem::TooLarge;
    huge.width = 1;
    huge.height = -20000;
    QTest::newRow("20000 rows top-down announced") << bmpBytes(huge) << BitmapProblem::TooLarge;
    QTest::newRow("run-length 16000 x 16000 announced")
        << bmpBytes(rle8Spec(16000, 16000, QByteArray("\x00\x01", 2))) << BitmapProblem::TooLarge;

    QTest::newRow("zero width") << withU32(whole, 18, 0) << BitmapProblem::BadHeader;
    QTest::newRow("zero height") << withU32(whole, 22, 0) << BitmapProblem::BadHeader;
    QTest::newRow("negative width") << withU32(whole, 18, quint32(-5)) << BitmapProblem::BadHeader;
    BmpLayout odd;
    odd.pixels = rows24(1, 1, patternColor);
    odd.bitCount = 2;
    QTest::newRow("2 bits per pixel") << bmpBytes(odd) << BitmapProblem::BadHeader;
    odd.bitCount = 24;
    odd.planes = 2;
    QTest::newRow("2 planes") << bmpBytes(odd) << BitmapProblem::BadHeader;
    odd.planes = 1;
    odd.infoSize = 56;
    QTest::newRow("unknown info header size") << bmpBytes(odd) << BitmapProblem::BadHeader;
    odd.infoSize = 40;
    odd.compression = 4;
    QTest::newRow("unknown compression") << bmpBytes(odd) << BitmapProblem::BadHeader;
    odd.compression = 1;
    QTest::newRow("run-length 8 on a 24-bit picture") << bmpBytes(odd) << BitmapProblem::BadHeader;

    QTest::newRow("a PNG file") << pngBytes() << BitmapProblem::NotBitmap;
    QTest::newRow("text") << QByteArray("This is not a picture.\r\n") << BitmapProblem::NotBitmap;
    QTest::newRow("empty file") << QByteArray() << BitmapProblem::NotBitmap;
    QTest::newRow("BM alone") << QByteArray("BM") << BitmapProblem::NotBitmap;
}

void TestBitmap::refusesBytesThatAreNoWholeBitmap() {
    QFETCH(QByteArray, bytes);
    QFETCH(BitmapProblem, problem);

    QCOMPARE(checkBitmap(bytes).problem, problem);
    const BitmapLoad load = decodeBitmap(bytes);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::NotValid);
    QCOMPARE(load.problem, problem);
    QCOMPARE(load.error, QStringLiteral("Bitmap image is not valid"));
    QVERIFY(load.image.isNull());
}

void TestBitmap::leavesTheAllocationLimitAsItWas() {
    QImageReader::setAllocationLimit(123);
    QCOMPARE(decodeBitmap(bmp24(2, 2)).outcome, BitmapLoad::Outcome::Loaded);
    QCOMPARE(QImageReader::allocationLimit(), 123);
    QImageReader::setAllocationLimit(256);
}

void TestBitmap::checkAndDecoderAgreeAtTheLimit_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("shown");
    // The decoder counts every picture at 32 bits per pixel against its
    // limit of 64 MB, whatever its depth: 16,777,216 pixels at most.
    QTest::newRow("1 bit, 4096 x 4096") << 1 << 0 << 4096 << 4096 << true;
    QTest::newRow("1 bit, 4096 x 4097") << 1 << 0 << 4096 << 4097 << false;
    QTest::newRow("1 bit, 4095 x 4097") << 1 << 0 << 4095 << 4097 << true;
    QTest::newRow("1 bit, 16384 x 1024") << 1 << 0 << 16384 << 1024 << true;
    QTest::newRow("1 bit, 16384 x 4096") << 1 << 0 << 16384 << 4096 << false;
    QTest::newRow("1 bit, 16384 x 16384") << 1 << 0 << 16384 << 16384 << false;
    QTest::newRow("4 bits, 4096 x 4096") << 4 << 0 << 4096 << 4096 << true;
    QTest::newRow("4 bits, 4096 x 4097") << 4 << 0 << 4096 << 4097 << false;
    QTest::newRow("8 bits, 8192 x 2048") << 8 << 0 << 8192 << 2048 << true;
    QTest::newRow("8 bits, 8192 x 2049") << 8 << 0 << 8192 << 2049 << false;
    QTest::newRow("8 bits run-length, 4096 x 4096") << 8 << 1 << 4096 << 4096 << true;
    QTest::newRow("8 bits run-length, 4096 x 4097") << 8 << 1 << 4096 << 4097 << false;
    QTest::newRow("4 bits run-length, 4097 x 4096") << 4 << 2 << 4097 << 4096 << false;
    QTest::newRow("16 bits, 4096 x 4096") << 16 << 0 << 4096 << 4096 << true;
    QTest::newRow("16 bits, 4096 x 4097") << 16 << 0 << 4096 << 4097 << false;
    QTest::newRow("24 bits, 4096 x 4096") << 24 << 0 << 4096 << 4096 << true;
    QTest::newRow("24 bits, 4097 x 4096") << 24 << 0 << 4097 << 4096 << false;
    QTest::newRow("32 bits, 4096 x 4096") << 32 << 0 << 4096 << 4096 << true;
    QTest::newRow("32 bits, 4096 x 4097") << 32 << 0 << 4096 << 4097 << false;
    QTest::newRow("32 bits, 1024 x 16384") << 32 << 0 << 1024 << 16384 << true;
}

// Pictures at and just past the limit in each bit depth, read from a file:
// each is either shown or refused by the header check, and the decoder on
// its own, at the same limit, decides the same; no picture passes the check
// and then fails in the decoder.
void TestBitmap::checkAndDecoderAgreeAtTheLimit() {
    QFETCH(int, bits);
    QFETCH(int, compression);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, shown);

    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = quint16(bits);
    layout.compression = quint32(compression);
    for (int c = 0; bits <= 8 && c < (1 << bits); ++c)
        layout.palette.append(qRgb(c, 255 - c, c / 2));
    if (compression != 0)
        layout.pixels = QByteArray("\x00\x01", 2); // the end of the picture at once
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(writeFile(path, bmpBytes(layout)));
    if (compression == 0) {
        // The pixel rows are left as a hole of zeros: colour 0 or black.
        const qint64 rowBytes = (qint64(width) * bits + 31) / 32 * 4;
        QVERIFY(QFile::resize(path, QFileInfo(path).size() + rowBytes * height));
    }

    const BitmapLoad load = loadBitmap(path);
    QCOMPARE(load.outcome == BitmapLoad::Outcome::Loaded, shown);
    if (shown) {
        QCOMPARE(load.image.size(), QSize(width, height));
    } else {
        // Refused by the check, with the picture layer's text, before the
        // decoder was asked.
        QCOMPARE(load.problem, BitmapProblem::TooLarge);
        QCOMPARE(load.error, QStringLiteral("Bitmap image is not valid"));
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int old = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(bitmapAllocationLimitMB);
    QImageReader reader(&file, "bmp");
    QImage decoded;
    const bool read = reader.read(&decoded);
    QImageReader::setAllocationLimit(old);
    QCOMPARE(read, shown);
}

void TestBitmap::loadsAFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(writeFile(path, bmp24(7, 3)));

    const BitmapLoad load = loadBitmap(path);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::Loaded);
    QCOMPARE(load.image.size(), QSize(7, 3));
    QCOMPARE(load.image.pixel(6, 2), patternColor(6, 2));
}

void TestBitmap::reportsAFileThatCannotBeOpened() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(writeFile(path, bmp24(2, 2)));

    // As when another program holds the file.
    fileio::FaultInjector::failNth(1, EACCES, fileio::Op::Open);
    const BitmapLoad load = loadBitmap(path);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::CannotOpen);
    QCOMPARE(load.error, QStringLiteral("Cannot open file ") + path);
    QVERIFY(load.image.isNull());

    const QString gone = dir.filePath(QStringLiteral("gone.bmp"));
    const BitmapLoad missing = loadBitmap(gone);
    QCOMPARE(missing.outcome, BitmapLoad::Outcome::CannotOpen);
    QCOMPARE(missing.error, QStringLiteral("Cannot open file ") + gone);
}

void TestBitmap::reportsAFolderAsAFileThatCannotBeOpened() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(QDir().mkpath(path));

    const BitmapLoad load = loadBitmap(path);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::CannotOpen);
    QCOMPARE(load.error, QStringLiteral("Cannot open file ") + path);
}

void TestBitmap::reportsAFileWithoutReadPermission() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(writeFile(path, bmp24(2, 2)));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);

    // The superuser reads any file: the load then runs as an ordinary user,
    // who may enter the folder but not read the file.
    const bool root = ::geteuid() == 0;
    if (root) {
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::seteuid(65534) == 0);
    }
    const BitmapLoad load = loadBitmap(path);
    if (root)
        QVERIFY(::seteuid(0) == 0);

    QCOMPARE(load.outcome, BitmapLoad::Outcome::CannotOpen);
    QCOMPARE(load.error, QStringLiteral("Cannot open file ") + path);
}

void TestBitmap::reportsAReadError() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(writeFile(path, bmp24(2, 2)));

    fileio::FaultInjector::failNth(1, EIO, fileio::Op::Read);
    const BitmapLoad load = loadBitmap(path);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::CannotOpen);
    QCOMPARE(load.error, ioErrorText(EIO));
    QVERIFY(load.image.isNull());
}

void TestBitmap::refusesAHugeFileWithoutReadingIt() {
    // A sparse file of a gigabyte behind a valid-looking header.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(writeFile(path, bmp24(2, 2)));
    QVERIFY(QFile::resize(path, qint64(1) << 30));

    const int before = fileio::FaultInjector::operations();
    const BitmapLoad load = loadBitmap(path);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::NotValid);
    QCOMPARE(load.problem, BitmapProblem::TooLarge);
    QCOMPARE(load.error, QStringLiteral("Bitmap image is not valid"));
    // Opened, looked at (fstat) and closed, never read.
    QCOMPARE(fileio::FaultInjector::operations() - before, 3);
}

// A FIFO at the figure's name: refused as a file that cannot be opened,
// without waiting for a writer.
void TestBitmap::refusesAFifoWithoutWaiting() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    ::alarm(30); // ends the test program, should the open wait after all
    const BitmapLoad load = loadBitmap(path);
    ::alarm(0);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::CannotOpen);
    QCOMPARE(load.error, QStringLiteral("Cannot open file ") + path);
}

void TestBitmap::refusesAFileThatIsNoBitmap() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N-1.bmp"));
    QVERIFY(writeFile(path, pngBytes()));

    const BitmapLoad load = loadBitmap(path);
    QCOMPARE(load.outcome, BitmapLoad::Outcome::NotValid);
    QCOMPARE(load.error, QStringLiteral("Bitmap image is not valid"));
}

QTEST_GUILESS_MAIN(TestBitmap)
#include "tst_figures_bitmap.moc"
