// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as the importer meets it and as it writes it. The published pools
// come as UTF-8 (or UTF-16) or as Windows-1252 text; a pool file holds
// Windows-1252 only, one byte a character, with no control characters (a
// byte 26 would end the pool's text for the program).

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

namespace vel::importer {

// The encoding a plain text file was read in.
enum class TextEncoding { Utf8, Utf16, Windows1252 };

QString encodingName(TextEncoding encoding);

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes a text file's bytes: a byte order mark decides where there is one;
// otherwise bytes that are valid UTF-8 are UTF-8 and any others
// Windows-1252. Returns false (and leaves out untouched) for bytes holding a
// NUL without a UTF-16 byte order mark: those are no text file.
bool decodeText(QByteArrayView bytes, DecodedText& out);

// Splits text into lines at CR LF, a lone CR or a lone LF; a break after the
// last line adds no line.
QStringList splitLines(const QString& text);

// Whether a character has a byte of its own in Windows-1252 and is no
// control character (the characters a pool line may hold). The importer
// keeps to it inside plainForm; this is the oracle the tests check every
// character it writes against.
bool isPoolCharacter(QChar c);

// The plain form of a text for a pool line: typographic quotes, dashes,
// ellipsis, bullets and the special spaces become their ASCII forms;
// characters Windows-1252 lacks become ASCII spellings or lose their
// accents; tabs and other white space become blanks, runs of blanks one
// blank, and blanks at either end go. Control characters go. Characters
// with no plain form become '?' and are appended to unmapped (once each).
QString plainForm(const QString& text, QString* unmapped = nullptr);

// The Windows-1252 bytes of a text of pool characters. Any other character
// (never met after plainForm) becomes '?', so the result holds no control
// byte and never a byte 26.
QByteArray toWindows1252(const QString& text);

} // namespace vel::importer
