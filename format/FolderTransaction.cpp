// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/FolderTransaction.h"

#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/UserFile.h"
#include "format/FigureName.h"
#include "format/PoolCatalog.h"
#include "format/QuestionIdentity.h"
#include "format/ReviewFile.h"
#include "format/RuleCitations.h"

#include <cerrno>
#include <cstring>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace vel {
namespace {

// Tells which paths an import may write, finishes an import that was cut short, and gives readers
// their hold of the folder. The name checks compare against names derived from the pool catalogue,
// and importRecordNames hands them to the recovery as predicates. FolderReading::take joins the
// parts: it takes the shared lock, looks for the intent record, and where one lies there changes
// to the writer's lock, runs recoverImport and starts over. The text functions turn the outcomes
// into sentences, which take gathers in told_. File names are appended to dir directly, so dir
// must end with its separator.
QString hostErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The review-file letters of every pool of the catalogue ("Nov", "Tec", ...).
QStringList catalogueLetters() {
    QStringList letters;
    for (const PoolEntry& entry : poolEntries)
        letters.append(reviewLetters(splitPoolArgument(QLatin1String(entry.argument)).title));
    return letters;
}

// A name passes if it equals, letter case aside, a catalogue pool's file or a name derived from
// that file; anything else in POOLS is not an import's.
bool isPoolFolderFile(const QString& name) {
    for (const PoolEntry& entry : poolEntries) {
        const QString file = splitPoolArgument(QLatin1String(entry.argument)).fileName;
        if (same(name, file) || same(name, recordedIdsFileName(file)) ||
            same(name, citationFileName(file)))
            return true;
    }
    return false;
}

bool isReviewName(const QString& name) {
    static const QRegularExpression kept(
        QStringLiteral("^(review\\.[^./]{3})\\.kept-[0-9]{4}-[0-9]{2}-[0-9]{2}(-[0-9]{1,3})?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kept.match(name);
    // A kept name is reduced to the review name in front of it: "review.Tec.kept-2026-12-23-2" is
    // checked as "review.Tec". A suffix of four digits does not match the pattern, so the whole
    // name is compared and fails.
    const QString review = m.hasMatch() ? m.captured(1) : name;
    for (const QString& letters : catalogueLetters()) {
        if (same(review, QStringLiteral("review.") + letters))
            return true;
    }
    return false;
}

} // namespace

QString keptReviewName(const QString& reviewName, int n) {
    // The date is the local one at the time of the call, so names tried for n = 1, 2, ... across
    // midnight do not share one date.
    const QString name =
        reviewName + QStringLiteral(".kept-") + QDate::currentDate().toString(Qt::ISODate);
    return n == 1 ? name : name + QStringLiteral("-%1").arg(n);
}

bool isImportedFolder(const QString& relative) {
    return same(relative, QStringLiteral("POOLS")) || same(relative, QStringLiteral("Bitmaps"));
}

bool isImportedFile(const QString& relative) {
    // The number of parts decides: one is a file of the program folder itself, two a file in POOLS
    // or Bitmaps, and a deeper path is refused.
    const QStringList parts = relative.split(u'/');
    if (parts.size() == 1)
        return isReviewName(parts[0]);
    if (parts.size() != 2)
        return false;
    if (same(parts[0], QStringLiteral("POOLS")))
        return isPoolFolderFile(parts[1]);
    if (!same(parts[0], QStringLiteral("Bitmaps")))
        return false;
    // A figure's BMP, or the picture of its source beside it.
    const qsizetype dot = parts[1].lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // For "Bitmaps/E5-1.bmp" the name is "E5-1", which must itself pass as a figure name before
    // either ending is accepted. A bare ".bmp" leaves an empty name and is refused.
    const QString name = parts[1].left(dot);
    return isFigureFileName(name) && (same(parts[1], name + QStringLiteral(".bmp")) ||
                                      same(parts[1], figureSourceName(name)));
}

fileio::RecordNames importRecordNames(const QString& dir) {
    // dir is captured by value because the predicate outlives this call. It resolves the review
    // names on disk each time it is asked, so it accepts only a path that one of them leads to at
    // that moment.
    return {isImportedFile, isImportedFolder, [dir](const QString& path) {
                for (const QString& letters : catalogueLetters()) {
                    QString target;
                    struct ::stat info {};
                    if (userFileTarget(matchCase(dir, QStringLiteral("review.") + letters), target,
                                       info) == 0 &&
                        target == path)
                        return true;
                }
                return false;
            }};
}

bool importCutShort(const QString& dir) {
    QList<QByteArray> names;
    // A folder that cannot be listed counts as having no record; take then reports Unlocked if the
    // lock failed as well.
    if (fileio::listFolder(dir, names) != 0)
        return false;
    return names.contains(QFile::encodeName(importIntentRecordName));
}

fileio::Recovery recoverImport(const QString& dir, fileio::RecoveryMode mode) {
    return fileio::recoverFileSet(dir + importIntentRecordName, importTemporaryTag,
                                  importRecordNames(dir), mode);
}

QString recoveryText(const QString& dir, const fileio::Recovery& r) {
    const QString folder = QDir::toNativeSeparators(dir);
    switch (r.kind) {
    case fileio::Recovery::Kind::None:
        break;
    case fileio::Recovery::Kind::Refused:
        // All values go into one arg call, so a "%1" within a folder's name is not taken for a
        // place to fill.
        return QStringLiteral("an import into %1 was cut short, but its journal %2 cannot be "
                              "followed (%3); the folder is left as it is")
            .arg(folder, QDir::toNativeSeparators(dir + importIntentRecordName), r.why);
    case fileio::Recovery::Kind::Completed:
        return QStringLiteral("an import into %1 was cut short after it had begun to put its "
                              "files in place; it is now completed")
            .arg(folder);
    case fileio::Recovery::Kind::Undone:
        return QStringLiteral("an import into %1 was cut short while it undid its files; it is "
                              "now undone, and the folder is as it was before it")
            .arg(folder);
    }
    return QString();
}

QString recoveryProblemText(const QString& dir, const QString& problem) {
    return QStringLiteral("cannot finish the import cut short that %1 records: %2")
        .arg(QDir::toNativeSeparators(dir + importIntentRecordName), problem);
}

QString importBusyText(const QString& dir, qint64 holder) {
    return QStringLiteral("the folder %1 is being written by an import%2")
        .arg(QDir::toNativeSeparators(dir),
             holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString());
}

QString toldSentences(const QStringList& told, QChar between) {
    QStringList out;
    for (const QString& text : told)
        if (!text.isEmpty())
            out.append(text.front().toUpper() + text.mid(1) + u'.');
    return out.join(between);
}

FolderReading::State FolderReading::take(const QString& dir, int waitMs) {
    told_.clear();
    error_ = 0;
    const QString lockFile = dir + importLockName;
    // A record found is finished under the writer's lock, and the folder
    // is then held again; a record that keeps coming back (an import cut
    // short again meanwhile) is left after three rounds.
    for (int round = 0; round < 3; ++round) {
        qint64 holder = 0;
        // The wait applies to each attempt anew, here and for the writer's lock below, so several
        // rounds can take longer than waitMs together.
        error_ = lock_.takeShared(dir, lockFile, waitMs, holder);
        if (error_ == EWOULDBLOCK) {
            told_.append(importBusyText(dir, holder));
            return State::Busy;
        }
        if (error_ != 0) {
            if (!importCutShort(dir))
                return State::Unlocked;
            told_.append(recoveryProblemText(dir, hostErrorText(error_)));
            return State::CutShort;
        }
        // The record is looked for only once the shared lock is held: no import can then commit
        // between this look and the caller's reading. Returning here keeps the lock until release.
        if (!importCutShort(dir))
            return State::Whole;
        // The shared hold must go first, as it would keep the writer's lock from being taken.
        // Another program may finish the recovery in this gap, which is why the next round looks
        // again.
        lock_.release();
        fileio::FolderLock writer;
        if (const int error = writer.take(dir, lockFile, waitMs, holder)) {
            error_ = error;
            told_.append(error == EWOULDBLOCK ? importBusyText(dir, holder)
                                              : recoveryProblemText(dir, hostErrorText(error)));
            return error == EWOULDBLOCK ? State::Busy : State::CutShort;
        }
        const fileio::Recovery r = recoverImport(dir);
        if (const QString text = recoveryText(dir, r); !text.isEmpty())
            told_.append(text);
        for (const QString& problem : r.problems)
            told_.append(recoveryProblemText(dir, problem));
        // A refused record or a remaining problem would meet the next round unchanged, so the
        // reading ends here. Otherwise the loop takes the shared lock again, and told_ keeps the
        // sentence about the recovery even when the result is then Whole.
        if (r.kind == fileio::Recovery::Kind::Refused || !r.problems.isEmpty())
            return State::CutShort;
    }
    return State::CutShort;
}

} // namespace vel
