// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/Progress.h"

#include "files/BackgroundTask.h"
#include "files/Exceptions.h"
#include "files/FileIO.h"
#include "files/FileNames.h"
#include "format/Ansi.h"
#include "format/HeaderTitle.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"
#include "format/ReviewFile.h"
#include "format/ReviewState.h"
#include "format/SamplePool.h"

#include <cerrno>
#include <cmath>
#include <QDateTime>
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

ExamOdds examOdds(const QList<ExamGroup>& groups) {
    QList<double> chances;
    for (const ExamGroup& g : groups)
        chances.append(g.questions > 0
                           ? static_cast<double>(3 * g.right + g.questions) / (4.0 * g.questions)
                           : 0.25);
    return vel::examOdds(chances);
}

QDate todayUtc() {
    return QDateTime::currentDateTimeUtc().date();
}

namespace {

// The ids the importer recorded beside the pool, when they fit it.
std::optional<QStringList> recordedIds(const QString& dir, const QString& poolFile, int count) {
    const QString name = matchCase(dir, QStringLiteral("POOLS/") + recordedIdsFileName(poolFile));
    QByteArray bytes;
    if (!QFileInfo(name).isFile() ||
        !fileio::readRegularFile(name, maxRecordedIdsBytes, bytes).ok())
        return std::nullopt;
    return parseRecordedIds(bytes, count);
}

} // namespace

