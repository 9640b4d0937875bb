// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Import.h"

#include "importer/BareFigureNames.h"
#include "importer/CarryOver.h"
#include "importer/Figures.h"
#include "importer/Inputs.h"
#include "importer/PoolCheck.h"
#include "importer/PoolLayout.h"
#include "importer/SamplePool.h"
#include "platform/FileIO.h"
#include "platform/FileNames.h"
#include "pool/PoolFile.h"
#include "review/ReviewFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

namespace vel::importer {
namespace {

// How many kept review files of one day may lie beside the program.
constexpr int maxKeptNames = 100;
// A pool the program could open is far smaller; anything larger is no pool.
constexpr qint64 maxOldPoolSize = 16 << 20;

QString counted(qsizetype n, const QString& singular, const QString& plural) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? singular : plural);
}

// A picture given on the command line.
struct GivenFigure {
    FigureOutput output;
    bool claimed = false;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

FigureOutput* findFigure(QList<FigureOutput>& figures, const QString& name) {
    for (FigureOutput& f : figures) {
        if (sameName(f.name, name))
            return &f;
    }
    return nullptr;
}

// The pictures of a .docx that stand after the end of its text.
QList<DocxImage> figurePictures(const PoolSource& source) {
    QList<DocxImage> pictures;
    for (const DocxImage& image : source.images) {
        if (source.parsed.endLine < 0 || image.position > source.parsed.endLine)
            pictures.append(image);
    }
    return pictures;
}

// Keeps the program from taking a phrase that names no figure for a figure
// reference, with a warning for each question so changed.
void unmarkFalseReferences(Pool& pool, QList<Finding>& warnings) {
    for (Subelement& sub : pool.subelements) {
        for (Group& group : sub.groups) {
            for (Question& q : group.questions) {
                // A question still longer than a line is refused (--strict).
                if (q.text.size() > maxLineLength)
                    continue;
                for (const QString& phrase : unmarkFalseFigurePhrases(q.text, pool.letter))
                    warnings.append(
                        {q.id, QStringLiteral("the program would take \"%1\" for a figure "
                                              "reference, though it names no figure: the blank "
                                              "after \"%2\" is written as a no-break space, so "
                                              "the text reads the same and the program looks "
                                              "for no figure")
                                   .arg(phrase, phrase.section(u' ', 0, 0))});
            }
        }
    }
}

// Gives the pool its figures: the document's pictures in the order of the
// figure names, pictures given by name over them; then checks every
// reference the program will follow against them.
void placeFigures(PoolReport& report, const PoolSource& source, QList<GivenFigure>& given) {
    const Pool& pool = report.pool;
    const QList<FigureReference> references = figureReferences(pool);
    const QStringList mentions = figureMentions(pool);
    QList<FigureOutput>& figures = report.figures;

    const QList<DocxImage> pictures = figurePictures(source);
    const QStringList names = figureOrder(mentions);
    if (!pictures.isEmpty() && pictures.size() != names.size()) {
        report.warnings.append(
            {QString(), QStringLiteral("the document holds %1 after its text for %2 (%3): as it "
                                       "cannot be told which is which, none is written")
                            .arg(counted(pictures.size(), QStringLiteral("picture"),
                                         QStringLiteral("pictures")),
                                 counted(names.size(), QStringLiteral("figure name"),
                                         QStringLiteral("figure names")),
                                 names.isEmpty() ? QStringLiteral("none") : names.join(u", "))});
    } else {
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            if (!isFigureFileName(names[i]))
                continue;
            const QString from =
                pictures[i].member.isEmpty() ? pictures[i].relId : pictures[i].member;
            const FigureBitmap bitmap =
                !pictures[i].picture.isNull() ? pictureBitmap(pictures[i].picture)
                : pictures[i].bytes.isEmpty()
                    ? FigureBitmap{{},
                                   {},
                                   {},
                                   pictures[i].problem.isEmpty()
                                       ? QStringLiteral("the document does not hold it")
                                       : pictures[i].problem}
                    : figureBitmap(pictures[i].bytes);
            if (bitmap.bmp.isEmpty()) {
                report.warnings.append(
                    {QString(), QStringLiteral("figure %1: its picture %2 cannot be read (%3); "
                                               "it is not written")
                                    .arg(names[i], from, bitmap.error)});
                continue;
            }
            figures.append({names[i], bitmap.bmp, from, QString()});
        }
    }

