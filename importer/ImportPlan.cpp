// SPDX-License-Identifier: GPL-3.0-or-later
// The third step of a run: what becomes of the program folder, read from
// it before anything is replaced. The review file of each pool's class is
// carried over to the new edition, left as it is or set aside; the files to
// write are listed, and those that already hold their bytes are left out.
// Nothing is written here.
#include "files/FileIO.h"
#include "files/FileNames.h"
#include "format/Explanations.h"
#include "format/FigureName.h"
#include "format/Journal.h"
#include "format/PoolFile.h"
#include "format/QuestionIdentity.h"
#include "format/ReviewFile.h"
#include "format/RuleCitations.h"
#include "importer/CarryOver.h"
#include "importer/ImportSteps.h"
#include "importer/SampleAside.h"
#include "study/QuestionHistory.h"

#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

namespace vel::importer::steps {
namespace {

// A pool the program could open is far smaller; anything larger is no pool.
constexpr qint64 maxOldPoolSize = 16 << 20;

// A file that cannot be read is written again.
bool sameBytes(const QString& path, const QByteArray& bytes) {
    fileio::EntryKind kind = fileio::EntryKind::Nothing;
    QByteArray now;
    return fileio::entryKind(path, kind) == 0 && kind == fileio::EntryKind::Regular &&
           fileio::readRegularFile(path, bytes.size(), now).ok() && now == bytes;
}

// The statuses of the earlier review, carried to the new edition's
// questions; or the reason nothing can be carried (the review is then set
// aside), or an error of the run.
void carryOver(const QString& programDir, PoolReport& pool, ImportReport& report) {
    ReviewCarry& carry = pool.review;
    auto setAside = [&](const QString& why) {
        carry.kind = ReviewCarry::Kind::SetAside;
        carry.why = why;
    };
    const QString poolRelative = QStringLiteral("POOLS/") + pool.fileName();
    const QString oldPoolPath = matchCase(programDir, poolRelative);
    QByteArray oldBytes;
    const fileio::ReadResult read = fileio::readRegularFile(oldPoolPath, maxOldPoolSize, oldBytes);
    if (read.failure == fileio::ReadFailure::TooLarge)
        return setAside(QStringLiteral("%1 is larger than any pool").arg(poolRelative));
    if (read.failure == fileio::ReadFailure::NotRegular ||
        (read.failure == fileio::ReadFailure::CannotOpen && read.error == ENOENT))
        return setAside(QStringLiteral("there is no %1 to tell which question each status "
                                       "belongs to")
                            .arg(poolRelative));
    // A pool that is there but cannot be read now is an error of the run:
    // the statuses are neither carried nor set aside on a passing fault.
    if (!read.ok()) {
        report.errors.append(QStringLiteral("cannot read %1 (%2)")
                                 .arg(QDir::toNativeSeparators(oldPoolPath),
                                      QString::fromLocal8Bit(std::strerror(read.error))));
        carry.kind = ReviewCarry::Kind::None;
        return;
    }
    const StringList oldLines = vel::readPoolLines(oldBytes);
    if (const auto problem = vel::checkPool(oldLines))
        return setAside(QStringLiteral("%1 does not follow the pool layout (%2)")
                            .arg(poolRelative, problem->message()));
    const bool extra = pool.pool.letter == u'E';
    const QList<ShownQuestion> oldQuestions = shownQuestions(oldLines, extra);
    const qint64 reviewSize = QFileInfo(carry.reviewPath).size();
    if (reviewSize != oldQuestions.size())
        return setAside(
            lengthMismatchText(carry.reviewName, reviewSize, poolRelative, oldQuestions.size()));
    QByteArray oldStatuses;
    if (const int error =
            loadReviewFile(programDir, carry.letters, int(oldQuestions.size()), oldStatuses)) {
        report.errors.append(
            QStringLiteral("cannot read the review file %1 (%2)")
                .arg(QDir::toNativeSeparators(carry.reviewPath), ioErrorText(error)));
        carry.kind = ReviewCarry::Kind::None;
        return;
    }
    const CarriedReview carried = carryReview(
        oldQuestions, oldStatuses, shownQuestions(vel::readPoolLines(pool.bytes), extra));
    carry.kind = carried.unchanged ? ReviewCarry::Kind::Unchanged : ReviewCarry::Kind::Carried;
    carry.statuses = carried.statuses;
    carry.carried = carried.carried;
    carry.unanswered = carried.unanswered;
}

// The pool files and the BMP files of every figure, each once.
void planPoolsAndFigures(const QString& programDir, ImportReport& report, WritePlan& plan) {
    // A folder or file below the output folder is matched without regard to
    // case as the program matches it (files/FileNames.h): an existing
    // "pools" is used rather than adding "POOLS", and an existing file of
    // the same name in another letter case is replaced, so that the program
    // does not find the old one beside the new one.
    const QString poolsFolder = matchCase(programDir, QStringLiteral("POOLS"));
    const QString bitmapsFolder = matchCase(programDir, QStringLiteral("Bitmaps"));
    plan.folders = QStringList{poolsFolder};
    QList<FigureOutput> bitmaps;
    for (const PoolReport& pool : std::as_const(report.pools)) {
        plan.files.append({QStringLiteral("POOLS/") + pool.fileName(),
                           matchCase(poolsFolder, pool.fileName()), pool.bytes});
        // The rule each question cites goes beside every pool, one line a
        // question in pool order, so that no earlier edition's lines stay.
        QStringList citations;
        for (const Subelement& sub : pool.pool.subelements)
            for (const Group& group : sub.groups)
                for (const Question& q : group.questions)
                    citations.append(pool.citations.value(q.id));
        const QString citationsName = citationFileName(pool.fileName());
        plan.files.append({QStringLiteral("POOLS/") + citationsName,
                           matchCase(poolsFolder, citationsName), citationBytes(citations)});
        // The Extra pool's question lines carry no id: the published ids go
        // beside it, one a line in pool order, for the practice journal.
        if (pool.pool.letter == u'E') {
            QStringList ids;
            for (const Subelement& sub : pool.pool.subelements)
                for (const Group& group : sub.groups)
                    for (const Question& q : group.questions)
                        ids.append(q.id);
            const QString idsName = recordedIdsFileName(pool.fileName());
            plan.files.append({QStringLiteral("POOLS/") + idsName, matchCase(poolsFolder, idsName),
                               recordedIdsBytes(ids)});
        }
        bitmaps += pool.figures;
    }
    bitmaps += report.unclaimed;
    QSet<QString> names;
    for (const FigureOutput& f : std::as_const(bitmaps)) {
        const QString file = f.name + QStringLiteral(".bmp");
        if (names.contains(file.toUpper())) {
            report.warnings.append({QString(), QStringLiteral("two pools name figure %1; the "
                                                              "picture of the first is written")
                                                   .arg(f.name)});
            continue;
        }
        names.insert(file.toUpper());
        plan.files.append(
            {QStringLiteral("Bitmaps/") + file, matchCase(bitmapsFolder, file), f.bmp});
        // The picture at its source's resolution beside it, by the same
        // name; where there is none, one left by an earlier import goes, so
        // that no window draws another picture than the BMP's.
        const QString source = figureSourceName(f.name);
        if (!f.png.isEmpty())
            plan.files.append(
                {QStringLiteral("Bitmaps/") + source, matchCase(bitmapsFolder, source), f.png});
        else if (fileExists(programDir, QStringLiteral("Bitmaps/") + source))
            plan.removals.append(matchCase(bitmapsFolder, source));
    }
    if (!bitmaps.isEmpty())
        plan.folders.append(bitmapsFolder);
}

// The explanations beside the pool, counted for the new edition's questions.
void countExplanations(const QString& programDir, const QList<QuestionIdentity>& questions,
                       PoolReport& pool) {
    const ExplanationsRead read = readExplanations(programDir, pool.fileName());
    if (!read.present)
        return;
    pool.explanationsName = read.name;
    pool.explanationsProblem = read.problem;
    if (!read.used())
        return;
    const QString name = QFileInfo(read.name).fileName();
    for (const ExplanationProblem& p : read.set.problems)
        pool.explanationProblems.append(explanationProblemText(name, p));
    pool.explanationProblemCount = read.set.problemCount;
    QList<Question> asked;
    for (const Subelement& sub : std::as_const(pool.pool.subelements))
        for (const Group& group : sub.groups)
            asked += group.questions;
    QSet<QuestionIdentity> identities;
    for (qsizetype k = 0; k < questions.size(); ++k) {
        identities.insert(questions[k]);
        if (read.set.find(questions[k]))
            ++pool.explained;
        else
            pool.unexplained.append((k < asked.size() ? asked[k].id : QString()) + u'\t' +
                                    identityText(questions[k]));
    }
    for (const Explanation& e : read.set.records)
        pool.unmatchedExplanations += identities.contains(e.identity) ? 0 : 1;
}

} // namespace

// A review file that exists but cannot be read is an error of the run.
void planReview(const QString& programDir, PoolReport& pool, ImportReport& report) {
    ReviewCarry& carry = pool.review;
    carry.letters = reviewLetters(poolName(pool.pool.letter));
    // The journal and the explanations need no step of their own: they
    // follow their questions by identity. How many keep a history, and how
    // many have an explanation, is only told.
    const StringList lines = vel::readPoolLines(pool.bytes);
    const QList<QuestionIdentity> identities =
        questionIdentities(parsePool(lines, pool.pool.letter).pool, lines);
    const JournalRead journal = readJournal(programDir, carry.letters);
    if (!journal.files.isEmpty()) {
        pool.journalName = journal.files.constFirst().name;
        pool.withHistory = questionsWithHistory(identities, journal.entries);
    }
    countExplanations(programDir, identities, pool);
    const QString relative = QStringLiteral("review.") + carry.letters;
    // Something at the review file's name that the program cannot read as
    // one (a FIFO, a device, a folder) is no review the import may pass
    // over: it would then write a pool the learner's statuses no longer fit.
    if (!fileExists(programDir, relative)) {
        const int state = reviewFileState(programDir, carry.letters);
        const QString path = QDir::toNativeSeparators(matchCase(programDir, relative));
        if (state == EACCES)
            report.errors.append(QStringLiteral("%1 is no review file the program can read (it "
                                                "is not a regular file): it is left as it is")
                                     .arg(path));
        else if (state != ENOENT)
            report.errors.append(QStringLiteral("cannot look at the review file %1 (%2)")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(state))));
        return;
    }
    carry.reviewPath = matchCase(programDir, relative);
    carry.reviewName = QFileInfo(carry.reviewPath).fileName();
    for (int n = 1; n <= maxKeptNames; ++n) {
        carry.keptPath = QDir(programDir).filePath(keptReviewName(carry.reviewName, n));
        fileio::EntryKind kind = fileio::EntryKind::Nothing;
        if (const int error = fileio::entryKind(carry.keptPath, kind)) {
            report.errors.append(QStringLiteral("cannot look for a name to keep the review file "
                                                "under (%1: %2)")
                                     .arg(QDir::toNativeSeparators(carry.keptPath),
                                          QString::fromLocal8Bit(std::strerror(error))));
            return;
        }
        if (kind == fileio::EntryKind::Nothing)
            break;
    }
    carryOver(programDir, pool, report);
}

