// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Charset.h"

#include "format/Ansi.h"

#include <QStringDecoder>

namespace vel::importer {
namespace {

// A character of Windows-1252 (the program's table, format/Ansi.h) that is
// no control character: the five unassigned bytes of 0x80 to 0x9F keep their
// C1 code, which is one, and never reach a pool line.
bool isPoolCodePoint(char32_t u) {
    // Below 0xA0 only printable ASCII counts, so DEL and the C1 codes are refused before the table
    // is asked. Characters such as the euro sign, whose byte lies in 0x80 to 0x9F, have code
    // points above this range and reach the lookup below.
    if (u < 0xA0)
        return u >= 0x20 && u < 0x7F;
    return u <= 0xFFFF && ansiByte(u) >= 0;
}

// The target is a string of Windows-1252 bytes, not UTF-8: "\xB7" is the middle dot, and plainForm
// turns each byte back into a character. A letter that is also a hex digit needs a literal of its
// own after such an escape, as "\xB0C" would be read as one escape.
struct Spelling {
    char32_t from;
    const char* to;
};

// Plain forms of the characters a pool line should not hold: the typographic
// ones of Windows-1252 get their ASCII forms, the others an ASCII spelling.
// An empty spelling removes the character.
constexpr Spelling spellings[] = {
    // Quotes and primes.
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x2032, "'"},
    {0x02BC, "'"},
    {0x2035, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2033, "\""},
    {0x2036, "\""},
    {0x2039, "<"},
    {0x203A, ">"},
    // Dashes and hyphens; the minus sign too.
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2212, "-"},
    {0x2043, "-"},
    {0x2014, "--"},
    {0x2015, "--"},
    {0x001E, "-"},
    // Ellipsis, bullets, accents standing alone.
    {0x2026, "..."},
    {0x2022, "*"},
    {0x2023, "*"},
    {0x25CF, "*"},
    {0x25E6, "*"},
    {0x2219, "\xB7"},
    {0x22C5, "\xB7"},
    {0x02C6, "^"},
    {0x02DC, "~"},
    {0x2044, "/"},
    {0x2215, "/"},
    {0x2217, "*"},
    // Spaces, and the characters that take no room.
    {0x00A0, " "},
    {0x2000, " "},
    {0x2001, " "},
    {0x2002, " "},
    {0x2003, " "},
    {0x2004, " "},
    {0x2005, " "},
    {0x2006, " "},
    {0x2007, " "},
    {0x2008, " "},
    {0x2009, " "},
    {0x200A, " "},
    {0x202F, " "},
    {0x205F, " "},
    {0x3000, " "},
    {0x200B, ""},
    {0x200C, ""},
    {0x200D, ""},
    {0x2060, ""},
    {0xFEFF, ""},
    {0x00AD, ""},
    {0x001F, ""},
    // Mathematics and arrows.
    {0x2264, "<="},
    {0x2265, ">="},
    {0x2260, "!="},
    {0x2248, "~"},
    {0x223C, "~"},
    {0x221D, "~"},
    {0x2261, "=="},
    {0x221E, "infinity"},
    {0x221A, "sqrt"},
    {0x2192, "->"},
    {0x2190, "<-"},
    {0x2194, "<->"},
    {0x21D2, "=>"},
    {0x21D0, "<="},
    {0x21D4, "<=>"},
    {0x2191, "^"},
    {0x2193, "v"},
    {0x2220, "angle "},
    {0x2206, "Delta"},
    {0x2211, "Sum"},
    {0x220F, "Product"},
    {0x2202, "d"},
    {0x2207, "nabla"},
    {0x2103, "\xB0"
             "C"},
    {0x2109, "\xB0"
             "F"},
    // Units and Greek letters.
    {0x2126, "ohm"},
    {0x03A9, "ohm"},
    {0x03BC, "\xB5"},
    {0x212B, "\xC5"},
    {0x0391, "Alpha"},
    {0x0392, "Beta"},
    {0x0393, "Gamma"},
    {0x0394, "Delta"},
    {0x0395, "Epsilon"},
    {0x0396, "Zeta"},
    {0x0397, "Eta"},
    {0x0398, "Theta"},
    {0x0399, "Iota"},
    {0x039A, "Kappa"},
    {0x039B, "Lambda"},
    {0x039C, "Mu"},
    {0x039D, "Nu"},
    {0x039E, "Xi"},
    {0x039F, "Omicron"},
    {0x03A0, "Pi"},
    {0x03A1, "Rho"},
    {0x03A3, "Sigma"},
    {0x03A4, "Tau"},
    {0x03A5, "Upsilon"},
    {0x03A6, "Phi"},
    {0x03A7, "Chi"},
    {0x03A8, "Psi"},
    {0x03B1, "alpha"},
    {0x03B2, "beta"},
    {0x03B3, "gamma"},
    {0x03B4, "delta"},
    {0x03B5, "epsilon"},
    {0x03B6, "zeta"},
    {0x03B7, "eta"},
    {0x03B8, "theta"},
    {0x03B9, "iota"},
    {0x03BA, "kappa"},
    {0x03BB, "lambda"},
    {0x03BD, "nu"},
    {0x03BE, "xi"},
    {0x03BF, "omicron"},
    {0x03C0, "pi"},
    {0x03C1, "rho"},
    {0x03C2, "sigma"},
    {0x03C3, "sigma"},
    {0x03C4, "tau"},
    {0x03C5, "upsilon"},
    {0x03C6, "phi"},
    {0x03D5, "phi"},
    {0x03C7, "chi"},
    {0x03C8, "psi"},
    {0x03C9, "omega"},
    {0x03D1, "theta"},
};