    // Pictures given for a name that the pool's questions use (with or
    // without its hyphens) replace the document's.
    for (GivenFigure& g : given) {
        const bool named = std::any_of(mentions.begin(), mentions.end(), [&](const QString& m) {
            return hyphenless(m) == hyphenless(g.output.name);
        });
        if (!named)
            continue;
        g.claimed = true;
        // The file is named as the questions write the name.
        FigureOutput figure = g.output;
        for (const QString& m : mentions) {
            if (sameName(m, figure.name)) {
                figure.name = m;
                break;
            }
        }
        if (FigureOutput* existing = findFigure(figures, figure.name))
            *existing = figure;
        else
            figures.append(figure);
    }

    QSet<QString> shown;
    for (const FigureReference& r : references) {
        if (r.name.isEmpty()) {
            report.warnings.append(
                {r.id, QStringLiteral("the program takes \"%1\" for a figure reference, but no "
                                      "figure name (no digit) follows: it will look for the file "
                                      "\".bmp\"")
                           .arg(r.phrase)});
            continue;
        }
        if (!isFigureFileName(r.name)) {
            report.warnings.append(
                {r.id, QStringLiteral("the figure name \"%1\" cannot name a file in Bitmaps; the "
                                      "program will show no figure")
                           .arg(r.name)});
            continue;
        }
        if (const FigureOutput* f = findFigure(figures, r.name)) {
            shown.insert(f->aliasOf.isEmpty() ? f->name.toUpper() : f->aliasOf.toUpper());
            continue;
        }
        const FigureOutput* original = nullptr;
        for (const FigureOutput& f : figures) {
            if (f.aliasOf.isEmpty() && hyphenless(f.name) == hyphenless(r.name))
                original = &f;
        }
        if (original) {
            report.warnings.append(
                {r.id, QStringLiteral("\"%1\" names no figure; it is taken for figure %2, which "
                                      "is written as %3.bmp too")
                           .arg(r.phrase.trimmed(), original->name, r.name)});
            shown.insert(original->name.toUpper());
            const FigureOutput alias{r.name, original->bmp, original->from, original->name};
            figures.append(alias);
            continue;
        }
        report.warnings.append({r.id, QStringLiteral("\"%1\" names figure %2, for which there "
                                                     "is no picture: the program will not find "
                                                     "%2.bmp")
                                          .arg(r.phrase.trimmed(), r.name)});
    }
    for (const FigureOutput& f : figures) {
        if (f.aliasOf.isEmpty() && !shown.contains(f.name.toUpper()))
            report.warnings.append(
                {QString(), QStringLiteral("figure %1 is shown for no question (the program "
                                           "follows only the first figure phrase of a "
                                           "question); it is written all the same")
                                .arg(f.name)});
    }
}

// A folder or file below the output folder, matched without regard to case
// as the program matches it (platform/FileNames.h): an existing "pools" is
// used rather than adding "POOLS".
QString childPath(const QString& parent, const QString& name) {
    return matchCase(parent, name);
}

