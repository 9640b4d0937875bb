// SPDX-License-Identifier: GPL-3.0-or-later
// The last step of a run, the only one that writes: every file is written
// beside its target first, the earlier review files are kept under their
// kept names, the new ones written, and only then are the files put in
// place. A failure at any step undoes the steps before it, so that the old
// pools, the old review files and everything else stay as they were.
#include "format/FileIO.h"
#include "format/ReviewFile.h"
#include "importer/ImportSteps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace vel::importer::steps {
namespace {

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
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

// What a commit has done so far, so that it can be undone.
class Commit {
public:
    Commit(WritePlan& plan, ImportReport& report) : plan_(plan), report_(report) {}

    // Each step returns false, with the error reported and every step
    // before it undone, when it fails.
    bool refuseNonRegular();
    bool makeFolders();
    bool writeTemporaries();
    bool keepReviews();
    bool replaceReviews();
    bool placeFiles();
    void finish();

private:
    bool fail(const QString& error);
    void undoFiles();
    void undoReviews();

    WritePlan& plan_;
    ImportReport& report_;
    QStringList created_;
};

bool Commit::fail(const QString& error) {
    report_.errors.append(error);
    undoFiles();
    undoReviews();
    for (auto it = created_.crbegin(); it != created_.crend(); ++it)
        QDir().rmdir(*it);
    return false;
}

void Commit::undoFiles() {
    for (auto it = plan_.files.rbegin(); it != plan_.files.rend(); ++it) {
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
                report_.errors.append(QStringLiteral("the earlier %1 is kept as %2 (%3)")
                                          .arg(f.relative, f.backup, errnoText()));
        } else if (!f.backup.isEmpty()) {
            QFile::remove(f.backup); // a second name of the file still in place
        }
    }
}

void Commit::undoReviews() {
    for (PendingReview& r : plan_.reviews) {
        if (!r.kept)
            continue;
        if (r.replaced) {
            // The earlier review goes back under its own name.
            if (std::rename(QFile::encodeName(r.carry->keptPath).constData(),
                            QFile::encodeName(r.original).constData()) != 0)
                report_.errors.append(
                    QStringLiteral("the earlier review file is kept as %1 (%2)")
                        .arg(QDir::toNativeSeparators(r.carry->keptPath), errnoText()));
        } else {
            QFile::remove(r.carry->keptPath);
        }
    }
}

// Only a regular file is ever replaced: a symbolic link or a folder at a
// target's name refuses the run before anything is written, so that
// neither the link nor the file it leads to changes.
bool Commit::refuseNonRegular() {
    for (const PendingFile& f : std::as_const(plan_.files)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(f.target).constData(), &info) != 0)
            continue;
        const QString what = S_ISLNK(info.st_mode)    ? QStringLiteral("it is a symbolic link")
                             : S_ISDIR(info.st_mode)  ? QStringLiteral("it is a folder")
                             : !S_ISREG(info.st_mode) ? QStringLiteral("it is no regular file")
                                                      : QString();
        if (!what.isEmpty()) {
            report_.errors.append(QStringLiteral("cannot write %1 (%2)").arg(f.target, what));
            return false;
        }
    }
    return true;
}

bool Commit::makeFolders() {
    for (const QString& folder : std::as_const(plan_.folders)) {
        QStringList missing;
        for (QString p = QDir::cleanPath(folder); !QFileInfo::exists(p); p = QFileInfo(p).path())
            missing.prepend(p);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create the folder %1").arg(folder));
        created_ += missing;
    }
    return true;
}

// Each file is written beside its target, and the file it replaces gets a
// second name so that it stays reachable until all are in place.
bool Commit::writeTemporaries() {
    const QString tag =
        QStringLiteral(".velmora-import-%1-").arg(QCoreApplication::applicationPid());
    for (qsizetype i = 0; i < plan_.files.size(); ++i) {
        PendingFile& f = plan_.files[i];
        const QFileInfo target(f.target);
        const QString temporary = target.dir().filePath(QStringLiteral(".") + target.fileName() +
                                                        tag + QString::number(i));
        QString error;
        if (!writeNew(temporary, f.bytes, error))
            return fail(QStringLiteral("cannot write %1 (%2)").arg(f.target, error));
        f.temporary = temporary;
        if (!entryExists(f.target))
            continue;
        const QString backup = temporary + QStringLiteral("-old");
        if (secondName(f.target, backup, error) != 0) {
            if (error.isEmpty())
                error = QStringLiteral("the name %1 is taken").arg(backup);
            return fail(
                QStringLiteral("cannot keep %1 while it is replaced (%2)").arg(f.target, error));
        }
        f.backup = backup;
    }
    return true;
}

bool Commit::keepReviews() {
    for (PendingReview& r : plan_.reviews) {
        QString error;
        if (!keepEarlier(r, error))
            return fail(QStringLiteral("cannot keep the earlier review file %1 (%2)")
                            .arg(QDir::toNativeSeparators(r.original), error));
    }
    return true;
}

// A carried review is saved over the earlier one; one set aside leaves only
// its kept name.
bool Commit::replaceReviews() {
    for (PendingReview& r : plan_.reviews) {
        if (r.carry->kind == ReviewCarry::Kind::Carried) {
            const int error = saveReviewFile(r.dir, r.carry->letters, r.carry->statuses);
            if (error != 0)
                return fail(
                    QStringLiteral("cannot write the review file %1 (%2)")
                        .arg(QDir::toNativeSeparators(r.carry->reviewPath), ioErrorText(error)));
        } else if (fileio::unlink(r.original) != 0) {
            return fail(QStringLiteral("cannot set aside the review file %1 (%2)")
                            .arg(QDir::toNativeSeparators(r.original), errnoText()));
        }
        r.replaced = true;
    }
    return true;
}

bool Commit::placeFiles() {
    for (PendingFile& f : plan_.files) {
        if (fileio::rename(f.temporary, f.target) != 0)
            return fail(QStringLiteral("cannot put %1 in place (%2)").arg(f.target, errnoText()));
        f.temporary.clear();
        f.placed = true;
    }
    return true;
}

void Commit::finish() {
    for (PendingFile& f : plan_.files) {
        if (!f.backup.isEmpty())
            QFile::remove(f.backup);
        report_.written.append(f.relative);
    }
}

} // namespace

void commitPlan(WritePlan& plan, ImportReport& report) {
    Commit commit(plan, report);
    if (commit.refuseNonRegular() && commit.makeFolders() && commit.writeTemporaries() &&
        commit.keepReviews() && commit.replaceReviews() && commit.placeFiles())
        commit.finish();
}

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

} // namespace vel::importer::steps