// plainForm passes printable ASCII through without a look at the table.
constexpr bool spellsNoPrintableAscii() {
    for (const Spelling& s : spellings) {
        if (s.from >= 0x20 && s.from < 0x7F)
            return false;
    }
    return true;
}
// An entry for a character from 0x20 to 0x7E would never be used, so adding one stops the build.
static_assert(spellsNoPrintableAscii());

// Null means the table has no entry, while an empty string means the character is to be removed;
// callers must keep the two apart. The first match wins.
const char* spellingOf(char32_t u) {
    for (const Spelling& s : spellings) {
        if (s.from == u)
            return s.to;
    }
    return nullptr;
}

// Superscripts: a run of them holding one Windows-1252 lacks becomes "^"
// and its plain characters ("10⁻⁶" gives "10^-6").
int superscriptPlain(char32_t u) {
    // Superscript 1, 2 and 3 lie in Latin-1, apart from the block at 0x2070 that holds the others,
    // so they need cases of their own.
    switch (u) {
    case 0x2070:
        return '0';
    case 0x00B9:
        return '1';
    case 0x00B2:
        return '2';
    case 0x00B3:
        return '3';
    case 0x2071:
        return 'i';
    case 0x207A:
        return '+';
    case 0x207B:
        return '-';
    case 0x207C:
        return '=';
    case 0x207D:
        return '(';
    case 0x207E:
        return ')';
    case 0x207F:
        return 'n';
    default:
        break;
    }
    // 4 to 9 are consecutive: 0x2076 gives '4' + 2, which is '6'.
    if (u >= 0x2074 && u <= 0x2079)
        return '4' + int(u - 0x2074);
    // Zero stands for "no superscript" and cannot be mistaken for superscript zero, which gives
    // the character '0' (48).
    return 0;
}

void appendCodePoint(QString& out, char32_t u) {
    // A QString holds UTF-16, so a code point above 0xFFFF takes two units.
    if (u > 0xFFFF) {
        out += QChar(QChar::highSurrogate(u));
        out += QChar(QChar::lowSurrogate(u));
    } else {
        out += QChar(char16_t(u));
    }
}

void noteUnmapped(QString* unmapped, char32_t u) {
    if (!unmapped)
        return;
    QString c;
    appendCodePoint(c, u);
    // The string is added to and not cleared, so a caller can pass the same one for many lines and
    // still get each character once.
    if (!unmapped->contains(c))
        *unmapped += c;
}

// The plain form of one character that is neither a pool character nor in
// the table: its compatibility decomposition without accents, or nothing.
QString decomposed(char32_t u) {
    QString one;
    appendCodePoint(one, u);
    // Compatibility decomposition splits a letter from its accent and opens up ligatures: U+0151
    // becomes "o" and a combining mark, which is skipped below, and U+FB01 becomes "fi".
    const QString parts = one.normalized(QString::NormalizationForm_KD);
    QString out;
    for (QChar c : parts) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
            continue;
        // One part without a pool byte voids the whole result, so a character is not replaced by a
        // fragment of itself.
        if (!isPoolCodePoint(c.unicode()))
            return QString();
        out += c;
    }
    return out;
}

QList<char32_t> codePoints(const QString& text) {
    QList<char32_t> points;
    points.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only a high surrogate directly followed by a low one is joined; a lone surrogate passes
        // on as its own value.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            points.append(c.unicode());
        }
    }
    return points;
}

} // namespace

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf16:
        return QStringLiteral("UTF-16");
    case TextEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when an enumerator is added without a name.
    return QString();
}

