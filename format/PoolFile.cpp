// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/PoolFile.h"

#include "files/Exceptions.h"
#include "files/FileIO.h"
#include "format/Ansi.h"
#include "format/Convert.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vel {

namespace {

// Calls found(offset) for every CR, LF and Ctrl-Z of the bytes, in order,
// until found returns false. The bytes are looked at 64 at a time: one
// vector compare per 16 bytes gives a mask of the breaks in the block.
template <typename Found> void forEachBreak(const char* data, qsizetype size, Found found) {
    qsizetype block = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eof = _mm_set1_epi8('\x1A');
    auto mask16 = [&](const char* p) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                         _mm_cmpeq_epi8(chunk, eof));
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)));
    };
    for (; block + 64 <= size; block += 64) {
        uint64_t mask = mask16(data + block) | mask16(data + block + 16) << 16 |
                        mask16(data + block + 32) << 32 | mask16(data + block + 48) << 48;
        while (mask != 0) {
            if (!found(block + __builtin_ctzll(mask)))
                return;
            mask &= mask - 1;
        }
    }
#endif
    for (qsizetype i = block; i < size; ++i) {
        const char c = data[i];
        if ((c == '\r' || c == '\n' || c == '\x1A') && !found(i))
            return;
    }
}

// The spans of the lines: a line ends at CR LF, a lone CR or a lone LF; a
// Ctrl-Z ends the text; a line keeps its first 255 bytes.
std::vector<StringList::Span> lineSpans(QByteArrayView bytes) {
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    std::vector<StringList::Span> spans;
    spans.reserve(static_cast<size_t>(size / 40 + 1));
    qsizetype line = 0;
    bool ended = false;
    forEachBreak(data, size, [&](qsizetype brk) {
        if (brk < line) // the LF of a CR LF
            return true;
        if (data[brk] == '\x1A') {
            ended = true;
            if (brk > line)
                spans.push_back({line, std::min<qsizetype>(brk - line, maxLineLength)});
            return false;
        }
        spans.push_back({line, std::min<qsizetype>(brk - line, maxLineLength)});
        line = brk + 1;
        if (data[brk] == '\r' && line < size && data[line] == '\n')
            ++line;
        return true;
    });
    // A break after the last line is optional and adds no line.
    if (!ended && line < size)
        spans.push_back({line, std::min<qsizetype>(size - line, maxLineLength)});
    return spans;
}

} // namespace

StringList readPoolLines(QByteArray bytes) {
    // What follows a Ctrl-Z is no part of the text.
    if (const qsizetype ctrlZ = bytes.indexOf('\x1A'); ctrlZ >= 0)
        bytes.truncate(ctrlZ);
    std::vector<StringList::Span> spans = lineSpans(bytes);
    StringList lines;
    lines.assign(std::move(bytes), std::move(spans));
    return lines;
}

StringList loadPoolFile(const QString& path, struct ::stat* found) {
    QByteArray bytes;
    if (!fileio::readRegularFile(path, maxPoolFileBytes, bytes, found).ok())
        throw FileOpenError(QStringLiteral("Cannot open file %1").arg(path));
    return readPoolLines(std::move(bytes));
}

bool beginsWith(QByteArrayView line, QByteArrayView keyword) {
    if (line.size() < keyword.size())
        return false;
    // Most lines fail at once: only the capital and the small form of the
    // keyword's first letter upper-case to it.
    if ((line[0] | 0x20) != (keyword[0] | 0x20))
        return false;
    for (qsizetype i = 1; i < keyword.size(); ++i) {
        // The keywords are plain capitals; a byte that the ANSI upper-casing
        // turns into one is that capital or its small letter.
        const auto c = static_cast<unsigned char>(line[i]);
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32)
                           : c < 0x80           ? static_cast<char>(c)
                                                : ansiUpper(static_cast<char>(c));
        if (upper != keyword[i])
            return false;
    }
    return true;
}

QString PoolProblem::message() const {
    return line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(what) : what;
}

QString poolProblemText(const QString& path, const PoolProblem& problem) {
    return QStringLiteral("Sorry--this question pool file doesn't follow the pool layout:\r") +
           path + QStringLiteral("\r\r") + problem.message() +
           QStringLiteral("\r\rThe pool was not opened.");
}

} // namespace vel