struct PendingFile {
    QString relative; // for the report: "POOLS/TECH.TST"
    QString target;
    QString temporary;
    QByteArray bytes;
    QString backup;      // the file it replaces, kept until all are in place
    bool placed = false; // renamed into place
};

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool entryExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Creates a new file (never one that exists) holding the bytes, on disk
// before it returns; a file that cannot be written whole is removed.
bool writeNew(const QString& path, const QByteArray& bytes, QString& error) {
    const int fd = fileio::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        error = errnoText();
        return false;
    }
    qsizetype done = 0;
    int failure = 0;
    while (failure == 0 && done < bytes.size()) {
        const ssize_t n = fileio::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            failure = errno;
        else if (n == 0)
            failure = ENOSPC;
        else if (n > 0)
            done += n;
    }
    if (failure == 0 && fileio::fsync(fd) != 0)
        failure = errno;
    if (fileio::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        fileio::unlink(path);
        error = QString::fromLocal8Bit(std::strerror(failure));
        return false;
    }
    return true;
}

bool sameBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(bytes.size() + 1) == bytes;
}

// A second name for a file: a hard link, or where the file system has none,
// a copy. Never replaces anything at the new name. Returns 0, EEXIST when
// the name is taken, or another error with its text.
int secondName(const QString& from, const QString& to, QString& error) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return EIO;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return EIO;
    }
    if (writeNew(to, bytes, error))
        return 0;
    return entryExists(to) ? EEXIST : EIO;
}

// The n-th name (from 1) the earlier review file can be kept under:
// "review.Tec.kept-2026-12-23", then "-2", "-3" ... Being longer than any
// "review.Xxx", it can never be the file the program reads.
QString keptName(const QString& reviewName, int n) {
    const QString name =
        reviewName + QStringLiteral(".kept-") + QDate::currentDate().toString(Qt::ISODate);
    return n == 1 ? name : name + QStringLiteral("-%1").arg(n);
}

// The review files of the run, as they are put aside and replaced.
struct PendingReview {
    ReviewCarry* carry = nullptr;
    QString dir;      // the program folder, ending with its separator
    QString original; // the file the earlier review's bytes are in
    bool kept = false;
    bool replaced = false; // the review name now holds the new review, or nothing
};

// Keeps the earlier review under the first free name of the kept form, so
// that no earlier kept file is ever replaced.
bool keepEarlier(PendingReview& r, QString& error) {
    for (int n = 1; n <= maxKeptNames; ++n) {
        const QString path = QDir(r.dir).filePath(keptName(r.carry->reviewName, n));
        if (entryExists(path))
            continue;
        const int result = secondName(r.original, path, error);
        if (result == 0) {
            r.carry->keptPath = path;
            r.kept = true;
            return true;
        }
        if (result != EEXIST)
            return false;
    }
    error = QStringLiteral("no free name to keep it under");
    return false;
}

