// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows BMP files, read with care: a picture is accepted only when its
// header is one the decoder understands, its decoded size stays within a
// fixed limit, and the file holds every pixel row its header announces.
// (Qt's decoder takes a file whose rows end early as a whole picture and
// leaves the missing rows uninitialised.) Nothing here needs a window.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace vel {

// The largest picture decoded, in megabytes of its pixels counted at 32 bits
// each whatever the bit depth (as the decoder counts them against this same
// limit: 16,777,216 pixels), and the longest side accepted. A figure window
// shows 512 x 320 pixels of it.
constexpr int bitmapAllocationLimitMB = 64;
constexpr int bitmapMaxSide = 16384;

// The texts of the file layer and the picture layer.
QString cannotOpenFileText(const QString& path); // "Cannot open file <path>"
QString invalidBitmapText();                     // "Bitmap image is not valid"

// Why bytes are not a bitmap that can be decoded whole.
enum class BitmapProblem {
    None,
    NotBitmap,    // no "BM" file header, or too short for one
    BadHeader,    // an info header, bit depth, compression or colour table the decoder cannot use
    TooLarge,     // a side beyond bitmapMaxSide or decoded pixels beyond the limit
    Truncated,    // the file ends inside a header, the colour table or the pixel data
    BadRunLength, // run-length data that runs past the end of a row or jumps out of the picture
    DecodeFailed  // the decoder refused what the checks let through
};

// What the header of a bitmap announces, as far as the checks need it.
struct BitmapLayout {
    BitmapProblem problem = BitmapProblem::NotBitmap;
    int width = 0;
    int height = 0; // as written: negative for rows stored top-down
    int bitCount = 0;
    int compression = 0;
};

// Checks the bytes of a BMP file without decoding them.
BitmapLayout checkBitmap(QByteArrayView bytes);

struct BitmapLoad {
    enum class Outcome { Loaded, CannotOpen, NotValid };
    Outcome outcome = Outcome::NotValid;
    BitmapProblem problem = BitmapProblem::None; // for NotValid
    QImage image;                                // for Loaded
    QString error;                               // the error's own text otherwise
};

// Decodes the bytes of a BMP file after checking them.
BitmapLoad decodeBitmap(const QByteArray& bytes);

// Reads and decodes the BMP file at path. A file that cannot be opened gives
// CannotOpen with "Cannot open file <path>"; one that cannot be read gives
// CannotOpen with the file layer's text of the error; contents that are no
// usable bitmap give NotValid with "Bitmap image is not valid".
BitmapLoad loadBitmap(const QString& path);

} // namespace vel
