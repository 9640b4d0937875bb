/*
 * Turns the bytes of a question pool into lines, checks their layout and records where its parts
 * begin. Bytes pass from loadPoolFile through splitPoolText into a list, which checkPool walks
 * until the first problem; poolProblemText words that problem for the user. scanPool walks
 * PoolLines in the shared ReviewState and fills its index tables. It does not repeat the layout
 * checks, so the lines must have passed checkPool first. Both walks recognise header lines with
 * beginsWith.
 */
#include "pool/PoolFile.h"

#include "platform/Ansi.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <QFile>

namespace vel {

QList<QByteArray> splitPoolText(QByteArrayView bytes) {
    // The cut comes before any splitting, so text after the first Ctrl-Z adds no lines, and a
    // Ctrl-Z right after a line break adds no empty one.
    const qsizetype ctrlZ = bytes.indexOf('\x1A');
    if (ctrlZ >= 0)
        bytes = bytes.first(ctrlZ);
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(
                bytes.sliced(start, std::min<qsizetype>(i - start, maxLineLength)).toByteArray());
            // CR LF counts as one break. In "a\r\nb" the CR is at 1, i moves to the LF at 2, and
            // the next line starts at 3. Without this step an empty line would appear between them
            // and shift every later line number.
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = ++i;
            continue;
        }
        ++i;
    }
    // A break after the last line is optional and adds no line.
    if (start < n)
        lines.append(
            bytes.sliced(start, std::min<qsizetype>(n - start, maxLineLength)).toByteArray());
    return lines;
}

QList<QByteArray> loadPoolFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(QStringLiteral("Cannot open file %1").arg(path));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so without this test a partly read file
    // would pass for a whole one.
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(QStringLiteral("Cannot open file %1").arg(path));
    return splitPoolText(bytes);
}

// Only the line is upper-cased, so the keyword must be given in capitals. "Group 2" matches
// "GROUP", and so does "GROUPS", since nothing after the keyword is looked at.
bool beginsWith(QByteArrayView line, QByteArrayView keyword) {
    if (line.size() < keyword.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        if (ansiUpper(line[i]) != keyword[i])
            return false;
    }
    return true;
}

QString PoolProblem::message() const {
    return line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(what) : what;
}

// The path is joined with + and not put in through arg(), so a percent sign in it stays as it is.
QString poolProblemText(const QString& path, const PoolProblem& problem) {
    return QStringLiteral("Sorry--this question pool file doesn't follow the pool layout:\r") +
           path + QStringLiteral("\r\r") + problem.message() +
           QStringLiteral("\r\rThe pool was not opened.");
}