// Writes every file beside its target first, keeps the earlier review files
// under their kept names, writes the new ones, and only then puts the files
// in place. A failure at any step undoes the steps before it, so that the
// old pools, the old review files and everything else stay as they were.
void writeFiles(QList<PendingFile>& files, const QStringList& folders,
                QList<PendingReview>& reviews, ImportReport& report) {
    QStringList created;
    auto undo = [&] {
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            PendingFile& f = *it;
            if (!f.temporary.isEmpty())
                QFile::remove(f.temporary);
            if (f.placed && f.backup.isEmpty()) {
                QFile::remove(f.target); // there was none before
            } else if (f.placed) {
                // The file it replaced goes back; where it cannot, its second
                // name stays and is told.
                if (std::rename(QFile::encodeName(f.backup).constData(),
                                QFile::encodeName(f.target).constData()) != 0)
                    report.errors.append(QStringLiteral("the earlier %1 is kept as %2 (%3)")
                                             .arg(f.relative, f.backup, errnoText()));
            } else if (!f.backup.isEmpty()) {
                QFile::remove(f.backup); // a second name of the file still in place
            }
        }
        for (PendingReview& r : reviews) {
            if (!r.kept)
                continue;
            if (r.replaced) {
                // The earlier review goes back under its own name.
                if (std::rename(QFile::encodeName(r.carry->keptPath).constData(),
                                QFile::encodeName(r.original).constData()) != 0)
                    report.errors.append(
                        QStringLiteral("the earlier review file is kept as %1 (%2)")
                            .arg(QDir::toNativeSeparators(r.carry->keptPath), errnoText()));
            } else {
                QFile::remove(r.carry->keptPath);
            }
        }
        for (auto it = created.crbegin(); it != created.crend(); ++it)
            QDir().rmdir(*it);
    };
    // Only a regular file is ever replaced: a symbolic link or a folder at a
    // target's name refuses the run before anything is written, so that
    // neither the link nor the file it leads to changes.
    for (const PendingFile& f : std::as_const(files)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(f.target).constData(), &info) != 0)
            continue;
        const QString what = S_ISLNK(info.st_mode)    ? QStringLiteral("it is a symbolic link")
                             : S_ISDIR(info.st_mode)  ? QStringLiteral("it is a folder")
                             : !S_ISREG(info.st_mode) ? QStringLiteral("it is no regular file")
                                                      : QString();
        if (!what.isEmpty()) {
            report.errors.append(QStringLiteral("cannot write %1 (%2)").arg(f.target, what));
            return;
        }
    }
    for (const QString& folder : folders) {
        QStringList missing;
        for (QString p = QDir::cleanPath(folder); !QFileInfo::exists(p); p = QFileInfo(p).path())
            missing.prepend(p);
        if (!QDir().mkpath(folder)) {
            report.errors.append(QStringLiteral("cannot create the folder %1").arg(folder));
            undo();
            return;
        }
        created += missing;
    }
    const QString tag =
        QStringLiteral(".velmora-import-%1-").arg(QCoreApplication::applicationPid());
    for (qsizetype i = 0; i < files.size(); ++i) {
        PendingFile& f = files[i];
        const QFileInfo target(f.target);
        const QString temporary = target.dir().filePath(QStringLiteral(".") + target.fileName() +
                                                        tag + QString::number(i));
        QString error;
        if (!writeNew(temporary, f.bytes, error)) {
            report.errors.append(QStringLiteral("cannot write %1 (%2)").arg(f.target, error));
            undo();
            return;
        }
        f.temporary = temporary;
        // The file it replaces stays reachable until all are in place.
        if (entryExists(f.target)) {
            const QString backup = temporary + QStringLiteral("-old");
            if (secondName(f.target, backup, error) != 0) {
                if (error.isEmpty())
                    error = QStringLiteral("the name %1 is taken").arg(backup);
                report.errors.append(QStringLiteral("cannot keep %1 while it is replaced (%2)")
                                         .arg(f.target, error));
                undo();
                return;
            }
            f.backup = backup;
        }
    }
    for (PendingReview& r : reviews) {
        QString error;
        if (!keepEarlier(r, error)) {
            report.errors.append(QStringLiteral("cannot keep the earlier review file %1 (%2)")
                                     .arg(QDir::toNativeSeparators(r.original), error));
            undo();
            return;
        }
    }
    for (PendingReview& r : reviews) {
        if (r.carry->kind == ReviewCarry::Kind::Carried) {
            const int error = saveReviewFile(r.dir, r.carry->letters, r.carry->statuses);
            if (error != 0) {
                report.errors.append(
                    QStringLiteral("cannot write the review file %1 (%2)")
                        .arg(QDir::toNativeSeparators(r.carry->reviewPath), ioErrorText(error)));
                undo();
                return;
            }
        } else if (fileio::unlink(r.original) != 0) {
            report.errors.append(QStringLiteral("cannot set aside the review file %1 (%2)")
                                     .arg(QDir::toNativeSeparators(r.original), errnoText()));
            undo();
            return;
        }
        r.replaced = true;
    }
    for (PendingFile& f : files) {
        if (fileio::rename(f.temporary, f.target) != 0) {
            report.errors.append(
                QStringLiteral("cannot put %1 in place (%2)").arg(f.target, errnoText()));
            undo();
            return;
        }
        f.temporary.clear();
        f.placed = true;
    }
    for (PendingFile& f : files) {
        if (!f.backup.isEmpty())
            QFile::remove(f.backup);
        report.written.append(f.relative);
    }
}