WritePlan planWrite(const QString& programDir, ImportReport& report) {
    WritePlan plan;
    plan.intentRecord = programDir + importIntentRecordName;
    // Every name below the folder as the intent record names it: from the
    // folder's clean path, whatever way the command line spelled it.
    planPoolsAndFigures(programDir, report, plan);
    // A file that already holds its bytes is left as it is.
    for (qsizetype i = plan.files.size() - 1; i >= 0; --i) {
        if (sameBytes(plan.files[i].target, plan.files[i].bytes))
            report.unchanged.prepend(plan.files.takeAt(i).relative);
    }
    for (PoolReport& pool : report.pools) {
        ReviewCarry& carry = pool.review;
        if (carry.kind != ReviewCarry::Kind::Carried && carry.kind != ReviewCarry::Kind::SetAside)
            continue;
        // The earlier review's bytes are kept, not a second link to them: a
        // symbolic link at the name is followed, where a new review replaces
        // the file it leads to, and where the name is set aside (the link
        // itself goes then).
        const QString original = QFileInfo(carry.reviewPath).canonicalFilePath();
        plan.reviews.append({&carry, programDir, original});
    }
    return plan;
}

void planSample(const QString& programDir, ImportReport& report) {
    bool another = false;
    for (const PoolReport& pool : std::as_const(report.pools)) {
        if (pool.pool.letter == u'N')
            return;
        another = true;
    }
    const QString relative = QStringLiteral("POOLS/") + poolFileName(u'N');
    if (!another || !fileExists(programDir, relative))
        return;
    const QString path = matchCase(programDir, relative);
    if (!isSamplePool(path))
        return;
    const QString kept = sampleKeptPath(path);
    if (kept.isEmpty())
        return;
    report.samplePath = path;
    report.sampleKept = kept;
}

} // namespace vel::importer::steps