namespace {

bool isHeader(QByteArrayView line) {
    return beginsWith(line, "SUBELEMENT") || beginsWith(line, "GROUP");
}

bool isBlank(QByteArrayView line) {
    for (char c : line) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

// Looks at from up to but not including end; an empty range counts as blank.
bool restIsBlank(const QList<QByteArray>& lines, int from, int end) {
    for (int k = from; k < end; ++k) {
        if (!isBlank(lines[k]))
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

// i is the zero-based index of the next unread line, while problems count from 1: line i is
// reported as i + 1, and the count or key line after it as i + 2. The smallest pool with a
// question has nine lines, and i goes 0, 2, 3, 9.
std::optional<PoolProblem> checkPool(const QList<QByteArray>& lines) {
    using P = PoolProblem;
    const int total = static_cast<int>(lines.size());
    if (total == 0)
        return P{0, QStringLiteral("The file is empty.")};
    // Runs over all lines before the layout is looked at, so a binary file is reported as such and
    // not as a missing header.
    for (int k = 0; k < total; ++k) {
        if (lines[k].contains('\0'))
            return P{k + 1, QStringLiteral("The line holds a NUL byte: this is not a text file.")};
    }
    // Up to two blank lines may follow the last question block.
    int end = total;
    // From here on end stands for the length. With three blank lines at the end one is left inside
    // it, and the question loop reports that one.
    for (int k = 0; k < 2 && end > 0 && isBlank(lines[end - 1]); ++k)
        --end;

    int i = 0;
    int subs = 0;
    int questions = 0;
    while (i < end) {
        const QByteArray& header = lines[i];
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
            return P{i + 1, QStringLiteral("This is sub-element %1; a pool holds at most %2.")
                                .arg(subs)
                                .arg(maxSubelements)};
        if (i + 1 >= end)
            return P{i + 1, QStringLiteral("The file ends after the header of sub-element %1, "
                                           "before its group-count line.")
                                .arg(subs)};
        int groups = 0;
        if (!tryStrToInt(lines[i + 1], groups))
            return P{i + 2, QStringLiteral("'%1' is not a valid integer value (the group count "
                                           "of sub-element %2).")
                                .arg(quoted(lines[i + 1]))
                                .arg(subs)};
        // scanPool narrows this count to int8_t and uses it to index GroupStartLine, so the bound
        // must hold before the scan.
        if (groups < 1 || groups > maxGroups)
            return P{i + 2, QStringLiteral("Sub-element %1 has a group count of %2; it must be "
                                           "from 1 to %3.")
                                .arg(subs)
                                .arg(groups)
                                .arg(maxGroups)};
        i += 2;
        for (int g = 1; g <= groups; ++g) {
            // With 3 groups announced and 2 present, the third round meets the next SUBELEMENT or
            // the end and reports g - 1, which is 2.
            if (i >= end || beginsWith(lines[i], "SUBELEMENT"))
                return P{std::min(i, end) + 1,
                         QStringLiteral("Sub-element %1 announces %2 groups but has only %3.")
                             .arg(subs)
                             .arg(groups)
                             .arg(g - 1)};
            if (!beginsWith(lines[i], "GROUP"))
                return P{i + 1, QStringLiteral("A group header (a line beginning with GROUP) "
                                               "must stand here.")};
            ++i;
            int blocks = 0;
            while (i < end && !isHeader(lines[i])) {
                const int q = questions + 1;
                if (restIsBlank(lines, i, end))
                    return tooManyEmptyLines(i);
                if (i + 6 > end)
                    return P{i + 1, QStringLiteral("The file ends inside the six-line block of "
                                                   "question %1.")
                                        .arg(q)};
                // The loop condition has already cleared line i, so only the other five are
                // tested. A header among them means the block is short; stepping on by six would
                // skip that header.
                for (int k = i + 1; k < i + 6; ++k) {
                    if (isHeader(lines[k]))
                        return P{k + 1, QStringLiteral("A header line stands inside the "
                                                       "six-line block of question %1.")
                                            .arg(q)};
                }
                int key = 0;
                if (!tryStrToInt(lines[i + 1], key))
                    return P{i + 2, QStringLiteral("'%1' is not a valid integer value (the key "
                                                   "of question %2).")
                                        .arg(quoted(lines[i + 1]))
                                        .arg(q)};
                if (key < 1 || key > 4)
                    return P{i + 2, QStringLiteral("The key of question %1 is %2; it must be 1 "
                                                   "to 4 (A to D).")
                                        .arg(q)
                                        .arg(key)};
                if (q > maxQuestions)
                    return P{i + 1, QStringLiteral("This is question %1; a pool holds at most "
                                                   "%2.")
                                        .arg(q)
                                        .arg(maxQuestions)};
                questions = q;
                i += 6;
                ++blocks;
            }
            if (blocks == 0)
                return P{i, QStringLiteral("Group %1 of sub-element %2 has no questions.")
                                .arg(g)
                                .arg(subs)};
        }
        if (i < end && beginsWith(lines[i], "GROUP"))
            return P{i + 1, QStringLiteral("Sub-element %1 announces %2 groups but has more.")
                                .arg(subs)
                                .arg(groups)};
    }
    return std::nullopt;
}

// The tables are filled from index 1, and -1 marks a sub-element or group the pool does not have.
// Line indices fit int16_t because a checked pool has at most 4,332 lines.
void scanPool(ReviewState& s) {
    s.SubStartLine.fill(-1);
    for (int k = 1; k <= maxSubelements; ++k)
        s.GroupStartLine[k].fill(-1);
    const int n = s.PoolLines.count();
    int i = 0;
    s.SubIdx = 0;
    while (i < n - 4) {
        ++s.SubIdx;
        s.SubStartLine[s.SubIdx] = static_cast<int16_t>(i);
        const int8_t groups = static_cast<int8_t>(strToInt(s.PoolLines[i + 1]));
        s.GroupCount[s.SubIdx] = groups;
        for (int j = 1; j <= groups; ++j) {
            // Nothing here tests for the end; a missing header would run on until the checked read
            // of PoolLines throws ListError.
            while (!beginsWith(s.PoolLines[i], "GROUP"))
                ++i;
            s.GroupIdx = static_cast<int16_t>(j);
            s.GroupStartLine[s.SubIdx][j] = static_cast<int16_t>(i);
            // Steps off the header just found, or the search for the next group would stop at the
            // same line.
            ++i;
        }
        for (;;) {
            if (beginsWith(s.PoolLines[i], "SUBELEMENT"))
                break;
            // Stopping at n - 2 also ends the outer loop, which needs i below n - 4. In a
            // nine-line pool i stops at 7, and 7 is not below 5.
            if (i >= n - 2)
                break;
            ++i;
        }
    }
    // Line n - 5 lies in the last question whether zero, one or two blank lines follow. With the
    // question at indices 3 to 8, nine lines give 4 and eleven give 6. The number computed there
    // becomes the question count, so LineIdx must be set first.
    s.LineIdx = static_cast<int16_t>(n - 5);
    computeQuestionNo(s);
    s.QuestionCount = s.QuestionNo;
}

} // namespace vel