// An existing file of the same name in another letter case is replaced, so
// that the program does not find the old one beside the new one.
QString targetPath(const QString& folder, const QString& name) {
    return childPath(folder, name);
}

void loadGivenFigures(const ImportOptions& options, QList<GivenFigure>& given,
                      ImportReport& report) {
    for (const FigureOption& option : options.figures) {
        const QString name =
            option.name.isEmpty() ? QFileInfo(option.path).completeBaseName() : option.name;
        if (!isFigureFileName(name)) {
            report.errors.append(
                QStringLiteral("\"%1\" cannot be the name of a figure file in Bitmaps").arg(name));
            continue;
        }
        QFile file(option.path);
        if (!file.open(QIODevice::ReadOnly)) {
            report.errors.append(
                QStringLiteral("cannot open %1 (%2)").arg(option.path, file.errorString()));
            continue;
        }
        const QByteArray bytes = file.read(maxDocxMemberSize + 1);
        if (bytes.size() > maxDocxMemberSize) {
            report.errors.append(QStringLiteral("%1 is larger than %2 MB")
                                     .arg(option.path)
                                     .arg(maxDocxMemberSize >> 20));
            continue;
        }
        const FigureBitmap bitmap = figureBitmap(bytes);
        if (bitmap.bmp.isEmpty()) {
            report.errors.append(
                QStringLiteral("cannot read the picture %1 (%2)").arg(option.path, bitmap.error));
            continue;
        }
        GivenFigure g;
        g.output = {name, bitmap.bmp, QDir::toNativeSeparators(option.path), QString()};
        for (GivenFigure& earlier : given) {
            if (sameName(earlier.output.name, name))
                report.errors.append(
                    QStringLiteral("two pictures are given for figure %1").arg(name));
        }
        given.append(g);
    }
}

// Reads the pool a new edition replaces and the review file of its class, as
// the program reads them, and works out what becomes of the review. Nothing
// is written here. A review file that exists but cannot be read is an error
// of the run.
void planReview(const QString& programDir, PoolReport& pool, ImportReport& report) {
    ReviewCarry& carry = pool.review;
    carry.letters = reviewLetters(poolName(pool.pool.letter));
    const QString relative = QStringLiteral("review.") + carry.letters;
    if (!fileExists(programDir, relative))
        return;
    carry.reviewPath = matchCase(programDir, relative);
    carry.reviewName = QFileInfo(carry.reviewPath).fileName();
    carry.keptPath = QDir(programDir).filePath(keptName(carry.reviewName, 1));
    for (int n = 2; entryExists(carry.keptPath) && n <= maxKeptNames; ++n)
        carry.keptPath = QDir(programDir).filePath(keptName(carry.reviewName, n));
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

// The sample Novice pool of the program folder, when the run imports a
// pool of another class and no Novice pool of its own: the program would
// open the sample at start rather than the pool imported.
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

// Moves the sample aside under its kept name: a second name first, which
// never replaces a file, then the first name goes.
void moveSampleAside(ImportReport& report) {
    QString error;
    const int result = secondName(report.samplePath, report.sampleKept, error);
    if (result == 0 && fileio::unlink(report.samplePath) == 0)
        return;
    if (result == 0) {
        error = errnoText();
        QFile::remove(report.sampleKept);
    } else if (error.isEmpty()) {
        error = QStringLiteral("the name %1 is taken").arg(report.sampleKept);
    }
    report.errors.append(QStringLiteral("cannot move the sample pool %1 aside (%2); the program "
                                        "will open it at start")
                             .arg(QDir::toNativeSeparators(report.samplePath), error));
    report.sampleKept.clear();
}

} // namespace

int PoolReport::figureCount() const {
    int n = 0;
    for (const FigureOutput& f : figures)
        n += f.aliasOf.isEmpty() ? 1 : 0;
    return n;
}

