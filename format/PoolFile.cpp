// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/PoolFile.h"

#include "format/Ansi.h"
#include "format/Convert.h"
#include "format/Exceptions.h"
#include "format/FileIO.h"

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

StringList poolLines(QByteArray bytes) {
    // What follows a Ctrl-Z is no part of the text.
    if (const qsizetype ctrlZ = bytes.indexOf('\x1A'); ctrlZ >= 0)
        bytes.truncate(ctrlZ);
    std::vector<StringList::Span> spans = lineSpans(bytes);
    StringList lines;
    lines.assign(std::move(bytes), std::move(spans));
    return lines;
}

StringList loadPoolFile(const QString& path) {
    QByteArray bytes;
    if (!fileio::readRegularFile(path, maxPoolFileBytes, bytes).ok())
        throw FileOpenError(QStringLiteral("Cannot open file %1").arg(path));
    return poolLines(std::move(bytes));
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

namespace {

bool isHeader(QByteArrayView line) {
    // A header begins with S or G in either case; most lines stop here.
    if (line.isEmpty())
        return false;
    const char first = static_cast<char>(line[0] | 0x20);
    if (first != 's' && first != 'g')
        return false;
    return beginsWith(line, "SUBELEMENT") || beginsWith(line, "GROUP");
}

bool isBlank(QByteArrayView line) {
    for (char c : line) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

bool restIsBlank(const StringList& lines, int from, int end) {
    for (int k = from; k < end; ++k) {
        if (!isBlank(lines.view(k)))
            return false;
    }
    return true;
}

PoolProblem tooManyEmptyLines(int index) {
    return {index + 1, QStringLiteral("More than two empty lines follow the last question.")};
}

QString quoted(QByteArrayView line) {
    return fromAnsi(line);
}

} // namespace

std::optional<PoolProblem> checkPool(const StringList& lines) {
    using P = PoolProblem;
    const int total = lines.count();
    if (total == 0)
        return P{0, QStringLiteral("The file is empty.")};
    if (const qsizetype nul = lines.text().indexOf('\0'); nul >= 0)
        return P{lines.lineAt(nul) + 1,
                 QStringLiteral("The line holds a NUL byte: this is not a text file.")};
    // Up to two blank lines may follow the last question block.
    int end = total;
    for (int k = 0; k < 2 && end > 0 && isBlank(lines.view(end - 1)); ++k)
        --end;
    if (end == 0)
        return P{0, QStringLiteral("The file holds no questions, only empty lines.")};

    int i = 0;
    int subs = 0;
    int questions = 0;
    while (i < end) {
        const QByteArrayView header = lines.view(i);
        if (!beginsWith(header, "SUBELEMENT")) {
            if (i == 0)
                return P{1, QStringLiteral("The first line must be a sub-element header, a line "
                                           "beginning with SUBELEMENT.")};
            if (restIsBlank(lines, i, end))
                return tooManyEmptyLines(i);
            return P{i + 1, QStringLiteral("A sub-element header (a line beginning with "
                                           "SUBELEMENT) must stand here.")};
        }
        ++subs;
        if (subs > maxSubelements)
            return P{i + 1,
                     QStringLiteral("This is sub-element %1; a pool holds at most %2.")
                         .arg(subs)
                         .arg(maxSubelements),
                     PoolRule::SubelementLimit};
        if (i + 1 >= end)
            return P{i + 1, QStringLiteral("The file ends after the header of sub-element %1, "
                                           "before its group-count line.")
                                .arg(subs)};
        int groups = 0;
        if (!tryStrToInt(lines.view(i + 1), groups))
            return P{i + 2, QStringLiteral("'%1' is not a valid integer value (the group count "
                                           "of sub-element %2).")
                                .arg(quoted(lines.view(i + 1)))
                                .arg(subs)};
        if (groups < 1 || groups > maxGroups)
            return P{i + 2,
                     QStringLiteral("Sub-element %1 has a group count of %2; it must be "
                                    "from 1 to %3.")
                         .arg(subs)
                         .arg(groups)
                         .arg(maxGroups),
                     groups > maxGroups ? PoolRule::GroupLimit : PoolRule::Layout};
        i += 2;
        for (int g = 1; g <= groups; ++g) {
            if (i >= end || beginsWith(lines.view(i), "SUBELEMENT"))
                return P{std::min(i, end) + 1,
                         QStringLiteral("Sub-element %1 announces %2 groups but has only %3.")
                             .arg(subs)
                             .arg(groups)
                             .arg(g - 1)};
            if (!beginsWith(lines.view(i), "GROUP"))
                return P{i + 1, QStringLiteral("A group header (a line beginning with GROUP) "
                                               "must stand here.")};
            ++i;
            int blocks = 0;
            while (i < end && !isHeader(lines.view(i))) {
                const int q = questions + 1;
                if (restIsBlank(lines, i, end))
                    return tooManyEmptyLines(i);
                if (i + 6 > end)
                    return P{i + 1, QStringLiteral("The file ends inside the six-line block of "
                                                   "question %1.")
                                        .arg(q)};
                for (int k = i + 1; k < i + 6; ++k) {
                    if (isHeader(lines.view(k)))
                        return P{k + 1, QStringLiteral("A header line stands inside the "
                                                       "six-line block of question %1.")
                                            .arg(q)};
                }
                int key = 0;
                if (!tryStrToInt(lines.view(i + 1), key))
                    return P{i + 2, QStringLiteral("'%1' is not a valid integer value (the key "
                                                   "of question %2).")
                                        .arg(quoted(lines.view(i + 1)))
                                        .arg(q)};
                if (key < 1 || key > 4)
                    return P{i + 2, QStringLiteral("The key of question %1 is %2; it must be 1 "
                                                   "to 4 (A to D).")
                                        .arg(q)
                                        .arg(key)};
                if (q > maxQuestions)
                    return P{i + 1,
                             QStringLiteral("This is question %1; a pool holds at most "
                                            "%2.")
                                 .arg(q)
                                 .arg(maxQuestions),
                             PoolRule::QuestionLimit};
                questions = q;
                i += 6;
                ++blocks;
            }
            if (blocks == 0)
                return P{i, QStringLiteral("Group %1 of sub-element %2 has no questions.")
                                .arg(g)
                                .arg(subs)};
        }
        if (i < end && beginsWith(lines.view(i), "GROUP"))
            return P{i + 1, QStringLiteral("Sub-element %1 announces %2 groups but has more.")
                                .arg(subs)
                                .arg(groups)};
    }
    return std::nullopt;
}

} // namespace vel
