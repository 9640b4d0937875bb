// SPDX-License-Identifier: GPL-3.0-or-later
// The third step of a run: what becomes of the program folder, read from
// it before anything is replaced. The review file of each pool's class is
// carried over to the new edition, left as it is or set aside; the files to
// write are listed, and those that already hold their bytes are left out.
// Nothing is written here.
#include "format/FileIO.h"
#include "format/FileNames.h"
#include "format/Journal.h"
#include "format/PoolFile.h"
#include "format/QuestionHistory.h"
#include "format/QuestionIdentity.h"
#include "format/ReviewFile.h"
#include "importer/CarryOver.h"
#include "importer/ImportSteps.h"
#include "importer/SamplePool.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

namespace vel::importer::steps {
namespace {

// A pool the program could open is far smaller; anything larger is no pool.
constexpr qint64 maxOldPoolSize = 16 << 20;

bool sameBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(bytes.size() + 1) == bytes;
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
    QFile oldPool(oldPoolPath);
    if (!QFileInfo(oldPoolPath).isFile())
        return setAside(QStringLiteral("there is no %1 to tell which question each status "
                                       "belongs to")
                            .arg(poolRelative));
    if (!oldPool.open(QIODevice::ReadOnly))
        return setAside(
            QStringLiteral("%1 cannot be read (%2)").arg(poolRelative, oldPool.errorString()));
    const QByteArray oldBytes = oldPool.read(maxOldPoolSize + 1);
    if (oldPool.error() != QFileDevice::NoError)
        return setAside(
            QStringLiteral("%1 cannot be read (%2)").arg(poolRelative, oldPool.errorString()));
    if (oldBytes.size() > maxOldPoolSize)
        return setAside(QStringLiteral("%1 is larger than any pool").arg(poolRelative));
    const StringList oldLines = vel::poolLines(oldBytes);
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
    const CarriedReview carried =
        carryReview(oldQuestions, oldStatuses, shownQuestions(vel::poolLines(pool.bytes), extra));
    carry.kind = carried.unchanged ? ReviewCarry::Kind::Unchanged : ReviewCarry::Kind::Carried;
    carry.statuses = carried.statuses;
    carry.carried = carried.carried;
    carry.unanswered = carried.unanswered;
}

// The pool files and the BMP files of every figure, each once.
void planPoolsAndFigures(const QString& outputDir, ImportReport& report, WritePlan& plan) {
    // A folder or file below the output folder is matched without regard to
    // case as the program matches it (format/FileNames.h): an existing
    // "pools" is used rather than adding "POOLS", and an existing file of
    // the same name in another letter case is replaced, so that the program
    // does not find the old one beside the new one.
    const QString poolsFolder = matchCase(outputDir, QStringLiteral("POOLS"));
    const QString bitmapsFolder = matchCase(outputDir, QStringLiteral("Bitmaps"));
    plan.folders = QStringList{poolsFolder};
    QList<FigureOutput> bitmaps;
    for (const PoolReport& pool : std::as_const(report.pools)) {
        plan.files.append({QStringLiteral("POOLS/") + pool.fileName(),
                           matchCase(poolsFolder, pool.fileName()), QString(), pool.bytes,
                           QString(), false});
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
                               QString(), recordedIdsBytes(ids), QString(), false});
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
        plan.files.append({QStringLiteral("Bitmaps/") + file, matchCase(bitmapsFolder, file),
                           QString(), f.bmp, QString(), false});
    }
    if (!bitmaps.isEmpty())
        plan.folders.append(bitmapsFolder);
}

} // namespace

// The n-th name (from 1) the earlier review file can be kept under:
// "review.Tec.kept-2026-12-23", then "-2", "-3" ... Being longer than any
// "review.Xxx", it can never be the file the program reads.
QString keptName(const QString& reviewName, int n) {
    const QString name =
        reviewName + QStringLiteral(".kept-") + QDate::currentDate().toString(Qt::ISODate);
    return n == 1 ? name : name + QStringLiteral("-%1").arg(n);
}

bool entryExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A review file that exists but cannot be read is an error of the run.
void planReview(const QString& programDir, PoolReport& pool, ImportReport& report) {
    ReviewCarry& carry = pool.review;
    carry.letters = reviewLetters(poolName(pool.pool.letter));
    // The journal needs no step of its own: its lines follow their
    // questions by identity. How many keep a history is only told.
    const JournalRead journal = readJournal(programDir, carry.letters);
    if (!journal.files.isEmpty()) {
        pool.journalName = journal.files.constFirst().name;
        QList<QuestionIdentity> identities;
        for (const PoolQuestion& q : poolQuestions(vel::poolLines(pool.bytes), pool.pool.letter))
            identities.append(q.identity);
        pool.withHistory = questionsWithHistory(identities, journal.entries);
    }
    const QString relative = QStringLiteral("review.") + carry.letters;
    if (!fileExists(programDir, relative))
        return;
    carry.reviewPath = matchCase(programDir, relative);
    carry.reviewName = QFileInfo(carry.reviewPath).fileName();
    carry.keptPath = QDir(programDir).filePath(keptName(carry.reviewName, 1));
    for (int n = 2; entryExists(carry.keptPath) && n <= maxKeptNames; ++n)
        carry.keptPath = QDir(programDir).filePath(keptName(carry.reviewName, n));
    carryOver(programDir, pool, report);
}

WritePlan planWrite(const QString& outputDir, const QString& programDir, ImportReport& report) {
    WritePlan plan;
    planPoolsAndFigures(outputDir, report, plan);
    // A file that already holds its bytes is left as it is.
    for (qsizetype i = plan.files.size() - 1; i >= 0; --i) {
        if (sameBytes(plan.files[i].target, plan.files[i].bytes))
            report.unchanged.prepend(plan.files.takeAt(i).relative);
    }
    for (PoolReport& pool : report.pools) {
        ReviewCarry& carry = pool.review;
        if (carry.kind != ReviewCarry::Kind::Carried && carry.kind != ReviewCarry::Kind::SetAside)
            continue;
        // The earlier review's bytes are kept: a symbolic link at the name is
        // followed where a new review replaces the file it leads to.
        const QString original = carry.kind == ReviewCarry::Kind::Carried
                                     ? QFileInfo(carry.reviewPath).canonicalFilePath()
                                     : carry.reviewPath;
        plan.reviews.append({&carry, programDir, original, false, false});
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