ImportReport runImport(const ImportOptions& options) {
    ImportReport report;
    QList<GivenFigure> given;
    loadGivenFigures(options, given, report);

    QList<PoolSource> sources;
    for (const QString& input : options.inputs) {
        const InputRead read = readInput(input, options.pools);
        if (!read.error.isEmpty())
            report.errors.append(read.error);
        sources += read.pools;
    }
    if (!report.errors.isEmpty()) {
        report.exitCode = ExitFailed;
        return report;
    }

    for (const PoolSource& source : sources) {
        PoolReport pool;
        pool.source = source.source;
        pool.note = source.note;
        pool.edition = source.parsed.edition;
        pool.errata = source.parsed.errata;
        pool.refusals = source.parsed.refusals;
        pool.warnings = source.parsed.warnings;
        pool.deleted = int(source.parsed.deleted.size());
        const AssembledPool assembled =
            assemblePool(source.parsed.questions, source.parsed.titles, source.order);
        pool.pool = assembled.pool;
        pool.refusals += assembled.refusals;
        if (pool.pool.subelements.isEmpty()) {
            if (pool.refusals.isEmpty())
                pool.refusals.append(
                    {QString(), QStringLiteral("no question found (a question begins with a line "
                                               "holding its id and its key: \"T1A01 (C)\")")});
            report.pools.append(pool);
            continue;
        }
        if (!options.pools.isEmpty() &&
            !options.pools.contains(pool.pool.letter, Qt::CaseInsensitive))
            continue;
        if (pool.fileName().isEmpty())
            pool.refusals.append({QString(), QStringLiteral("the ids begin with %1, which is no "
                                                            "licence class of the program")
                                                 .arg(pool.pool.letter)});
        for (const PoolReport& other : std::as_const(report.pools)) {
            if (!other.pool.subelements.isEmpty() && other.pool.letter == pool.pool.letter)
                pool.refusals.append(
                    {QString(), QStringLiteral("%1 holds the %2 pool too; give one input per pool")
                                    .arg(other.source, poolName(pool.pool.letter))});
        }
        nameBareFigures(pool.pool, pool.warnings);
        fitPool(pool.pool, options.strict, pool.refusals, pool.warnings);
        unmarkFalseReferences(pool.pool, pool.warnings);
        // The program's own check decides, on the bytes that will be written.
        pool.bytes = poolFileBytes(pool.pool);
        pool.refusals += checkPoolFile(pool.pool, pool.bytes, pool.refused());
        placeFigures(pool, source, given);
        report.pools.append(pool);
    }
    for (const GivenFigure& g : std::as_const(given)) {
        if (g.claimed)
            continue;
        report.unclaimed.append(g.output);
        report.warnings.append({QString(), QStringLiteral("no question of the pools imported "
                                                          "names figure %1 (%2); it is written "
                                                          "all the same")
                                               .arg(g.output.name, g.output.from)});
    }

    for (const PoolReport& pool : std::as_const(report.pools)) {
        if (pool.refused())
            report.exitCode = ExitRefused;
    }
    if (report.pools.isEmpty()) {
        report.errors.append(
            QStringLiteral("no pool to import%1")
                .arg(options.pools.isEmpty()
                         ? QString()
                         : QStringLiteral(" among the pools %1").arg(options.pools)));
        report.exitCode = ExitRefused;
    }
    if (report.exitCode != ExitWritten)
        return report;

    // What becomes of the review files is read before anything is replaced.
    const QString programDir = QDir::cleanPath(options.outputDir) + u'/';
    report.folder = QDir::cleanPath(QDir(options.outputDir).absolutePath());
    for (PoolReport& pool : report.pools)
        planReview(programDir, pool, report);
    planSample(programDir, report);
    report.checkOnly = options.checkOnly;
    if (!report.errors.isEmpty())
        report.exitCode = ExitFailed;
    if (report.exitCode != ExitWritten || options.checkOnly)
        return report;

    const QString poolsFolder = childPath(options.outputDir, QStringLiteral("POOLS"));
    const QString bitmapsFolder = childPath(options.outputDir, QStringLiteral("Bitmaps"));
    QList<PendingFile> files;
    QStringList folders{poolsFolder};
    QList<FigureOutput> bitmaps;
    for (const PoolReport& pool : std::as_const(report.pools)) {
        files.append({QStringLiteral("POOLS/") + pool.fileName(),
                      targetPath(poolsFolder, pool.fileName()), QString(), pool.bytes, QString(),
                      false});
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
        files.append({QStringLiteral("Bitmaps/") + file, targetPath(bitmapsFolder, file), QString(),
                      f.bmp, QString(), false});
    }
    if (!bitmaps.isEmpty())
        folders.append(bitmapsFolder);
    // A file that already holds its bytes is left as it is.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        if (sameBytes(files[i].target, files[i].bytes))
            report.unchanged.prepend(files.takeAt(i).relative);
    }
    QList<PendingReview> reviews;
    for (PoolReport& pool : report.pools) {
        ReviewCarry& carry = pool.review;
        if (carry.kind != ReviewCarry::Kind::Carried && carry.kind != ReviewCarry::Kind::SetAside)
            continue;
        // The earlier review's bytes are kept: a symbolic link at the name is
        // followed where a new review replaces the file it leads to.
        const QString original = carry.kind == ReviewCarry::Kind::Carried
                                     ? QFileInfo(carry.reviewPath).canonicalFilePath()
                                     : carry.reviewPath;
        reviews.append({&carry, programDir, original, false, false});
    }
    writeFiles(files, folders, reviews, report);
    if (report.errors.isEmpty() && !report.samplePath.isEmpty())
        moveSampleAside(report);
    if (!report.errors.isEmpty())
        report.exitCode = ExitFailed;
    return report;
}