bool decodeText(QByteArrayView bytes, DecodedText& out) {
    auto decodeWith = [&](QStringConverter::Encoding encoding, qsizetype skip, TextEncoding kind) {
        // Stateless makes a sequence cut off at the end of the bytes an error, instead of being
        // held back for a next call.
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        // The conversion runs when its result becomes a QString, so this must precede hasError.
        // out is set only after that check, which keeps it untouched on failure.
        QString text = decoder(bytes.sliced(skip));
        if (decoder.hasError())
            return false;
        out.text = text;
        out.encoding = kind;
        return true;
    };
    // A byte order mark is binding: if the bytes after it are malformed, the result is false and
    // no other encoding is tried.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, 3, TextEncoding::Utf8);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, 2, TextEncoding::Utf16);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, 2, TextEncoding::Utf16);
    // This must follow the UTF-16 marks, because ASCII text in UTF-16 has a NUL in every
    // character.
    if (bytes.contains('\0'))
        return false;
    // UTF-8 is tried first because Windows-1252 text with accented letters or curly quotes is
    // rarely valid UTF-8, whereas the fallback below accepts any byte. Plain ASCII is thus
    // reported as UTF-8.
    if (decodeWith(QStringConverter::Utf8, 0, TextEncoding::Utf8))
        return true;
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(ansiCharacter(static_cast<unsigned char>(bytes[i])));
    out.text = text;
    out.encoding = TextEncoding::Windows1252;
    return true;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // The LF of a CR LF pair is skipped, or each such break would add an empty line.
        // "a\r\n\r\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool isPoolCharacter(QChar c) {
    return isPoolCodePoint(c.unicode());
}

// Each character takes the first rule that fits, so the order of the tests matters. Blanks are
// folded in a second pass, since they come from several of the rules and also from removed
// characters that stood between two blanks.
QString plainForm(const QString& text, QString* unmapped) {
    const QList<char32_t> points = codePoints(text);
    QString mapped;
    mapped.reserve(text.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t u = points[i];
        // Printable ASCII, nearly all of a pool's text, is neither a
        // superscript nor in the table of spellings: it stays as it is.
        if (u >= 0x20 && u < 0x7F) {
            mapped += QChar(char16_t(u));
            continue;
        }
        if (superscriptPlain(u)) {
            qsizetype end = i;
            bool needsCaret = false;
            while (end < points.size() && superscriptPlain(points[end])) {
                // One character without a pool byte changes the whole run: a lone superscript 2
                // stays as it is, but superscript minus and 2 together become "^-2".
                needsCaret = needsCaret || !isPoolCodePoint(points[end]);
                ++end;
            }
            if (needsCaret) {
                mapped += u'^';
                for (qsizetype k = i; k < end; ++k)
                    mapped += QChar(char16_t(superscriptPlain(points[k])));
                // Stops on the last character of the run, as the loop's own step moves past it.
                i = end - 1;
                continue;
            }
        }
        // The table comes before the control and pool tests: it spells 0x1E as a hyphen, which
        // would otherwise be dropped, and turns the no-break space, itself a pool character, into
        // a blank.
        if (const char* spelling = spellingOf(u)) {
            for (const char* p = spelling; *p; ++p)
                mapped += QChar(ansiCharacter(static_cast<unsigned char>(*p)));
            continue;
        }
        if (u == u'\t' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) {
            mapped += u' ';
            continue;
        }
        // CR and LF go here without leaving a blank, so the text is to be split into lines
        // beforehand.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            continue;
        if (isPoolCodePoint(u)) {
            appendCodePoint(mapped, u);
            continue;
        }
        const QString plain = decomposed(u);
        if (!plain.isEmpty()) {
            mapped += plain;
            continue;
        }
        noteUnmapped(unmapped, u);
        mapped += u'?';
    }
    // One blank for every run of blanks, none at either end.
    QString out;
    out.reserve(mapped.size());
    for (QChar c : mapped) {
        if (c == u' ' && (out.isEmpty() || out.endsWith(u' ')))
            continue;
        out += c;
    }
    // Folding leaves at most one blank at the end, so one chop is enough.
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

QByteArray toWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Works on UTF-16 units, so a character above 0xFFFF gives two question marks.
        if (!isPoolCodePoint(u)) {
            bytes.append('?');
        } else {
            bytes.append(static_cast<char>(ansiByte(u)));
        }
    }
    return bytes;
}

} // namespace vel::importer
