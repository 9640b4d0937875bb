// SPDX-License-Identifier: GPL-3.0-or-later
// The practice journal's lines: their form written and read.
#include "format/HexDigits.h"
#include "format/Journal.h"
#include "format/JournalLineReader.h"

#include <algorithm>
#include <cstring>
#include <QDate>
#include <vector>

namespace vel {
namespace {

constexpr qint64 secondsPerDay = 86400;
constexpr qint64 unixEpochJulianDay = 2440588;

bool digits(QByteArrayView text, qsizetype from, qsizetype count, int& value) {
    value = 0;
    for (qsizetype k = from; k < from + count; ++k) {
        const char c = text[k];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

void appendNumber(QByteArray& out, int value, int width) {
    char buffer[12];
    for (int k = width - 1; k >= 0; --k) {
        buffer[k] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buffer, width);
}

// "exam-N", N from 1 without leading zeros, at most nine digits; a number
// of that form above maxJournalExam gives examPastTheBound.
constexpr int examPastTheBound = -1;
std::optional<int> parseMode(QByteArrayView text) {
    if (text == QByteArrayView("drill"))
        return 0;
    if (!text.startsWith("exam-") || text.size() < 6 || text.size() > 14 || text[5] == '0')
        return std::nullopt;
    int value = 0;
    if (!digits(text, 5, text.size() - 5, value))
        return std::nullopt;
    return value > maxJournalExam ? examPastTheBound : value;
}

// The answer field of a question left blank.
constexpr char blankAnswer = '-';

// The answer field: 1 to 4 for A to D, 0 for a blank; none for anything else.
std::optional<int> parseAnswer(char c) {
    if (c == blankAnswer)
        return 0;
    if (c < 'A' || c > 'D')
        return std::nullopt;
    return c - 'A' + 1;
}

bool idCharacter(char c) {
    return c > ' ' && c < 0x7f;
}

// The time of a line whose date is that of the line before: its day's start
// plus the clock time, with the same checks of the form.
std::optional<qint64> clockTime(QByteArrayView t, qint64 dayStart) {
    if (t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    // Two digits at a time: a byte below '0' wraps round to a large value.
    auto two = [&t](qsizetype at, unsigned& value) {
        const unsigned high = unsigned(static_cast<unsigned char>(t[at])) - '0';
        const unsigned low = unsigned(static_cast<unsigned char>(t[at + 1])) - '0';
        value = high * 10 + low;
        return high < 10 && low < 10;
    };
    unsigned h, mi, s;
    if (!two(11, h) || !two(14, mi) || !two(17, s) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return dayStart + h * 3600 + mi * 60 + s;
}

// The most bytes a line read in place may take, its LF included: the time,
// the longest id, the identity, "exam-" and nine digits, the answer, the
// grade and five TABs.
constexpr qsizetype longestLine = 20 + maxJournalIdLength + 16 + 14 + 1 + 5 + 6;

// The usual line, read in place where at least longestLine bytes are left: a
// time on the day of the line before (whose date was read and checked), and
// every field as parseJournal's checks would take it. Fills e but for its
// line and file, and gives the line's length with its LF; false for any
// other line, which is then read field by field.
bool readUsualLine(const char* p, const char* date, qint64 dayStart, JournalEntry& e,
                   qsizetype& length) {
    if (std::memcmp(p, date, 10) != 0 || p[20] != '\t')
        return false;
    const std::optional<qint64> time = clockTime(QByteArrayView(p, 20), dayStart);
    if (!time)
        return false;
    const char* q = p + 21;
    const void* tab = std::memchr(q, '\t', maxJournalIdLength + 1);
    if (!tab || !e.setId(QByteArrayView(q, static_cast<const char*>(tab) - q)))
        return false;
    q = static_cast<const char*>(tab) + 1;
    quint32 high = 0;
    quint32 low = 0;
    if (!hexDigits::eight(q, high) || !hexDigits::eight(q + 8, low) || q[16] != '\t')
        return false;
    const QuestionIdentity identity = (QuestionIdentity(high) << 32) | low;
    q += 17;
    int exam = 0;
    if (std::memcmp(q, "drill\t", 6) == 0) {
        q += 6;
    } else if (std::memcmp(q, "exam-", 5) == 0 && q[5] != '0') {
        q += 5;
        int count = 0;
        for (; count < 9 && q[count] >= '0' && q[count] <= '9'; ++count)
            exam = exam * 10 + (q[count] - '0');
        if (count == 0 || q[count] != '\t' || exam > maxJournalExam)
            return false;
        q += count + 1;
    } else {
        return false;
    }
    const std::optional<int> answer = parseAnswer(q[0]);
    if (!answer || q[1] != '\t')
        return false;
    q += 2;
    if ((std::memcmp(q, "right\n", 6) != 0 && std::memcmp(q, "wrong\n", 6) != 0) ||
        (*answer == 0 && q[0] == 'r'))
        return false;
    e.time = *time;
    e.day = QDate::fromJulianDay((dayStart / secondsPerDay) + unixEpochJulianDay);
    e.identity = identity;
    e.exam = exam;
    e.answer = *answer;
    e.right = q[0] == 'r';
    length = q + 6 - p;
    return true;
}

} // namespace

bool JournalEntry::setId(QByteArrayView id) {
    m_idLength = 0;
    if (id.isEmpty() || id.size() > maxJournalIdLength)
        return false;
    for (const char c : id)
        if (!idCharacter(c))
            return false;
    std::memcpy(m_id.data(), id.data(), size_t(id.size()));
    m_idLength = static_cast<quint8>(id.size());
    return true;
}

QByteArray journalTime(qint64 seconds) {
    const qint64 days =
        seconds >= 0 ? seconds / secondsPerDay : -((-seconds + secondsPerDay - 1) / secondsPerDay);
    const qint64 rest = seconds - days * secondsPerDay;
    const QDate day = QDate::fromJulianDay(days + unixEpochJulianDay);
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        return QByteArray();
    QByteArray out;
    out.reserve(20);
    appendNumber(out, day.year(), 4);
    out += '-';
    appendNumber(out, day.month(), 2);
    out += '-';
    appendNumber(out, day.day(), 2);
    out += 'T';
    appendNumber(out, int(rest / 3600), 2);
    out += ':';
    appendNumber(out, int(rest / 60 % 60), 2);
    out += ':';
    appendNumber(out, int(rest % 60), 2);
    out += 'Z';
    return out;
}

std::optional<qint64> parseJournalTime(QByteArrayView t) {
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!digits(t, 0, 4, y) || !digits(t, 5, 2, mo) || !digits(t, 8, 2, d) ||
        !digits(t, 11, 2, h) || !digits(t, 14, 2, mi) || !digits(t, 17, 2, s))
        return std::nullopt;
    if (y < 1 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    const QDate day(y, mo, d);
    if (!day.isValid())
        return std::nullopt;
    return (day.toJulianDay() - unixEpochJulianDay) * secondsPerDay + h * 3600 + mi * 60 + s;
}

QByteArray journalMode(int exam) {
    return exam == 0 ? QByteArray("drill") : "exam-" + QByteArray::number(exam);
}

QByteArray journalLine(const JournalEntry& e) {
    const QByteArray time = journalTime(e.time);
    const QString id = e.id();
    if (time.isEmpty() || id.isEmpty() || e.exam < 0 || e.exam > maxJournalExam || e.answer < 0 ||
        e.answer > 4 || (e.answer == 0 && e.right))
        return QByteArray();
    QByteArray line;
    line.reserve(64);
    line += time;
    line += '\t';
    line += id.toLatin1();
    line += '\t';
    line += identityText(e.identity).toLatin1();
    line += '\t';
    line += journalMode(e.exam);
    line += '\t';
    line += e.answer == 0 ? blankAnswer : char('A' + e.answer - 1);
    line += '\t';
    line += e.right ? "right" : "wrong";
    line += '\n';
    return line;
}

qsizetype LineReader::parse(QByteArrayView bytes, bool atEnd) {
    const char* const begin = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    // Room for as many good lines as the bytes up to the last LF can hold,
    // written in place, and the rest cut off at the end (a long part
    // without an LF, kept for the next call, makes no room again and again).
    qsizetype whole = size;
    while (whole > 0 && begin[whole - 1] != '\n')
        --whole;
    const qsizetype first = read.entries.size();
    read.entries.resize(first + whole / shortestJournalLine + 1);
    JournalEntry* const out = read.entries.data() + first;
    qsizetype good = 0;
    auto bad = [&](QString reason) {
        ++read.badLineCount;
        if (read.badLines.size() < maxReportedBadLines)
            read.badLines.append({file, lineNo, std::move(reason)});
    };
    while (pos < size) {
        if (lastDateSize == 10 && size - pos >= longestLine) {
            JournalEntry& e = out[good];
            qsizetype length = 0;
            if (readUsualLine(begin + pos, lastDate, lastDayStart, e, length)) {
                pos += length;
                e.line = ++lineNo;
                e.file = file;
                ++good;
                continue;
            }
        }
        const void* found = std::memchr(begin + pos, '\n', size_t(size - pos));
        if (!found) {
            if (atEnd)
                read.files[file].tornTail = true;
            break;
        }
        const qsizetype end = static_cast<const char*>(found) - begin;
        const QByteArrayView line(begin + pos, end - pos);
        pos = end + 1;
        ++lineNo;

        std::array<QByteArrayView, 6> fields;
        int count = 0;
        // The fields are short: a plain scan beats a call per field.
        const char* p = line.data();
        const char* const stop = p + line.size();
        for (const char* fieldStart = p;; ++p) {
            if (p != stop && *p != '\t')
                continue;
            if (count < 6)
                fields[size_t(count)] = QByteArrayView(fieldStart, p - fieldStart);
            ++count;
            if (p == stop)
                break;
            fieldStart = p + 1;
        }
        if (count != 6) {
            bad(line.isEmpty()
                    ? QStringLiteral("the line is empty")
                    : QStringLiteral("it has %1 fields separated by TABs, not 6").arg(count));
            continue;
        }
        JournalEntry e;
        // The lines of one day follow each other: the date of the line
        // before is taken again where it is the same.
        std::optional<qint64> time;
        if (fields[0].size() == 20 && lastDateSize == 10 &&
            std::memcmp(fields[0].data(), lastDate, 10) == 0)
            time = clockTime(fields[0], lastDayStart);
        else
            time = parseJournalTime(fields[0]);
        if (time && fields[0].size() == 20) {
            std::memcpy(lastDate, fields[0].data(), 10);
            lastDateSize = 10;
            lastDayStart =
                *time - *time % secondsPerDay - (*time % secondsPerDay < 0 ? secondsPerDay : 0);
        }
        if (!time) {
            bad(QStringLiteral("the time is not of the form YYYY-MM-DDTHH:MM:SSZ"));
            continue;
        }
        if (!e.setId(fields[1])) {
            bad(QStringLiteral("the question's id is not 1 to %1 printable characters")
                    .arg(maxJournalIdLength));
            continue;
        }
        const std::optional<QuestionIdentity> identity = parseIdentity(fields[2]);
        if (!identity) {
            bad(QStringLiteral("the identity is not 16 lower-case hexadecimal digits"));
            continue;
        }
        const std::optional<int> mode = parseMode(fields[3]);
        if (!mode) {
            bad(QStringLiteral("the mode is neither drill nor exam-N"));
            continue;
        }
        if (*mode == examPastTheBound) {
            bad(QStringLiteral("%1 is past exam-%2, the highest number a practice exam takes")
                    .arg(QString::fromLatin1(fields[3]))
                    .arg(maxJournalExam));
            continue;
        }
        const std::optional<int> answer =
            fields[4].size() == 1 ? parseAnswer(fields[4][0]) : std::nullopt;
        if (!answer) {
            bad(QStringLiteral("the answer is not one of A, B, C and D, nor - for a blank"));
            continue;
        }
        if (fields[5] != QByteArrayView("right") && fields[5] != QByteArrayView("wrong")) {
            bad(QStringLiteral("the grade is neither right nor wrong"));
            continue;
        }
        if (*answer == 0 && fields[5][0] == 'r') {
            bad(QStringLiteral("a question left blank is graded right"));
            continue;
        }
        e.time = *time;
        e.day = QDate::fromJulianDay((lastDayStart / secondsPerDay) + unixEpochJulianDay);
        e.identity = *identity;
        e.exam = *mode;
        e.answer = *answer;
        e.right = fields[5][0] == 'r';
        e.line = lineNo;
        e.file = file;
        out[good++] = e;
    }
    read.entries.resize(first + good);
    return pos;
}

void parseJournal(QByteArrayView bytes, int file, JournalRead& read) {
    LineReader(file, read).parse(bytes, true);
}

int nextExamNumber(const QList<JournalEntry>& entries) {
    int highest = 0;
    for (const JournalEntry& e : entries)
        highest = std::max(highest, e.exam);
    if (highest < maxJournalExam)
        return highest + 1;
    // Fewer numbers are used than there are lines: one of the first of them
    // is free.
    std::vector<bool> used(size_t(entries.size()) + 2, false);
    for (const JournalEntry& e : entries)
        if (e.exam > 0 && size_t(e.exam) < used.size())
            used[size_t(e.exam)] = true;
    int free = 1;
    while (used[size_t(free)])
        ++free;
    return free;
}

} // namespace vel
