// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Ansi.h"

namespace vel {
namespace {

// Code page 1252 from 0x80 to 0x9F; the unassigned bytes keep their C1 code.
constexpr char16_t high1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Outside 0x80-0x9F a byte's value equals its Unicode code point, so only those 32 need the table:
// 0x80 reads entry 0 and gives U+20AC.
char16_t ansiCharacter(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return high1252[byte - 0x80];
    return byte;
}

int ansiByte(char32_t character) {
    // Values 0x80-0x9F go on to the search, since only some of them are in the table: U+0081 is
    // found and gives 0x81, while U+0080 is not and gives -1.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<int>(character);
    for (int i = 0; i < 32; ++i) {
        if (high1252[i] == character)
            return 0x80 + i;
    }
    return -1;
}

QString fromAnsi(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    // The string starts out uninitialized, so this loop must store every character.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(ansiCharacter(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray toAnsi(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        // c is one UTF-16 unit, so a character beyond U+FFFF becomes two question marks and the
        // byte count still equals text.size().
        const int byte = ansiByte(c.unicode());
        bytes.append(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

char ansiUpper(char c) {
    // Where char is signed, bytes from 0x80 on are negative and would fail the range tests below.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    // Accented small letters; 0xF7 is the division sign and 0xDF the sharp s.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 32);
    // These capitals lie 16 or 96 below their small letters, not 32.
    switch (b) {
    case 0x9A:
        return static_cast<char>(0x8A); // s caron
    case 0x9C:
        return static_cast<char>(0x8C); // oe
    case 0x9E:
        return static_cast<char>(0x8E); // z caron
    case 0xFF:
        return static_cast<char>(0x9F); // y diaeresis
    default:
        return c;
    }
}

QByteArray ansiUpperCase(QByteArrayView bytes) {
    QByteArray out(bytes.data(), bytes.size());
    for (char& c : out)
        c = ansiUpper(c);
    return out;
}

} // namespace vel
