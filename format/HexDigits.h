// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lower-case hexadecimal digits read eight at a time, for the identities of
// the journal's lines (QuestionIdentity.h), inline where a journal reads one
// a line.

#include <QtEndian>
#include <QtGlobal>

namespace vel::hexDigits {

// Eight hexadecimal digits at once, the first the highest: each byte is
// checked to be '0'-'9' or 'a'-'f' by adding to it so that its top bit tells
// whether it lies at or above a bound (no byte carries into the next, as
// every byte is below 0x80 by then). False for any other byte.
inline bool eight(const char* p, quint32& value) {
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 tops = 0x8080808080808080ULL;
    const quint64 x = qFromBigEndian<quint64>(p);
    if (x & tops)
        return false;
    const quint64 fromDigit = x + ones * (0x80 - '0');
    const quint64 pastDigit = x + ones * (0x7f - '9');
    const quint64 fromLetter = x + ones * (0x80 - 'a');
    const quint64 pastLetter = x + ones * (0x7f - 'f');
    const quint64 digit = fromDigit & ~pastDigit & tops;
    const quint64 letter = fromLetter & ~pastLetter & tops;
    if ((digit | letter) != tops)
        return false;
    // The low four bits of a digit are its value; a letter's are 9 less.
    quint64 n = (x & ones * 0x0f) + (letter >> 7) * 9;
    n = (n | (n >> 4)) & 0x00ff00ff00ff00ffULL;
    n = (n | (n >> 8)) & 0x0000ffff0000ffffULL;
    n = (n | (n >> 16)) & 0x00000000ffffffffULL;
    value = static_cast<quint32>(n);
    return true;
}

} // namespace vel::hexDigits
