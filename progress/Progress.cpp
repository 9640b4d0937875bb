// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/Progress.h"

#include "format/Exceptions.h"
#include "format/FileIO.h"
#include "format/FileNames.h"
#include "format/HeaderTitle.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/ReviewFile.h"
#include "format/ReviewState.h"

#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <vector>

namespace vel::progress {

QList<SubElementSpan> indexPool(const Pool& pool, const StringList& lines) {
    QList<SubElementSpan> out;
    for (const Subelement& sub : pool.subelements) {
        SubElementSpan span;
        span.title = subElementTitle(lines.view(sub.line));
        for (const Group& group : sub.groups) {
            GroupSpan g;
            g.title = groupTitle(lines.view(group.line));
            if (!group.questions.isEmpty()) {
                g.firstQuestion = group.questions.constFirst().number;
                g.lastQuestion = group.questions.constLast().number;
            }
            span.groups.append(g);
        }
        out.append(span);
    }
    return out;
}

QList<SubElementSpan> indexPool(const StringList& lines) {
    return indexPool(parsePool(lines, QChar()).pool, lines);
}

Tally tally(const QByteArray& statuses, int firstQuestion, int lastQuestion) {
    Tally t;
    for (int q = firstQuestion; q <= lastQuestion; ++q) {
        if (q < 1 || q > statuses.size())
            continue;
        const auto status = static_cast<unsigned char>(statuses[q - 1]);
        ++t.questions;
        if (status == stUnanswered)
            ++t.unanswered;
        else if (status == stRight)
            ++t.right;
        else
            ++t.wrong;
    }
    return t;
}

int passMark(int groups) {
    // ceil(74 G / 100), in whole numbers.
    return (74 * groups + 99) / 100;
}

ExamOdds examOdds(const QList<ExamGroup>& groups) {
    ExamOdds odds;
    odds.groups = static_cast<int>(groups.size());
    odds.passMark = passMark(odds.groups);
    // ways[k]: the probability of k right answers among the groups so far.
    std::vector<double> ways(groups.size() + 1, 0.0);
    ways[0] = 1.0;
    size_t done = 0;
    for (const ExamGroup& g : groups) {
        const double p = g.questions > 0
                             ? static_cast<double>(3 * g.right + g.questions) / (4.0 * g.questions)
                             : 0.25;
        odds.expected += p;
        ++done;
        for (size_t k = done; k > 0; --k)
            ways[k] = ways[k] * (1.0 - p) + ways[k - 1] * p;
        ways[0] *= 1.0 - p;
    }
    for (size_t k = static_cast<size_t>(odds.passMark); k < ways.size(); ++k)
        odds.chance += ways[k];
    odds.chance = std::clamp(odds.chance, 0.0, 1.0);
    return odds;
}

QString oneDecimal(double value) {
    // The sums carry an error of some 1e-13 at most; the figures move in steps
    // far larger than 1e-6 of a tenth unless their exact value sits within
    // that of a half, so a value that far below a half counts as the half.
    constexpr double tolerance = 1e-6;
    const double tenths = std::floor(value * 10.0 + 0.5 + tolerance);
    const auto whole = static_cast<long long>(tenths);
    return QStringLiteral("%1.%2").arg(whole / 10).arg(whole % 10);
}

ReviewRead readReview(const QString& dir, const QString& existLetters, const QString& loadLetters,
                      int questionCount) {
    ReviewRead r;
    r.statuses = QByteArray(questionCount, static_cast<char>(stUnanswered));
    if (!reviewFileExists(dir, existLetters))
        return r;
    r.present = true;
    r.name = matchCase(dir, QStringLiteral("review.") + loadLetters);
    QByteArray statuses;
    if (const int error = loadReviewFile(dir, loadLetters, questionCount, statuses)) {
        if (error == ioErrEndOfFile)
            r.problem = QStringLiteral("it holds %1 bytes, but the pool has %2 questions")
                            .arg(QFileInfo(r.name).size())
                            .arg(questionCount);
        else
            r.problem = ioErrorText(error);
        return r;
    }
    // A longer file was written for another pool (or another edition of this
    // one): its statuses would be laid on the wrong questions.
    QByteArray more;
    if (loadReviewFile(dir, loadLetters, questionCount + 1, more) == 0) {
        r.problem = QStringLiteral("it holds %1 bytes, but the pool has %2 questions")
                        .arg(QFileInfo(r.name).size())
                        .arg(questionCount);
        return r;
    }
    r.used = true;
    r.statuses = statuses;
    return r;
}

PoolProgress readPoolProgress(const QString& dir, int entry) {
    const PoolEntry& e = poolEntries[static_cast<size_t>(entry)];
    const PoolArgument pool = splitPoolArgument(QLatin1String(e.argument));
    PoolProgress out;
    out.entry = entry;
    // Named by today's element, as the tools beside the window name pools.
    out.title = poolNameToday(poolTitleLetter(pool.title));
    out.path = matchCase(dir, QStringLiteral("POOLS/") + pool.fileName);

    // Only a regular file of a bounded size is read: a FIFO would block, a
    // device would never end.
    const QFileInfo info(out.path);
    if (!info.isFile()) {
        out.state = PoolState::Unreadable;
        out.problem = QStringLiteral("Cannot open file %1: not a regular file").arg(out.path);
        return out;
    }
    if (info.size() > maxPoolFileSize) {
        out.state = PoolState::Unreadable;
        out.problem = QStringLiteral("%1 holds %2 bytes, more than any question pool (at most %3)")
                          .arg(out.path)
                          .arg(info.size())
                          .arg(maxPoolFileSize);
        return out;
    }
    StringList lines;
    try {
        lines = loadPoolFile(out.path);
    } catch (const FileOpenError& error) {
        out.state = PoolState::Unreadable;
        out.problem = error.text();
        return out;
    }
    const PoolParse parse = parsePool(lines, pool.title.isEmpty() ? QChar() : pool.title.front());
    if (parse.problem) {
        out.state = PoolState::Refused;
        out.problem = poolProblemText(out.path, *parse.problem);
        return out;
    }
    const QList<SubElementSpan> spans = indexPool(parse.pool, lines);
    const int count = spans.isEmpty() ? 0 : spans.constLast().groups.constLast().lastQuestion;
    out.review = readReview(dir, pool.fileName.left(3), pool.title.left(3), count);

    QList<ExamGroup> exam;
    for (const SubElementSpan& span : spans) {
        SubElementProgress sub;
        sub.title = span.title;
        sub.tally = tally(out.review.statuses, span.groups.constFirst().firstQuestion,
                          span.groups.constLast().lastQuestion);
        for (const GroupSpan& group : span.groups) {
            const Tally t = tally(out.review.statuses, group.firstQuestion, group.lastQuestion);
            exam.append({t.questions, t.right});
        }
        out.subElements.append(sub);
    }
    out.total = tally(out.review.statuses, 1, count);
    out.exam = examOdds(exam);
    return out;
}

FolderProgress readFolder(const QString& dir) {
    FolderProgress out;
    const QFileInfo folder(dir);
    if (!folder.isDir()) {
        out.folderMissing = true;
        return out;
    }
    if (!folder.isReadable() || !folder.isExecutable()) {
        out.folderUnreadable = true;
        return out;
    }
    // The pools the program's start-up finds, lowest class first.
    for (int k = 0; k < static_cast<int>(poolEntries.size()); ++k) {
        if (fileExists(dir, QLatin1String(poolEntries[static_cast<size_t>(k)].discovered)))
            out.pools.append(readPoolProgress(dir, k));
    }
    return out;
}

} // namespace vel::progress
