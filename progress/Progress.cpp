// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/Progress.h"

#include "files/BackgroundTask.h"
#include "files/FileIO.h"
#include "format/FolderTransaction.h"
#include "format/PoolCatalog.h"
#include "format/PoolFile.h"
#include "format/ReviewState.h"
#include "format/SamplePool.h"

#include <cerrno>
#include <QDateTime>
#include <QFileInfo>
#include <vector>

namespace vel::progress {

Tally tally(const QByteArray& statuses, const QuestionSpan& questions) {
    Tally t;
    for (int q = questions.first; q < questions.end; ++q) {
        if (q < 0 || q >= statuses.size())
            continue;
        const auto status = static_cast<unsigned char>(statuses[q]);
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

ReviewRead readReview(const QString& dir, const QString& letters, int questionCount) {
    using Outcome = ReviewFileRead::Outcome;
    const ReviewFileRead read =
        readReviewFile(dir, letters, questionCount, ReviewOpening::AsTheWindow);
    ReviewRead r;
    r.statuses = QByteArray(questionCount, static_cast<char>(stUnanswered));
    if (read.outcome == Outcome::None)
        return r;
    r.present = true;
    r.name = read.name;
    switch (read.outcome) {
    case Outcome::None:
    case Outcome::Used:
        break;
    // Something at the name that is no review file (a FIFO, a device, a
    // folder) is told, not taken for no review.
    case Outcome::NotAFile:
        r.unreadable = true;
        r.problem = read.error == EACCES ? QStringLiteral("it is not a regular file")
                                         : ioErrorText(read.error);
        return r;
    case Outcome::Refused:
    case Outcome::Unreadable:
        r.problem = ioErrorText(read.error);
        return r;
    // A longer file was written for another pool (or another edition of this
    // one): its statuses would be laid on the wrong questions.
    case Outcome::WrongSize:
        r.problem = QStringLiteral("it holds %1 bytes, but the pool has %2 questions")
                        .arg(read.size)
                        .arg(questionCount);
        return r;
    }
    r.used = true;
    r.statuses = read.evidence.statuses;
    r.evidence = read.evidence;
    return r;
}

PoolProgress readPoolProgress(const QString& dir, int entry, const ReadOptions& options) {
    PoolProgress out;
    out.entry = entry;
    // Named by today's element, as the tools beside the window name pools.
    out.pool = poolOfEntry(entry);
    // The journal does not depend on the pool: it is read, and its lines
    // replayed by identity, while the pool is read and its questions'
    // identities worked out. The journal takes longer: it is read here, at
    // once, and the pool handed to the background.
    const QDate day = options.day.isValid() ? options.day : todayUtc();
    bool poolRead = false;
    BackgroundTask poolTask([&] {
        StudyPoolLoad load = loadStudyPool(dir, entry);
        out.path = load.path;
        switch (load.problem) {
        case StudyPoolLoad::Problem::None:
            break;
        // Only a regular file of a bounded size is read: a FIFO would block,
        // a device would never end.
        case StudyPoolLoad::Problem::NotAFile:
            out.state = PoolState::Unreadable;
            out.problem = QStringLiteral("Cannot open file %1: not a regular file").arg(load.path);
            return;
        // The program's own bound (format/PoolLimits.h), told as such rather
        // than as the bare "Cannot open file" of the pool reader.
        case StudyPoolLoad::Problem::TooLarge:
            out.state = PoolState::Unreadable;
            out.problem =
                QStringLiteral("%1 holds %2 bytes, more than any question pool (at most %3)")
                    .arg(load.path)
                    .arg(load.size)
                    .arg(maxPoolFileBytes);
            return;
        case StudyPoolLoad::Problem::Unreadable:
            out.state = PoolState::Unreadable;
            out.problem = load.text;
            return;
        case StudyPoolLoad::Problem::Refused:
            out.state = PoolState::Refused;
            out.problem = load.text;
            return;
        }
        out.pool = std::move(load.pool);
        const int count = out.pool.questionCount();
        out.review = readReview(dir, out.pool.letters, count);
        for (const StudySubelement& sub : out.pool.subelements)
            out.subelementTallies.append(tally(out.review.statuses, sub.questions));
        out.total = tally(out.review.statuses, {0, count});
        poolRead = true;
    });
    // The journal is read here while the pool is read in the background.
    JournalRead journal = readJournal(dir, out.pool.letters);
    poolTask.wait();
    if (!poolRead)
        return out;

    out.day = day;
    out.journal = std::move(journal);
    const ReviewEvidence& evidence = out.review.evidence;
    const QList<QuestionIdentity> identities = out.pool.identities();
    // The learner's state by the rule velmora-practice reads it by, the
    // fit kept beside the journal.
    out.learner = learnerState(identities, out.journal.entries, evidence, day,
                               fitFileName(journalAppendName(dir, out.pool.letters)));
    out.memories = out.learner.memories;
    out.dueCount = out.learner.dueCount();
    for (const StudySubelement& sub : out.pool.subelements)
        out.subelementHolds.append(out.learner.holds(sub.questions));
    out.holds = out.learner.holds({0, out.pool.questionCount()});
    const QList<QuestionSpan> groups = out.pool.groupSpans();
    for (const QuestionSpan& group : groups)
        out.groupChances.append(out.learner.groupChance(group));
    out.exam = out.learner.readiness(groups);
    out.practiceExams = practiceExams(out.journal, static_cast<int>(groups.size()), out.day);
    out.check =
        selfCheck(identities, groups, out.journal.entries, evidence, day, out.learner.model);
    if (options.history)
        out.history = chancesThrough(dailyChances(identities, groups, out.journal.entries, evidence,
                                                  out.learner.model, out.day),
                                     out.day, out.exam.chance);
    return out;
}

namespace {

bool isSample(const QString& dir, int entry) {
    const QString name = poolFilePath(dir, entry);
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
    // No import commits while the folder is read, and none is left half
    // done: the pools and review files read belong together.
    FolderReading reading;
    const FolderReading::State state = reading.take(dir);
    out.importTold = reading.told();
    if (!FolderReading::readable(state)) {
        out.importUnfinished = true;
        return out;
    }
    // The pools the program's start-up finds, lowest class first.
    QList<int> entries;
    for (int k = 0; k < static_cast<int>(poolEntries.size()); ++k) {
        if (!options.pool.isNull() && options.pool != poolOfEntry(k).letter)
            continue;
        if (!poolPresent(dir, k))
            continue;
        if (options.pool.isNull() && !options.showSample && isSample(dir, k)) {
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