ReviewRead readReview(const QString& dir, const QString& existLetters, const QString& loadLetters,
                      int questionCount) {
    ReviewRead r;
    r.statuses = QByteArray(questionCount, static_cast<char>(stUnanswered));
    if (!reviewFileExists(dir, existLetters)) {
        // Something at the name that is no review file (a FIFO, a device, a
        // folder) is told, not taken for no review.
        if (const int state = reviewFileState(dir, loadLetters); state != 0 && state != ENOENT) {
            r.present = true;
            r.unreadable = true;
            r.name = matchCase(dir, QStringLiteral("review.") + loadLetters);
            r.problem =
                state == EACCES ? QStringLiteral("it is not a regular file") : ioErrorText(state);
        }
        return r;
    }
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

PoolProgress readPoolProgress(const QString& dir, int entry, const ReadOptions& options) {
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
    // The program's own bound (format/PoolLimits.h), told as such rather than
    // as the bare "Cannot open file" of the pool reader.
    if (info.size() > maxPoolFileBytes) {
        out.state = PoolState::Unreadable;
        out.problem = QStringLiteral("%1 holds %2 bytes, more than any question pool (at most %3)")
                          .arg(out.path)
                          .arg(info.size())
                          .arg(maxPoolFileBytes);
        return out;
    }
    // The journal does not depend on the pool: it is read, and its lines
    // replayed by identity, while the pool is read and its questions'
    // identities worked out. The journal takes longer: it is read here, at
    // once, and the pool handed to the background.
    const QDate day = options.day.isValid() ? options.day : todayUtc();
    const QChar letter = poolTitleLetter(pool.title);
    QList<SubElementSpan> spans;
    int count = 0;
    QList<PoolQuestion> blocks;
    QList<QuestionIdentity> identities;
    bool poolRead = false;
    BackgroundTask poolTask([&] {
        StringList lines;
        try {
            lines = loadPoolFile(out.path);
        } catch (const FileOpenError& error) {
            out.state = PoolState::Unreadable;
            out.problem = error.text();
            return;
        }
        const PoolParse parse =
            parsePool(lines, pool.title.isEmpty() ? QChar() : pool.title.front());
        if (parse.problem) {
            out.state = PoolState::Refused;
            out.problem = poolProblemText(out.path, *parse.problem);
            return;
        }
        spans = indexPool(parse.pool, lines);
        count = spans.isEmpty() ? 0 : spans.constLast().groups.constLast().lastQuestion;
        out.review = readReview(dir, pool.fileName.left(3), pool.title.left(3), count);

        QList<ExamGroup> exam;
        for (const SubElementSpan& span : spans) {
            SubElementProgress sub;
            sub.title = span.title;
            sub.tally = tally(out.review.statuses, span.groups.constFirst().firstQuestion,
                              span.groups.constLast().lastQuestion);
            out.subElements.append(sub);
        }
        out.total = tally(out.review.statuses, 1, count);

        // Every question: its id, identity and memory.
        blocks = poolQuestions(parse.pool, lines);
        if (blocks.size() != count) {
            out.state = PoolState::Refused;
            out.problem = QStringLiteral("%1: the question blocks do not match the pool's index")
                              .arg(out.path);
            return;
        }
        const std::optional<QStringList> recorded = recordedIds(dir, pool.fileName, count);
        identities.reserve(count);
        out.questions.reserve(count);
        for (int n = 1; n <= count; ++n) {
            const PoolQuestion& b = blocks[n - 1];
            QuestionProgress q;
            q.identity = b.identity;
            q.id = publishedId(b.fileId, recorded, n, letter, b.groupDesignator, b.placeInGroup);
            identities.append(q.identity);
            out.questions.append(q);
        }
        poolRead = true;
    });
    struct Journal {
        JournalRead read;
        JournalMemories memories;
    };
    Journal read;
    read.read = readJournal(dir, pool.title.left(3));
    read.memories = JournalMemories(read.read.entries, day);
    poolTask.wait();
    if (!poolRead)
        return out;

    out.day = day;
    out.journal = std::move(read.read);
    const ReviewEvidence evidence{out.review.used ? out.review.statuses : QByteArray(),
                                  out.review.used ? modificationDay(out.review.name) : QDate()};
    const QList<QuestionMemory> memories = questionMemories(identities, read.memories, evidence);
    for (int q = 0; q < count; ++q) {
        out.questions[q].memory = memories[q];
        if (memories[q].isDueOn(out.day))
            ++out.dueCount;
    }

    QList<GroupRange> ranges;
    for (const SubElementSpan& span : spans) {
        for (const GroupSpan& group : span.groups) {
            GroupProgress g;
            g.questions = {group.firstQuestion - 1, group.lastQuestion - 1};
            // The id and the title as the group header gives them.
            if (group.firstQuestion >= 1 && group.firstQuestion <= count) {
                const PoolQuestion& first = blocks[group.firstQuestion - 1];
                g.id = QString(letter) + first.groupDesignator;
                g.title = first.groupTitle;
            }
            g.chance = groupChanceOn(memories, g.questions, out.day);
            ranges.append(g.questions);
            out.groups.append(g);
        }
    }
    out.exam = readinessOn(memories, ranges, out.day);
    out.practiceExams = practiceExams(out.journal, static_cast<int>(ranges.size()));
    if (options.history)
        out.history = dailyChances(identities, ranges, out.journal.entries, evidence);
    return out;
}

namespace {

bool isSample(const QString& dir, const PoolEntry& e) {
    const PoolArgument pool = splitPoolArgument(QLatin1String(e.argument));
    const QString name = matchCase(dir, QStringLiteral("POOLS/") + pool.fileName);
    // A full pool is not read (and hashed) twice only to be told apart from
    // the sample by its size; a file changing meanwhile is read and checked.
    const QFileInfo info(name);
    if (info.isFile() && info.size() != shippedSamplePoolSize())
        return false;
    QByteArray bytes;
    return fileio::readRegularFile(name, maxPoolFileBytes, bytes).ok() &&
           isShippedSamplePool(bytes);
}

} // namespace

FolderProgress readFolder(const QString& dir, const ReadOptions& options) {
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
    QList<int> entries;
    for (int k = 0; k < static_cast<int>(poolEntries.size()); ++k) {
        const PoolEntry& e = poolEntries[static_cast<size_t>(k)];
        const QChar letter = poolTitleLetter(splitPoolArgument(QLatin1String(e.argument)).title);
        if (!options.pool.isNull() && options.pool != letter)
            continue;
        if (!fileExists(dir, QLatin1String(e.discovered)))
            continue;
        if (options.pool.isNull() && !options.showSample && isSample(dir, e)) {
            out.sampleLeftOut = true;
            continue;
        }
        entries.append(k);
    }
    // The pools are read side by side, each on a thread of its own: nothing
    // of one pool's reading touches another's.
    // One day for all of them, even across a midnight.
    ReadOptions on = options;
    if (!on.day.isValid())
        on.day = todayUtc();
    std::vector<PoolProgress> pools(size_t(entries.size()));
    std::vector<BackgroundTask> reads;
    reads.reserve(pools.size());
    for (qsizetype n = 0; n < entries.size(); ++n)
        reads.emplace_back([&dir, &on, &pools, &entries, n] {
            pools[size_t(n)] = readPoolProgress(dir, entries[n], on);
        });
    for (qsizetype n = 0; n < entries.size(); ++n) {
        reads[size_t(n)].wait();
        out.pools.append(std::move(pools[size_t(n)]));
    }
    return out;
}

} // namespace vel::progress