QString editionWords(const PoolReport& report) {
    const QString name = poolNameToday(report.pool.letter);
    QString words = name;
    if (!report.edition.isEmpty())
        words += (name.isEmpty() ? QStringLiteral("edition ") : QStringLiteral(" pool ")) +
                 report.edition;
    if (!report.errata.isEmpty())
        words += (words.isEmpty() ? QString() : QStringLiteral(", ")) + report.errata;
    return words;
}

QString summaryLine(const PoolReport& report) {
    const Pool& p = report.pool;
    QString line = report.fileName().isEmpty() ? QStringLiteral("(no pool)") : report.fileName();
    line += QStringLiteral(" from %1: ").arg(report.source);
    if (report.refused())
        line += QStringLiteral("refused (%1); ")
                    .arg(counted(report.refusals.size(), QStringLiteral("problem"),
                                 QStringLiteral("problems")));
    if (const QString words = editionWords(report); !words.isEmpty())
        line += words + QStringLiteral(", ");
    line +=
        QStringList{
            counted(p.questionCount(), QStringLiteral("question"), QStringLiteral("questions")),
            counted(p.subelements.size(), QStringLiteral("sub-element"),
                    QStringLiteral("sub-elements")),
            counted(p.groupCount(), QStringLiteral("group"), QStringLiteral("groups")),
            counted(report.figureCount(), QStringLiteral("figure"), QStringLiteral("figures")),
            counted(report.warnings.size(), QStringLiteral("warning"), QStringLiteral("warnings"))}
            .join(QStringLiteral(", "));
    if (report.deleted > 0)
        line += QStringLiteral(" (%1 skipped)")
                    .arg(counted(report.deleted, QStringLiteral("deleted question"),
                                 QStringLiteral("deleted questions")));
    return line;
}

