// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text in the Windows ANSI character set (code page 1252): one byte per
// character, so that character positions in pool lines count bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vel {

// The character of one byte, and the byte that holds a character (-1 for a
// character the code page lacks). Every byte value maps to one character; 0x80-0x9F are the code
// page's typographic characters, the five unassigned ones map to the C1 controls.
char16_t ansiCharacter(unsigned char byte);
int ansiByte(char32_t character);
QString fromAnsi(QByteArrayView bytes);

// The inverse of fromAnsi for characters the code page holds; any other
// character becomes '?'.
QByteArray toAnsi(const QString& text);

// Upper-casing in the ANSI character set: a-z, the accented small letters and
// the few small letters of 0x80-0x9F get their capitals; every other byte stays.
char ansiUpper(char c);
QByteArray ansiUpperCase(QByteArrayView bytes);

} // namespace vel