QString reviewLine(const PoolReport& report, bool checkOnly) {
    const ReviewCarry& r = report.review;
    const QString kept = QDir::toNativeSeparators(r.keptPath);
    // The review is named with the edition it now belongs to, in the words
    // of the summary.
    const QString review = report.edition.isEmpty() && report.errata.isEmpty()
                               ? r.reviewName
                               : r.reviewName + QStringLiteral(" for ") + editionWords(report);
    switch (r.kind) {
    case ReviewCarry::Kind::None:
        return QString();
    case ReviewCarry::Kind::Carried:
        return QStringLiteral("%1: %2 carried over, %3 unanswered; the earlier review %4 %5")
            .arg(review,
                 counted(r.carried, QStringLiteral("status"), QStringLiteral("statuses")) +
                     (checkOnly ? QStringLiteral(" would be") : QString()),
                 counted(r.unanswered, QStringLiteral("question"), QStringLiteral("questions")) +
                     (checkOnly           ? QStringLiteral(" would start")
                      : r.unanswered == 1 ? QStringLiteral(" starts")
                                          : QStringLiteral(" start")),
                 checkOnly ? QStringLiteral("would be kept as") : QStringLiteral("is kept as"),
                 kept);
    case ReviewCarry::Kind::Unchanged:
        return QStringLiteral("%1: every status stays with its question; the review file is "
                              "left as it is")
            .arg(review);
    case ReviewCarry::Kind::SetAside:
        return QStringLiteral("%1: nothing carried over, as %2; the review file %3 %4")
            .arg(review, r.why,
                 checkOnly ? QStringLiteral("would be set aside as")
                           : QStringLiteral("is set aside as"),
                 kept);
    }
    return QString();
}

QString sampleLine(const ImportReport& report) {
    if (report.sampleKept.isEmpty())
        return QString();
    return QStringLiteral("%1: the sample Novice pool that came with Velmora %2 %3, so that "
                          "Velmora opens the pool imported at start")
        .arg(QFileInfo(report.samplePath).fileName(),
             report.checkOnly ? QStringLiteral("would be moved aside as")
                              : QStringLiteral("is moved aside as"),
             QDir::toNativeSeparators(report.sampleKept));
}

QStringList outputLines(const ImportReport& report) {
    QStringList lines;
    for (const PoolReport& pool : report.pools) {
        lines.append(summaryLine(pool));
        // What becomes of a review is said once it is done, or in a check.
        const bool done =
            report.checkOnly || (report.exitCode == ExitWritten && report.errors.isEmpty());
        if (const QString review = reviewLine(pool, report.checkOnly); done && !review.isEmpty())
            lines.append(review);
    }
    const QString folder = QDir::toNativeSeparators(report.folder);
    if (!report.written.isEmpty())
        lines.append(QStringLiteral("Written: %1 in %2")
                         .arg(report.written.join(QStringLiteral(", ")), folder));
    if (!report.unchanged.isEmpty())
        lines.append(QStringLiteral("Unchanged: %1 in %2")
                         .arg(report.unchanged.join(QStringLiteral(", ")), folder));
    const bool done =
        report.checkOnly || (report.exitCode == ExitWritten && report.errors.isEmpty());
    if (const QString sample = sampleLine(report); done && !sample.isEmpty())
        lines.append(sample);
    return lines;
}

QStringList errorLines(const ImportReport& report) {
    const QString me = QStringLiteral("velmora-import: ");
    QStringList lines;
    for (const PoolReport& pool : report.pools) {
        const QString name = pool.fileName().isEmpty() ? pool.source : pool.fileName();
        for (const Finding& f : pool.refusals)
            lines.append(me + name + QStringLiteral(": refused: ") + f.message());
        for (const Finding& f : pool.warnings)
            lines.append(me + name + QStringLiteral(": warning: ") + f.message());
    }
    for (const Finding& f : report.warnings)
        lines.append(me + QStringLiteral("warning: ") + f.message());
    for (const QString& e : report.errors)
        lines.append(me + QStringLiteral("error: ") + e);
    if (report.exitCode == ExitRefused)
        lines.append(me + QStringLiteral("nothing was written"));
    else if (report.exitCode == ExitFailed && report.written.isEmpty())
        lines.append(me + QStringLiteral("nothing was written"));
    return lines;
}

} // namespace vel::importer
