// SPDX-License-Identifier: GPL-3.0-or-later
// The last step of a run, the only one that writes: the pools, the figures
// and the review files are replaced as one set of files (files/FileSet.h).
// Every new file is written beside its target first, the earlier review
// files get their kept names, and only then are the files put in place; a
// failure at any step puts everything back, so that the old pools, the old
// review files and everything else stay as they were.
#include "files/FileIO.h"
#include "files/FileSet.h"
#include "format/ReviewFile.h"
#include "importer/ImportSteps.h"

#include <cerrno>
#include <cstring>
#include <QDir>

namespace vel::importer::steps {
namespace {

using fileio::FileSet;

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What each entry of the set is, for the messages.
struct Told {
    enum class Kind { File, Kept, Carried, SetAside } kind;
    QString name; // the file as the message names it
};

// Only a regular file is ever replaced: a symbolic link or a folder at a
// target's name refuses the run before anything is written, so that
// neither the link nor the file it leads to changes.
bool refuseNonRegular(const WritePlan& plan, ImportReport& report) {
    for (const PendingFile& f : plan.files) {
        fileio::EntryKind kind = fileio::EntryKind::Nothing;
        int error = fileio::entryKind(f.target, kind);
        if (error == ENOTDIR)
            error = 0; // where its folder should be: told when the folder is made
        const QString what = error != 0 ? errorText(error) : fileio::entryKindText(kind);
        if (!what.isEmpty()) {
            report.errors.append(QStringLiteral("cannot write %1 (%2)").arg(f.target, what));
            return false;
        }
    }
    return true;
}

// The earlier review gets its kept name; a carried one is saved over it as
// a save of the program would (a link of the user's followed), one set
// aside loses its name.
bool addReviews(const WritePlan& plan, FileSet& set, QList<Told>& told, ImportReport& report) {
    for (const PendingReview& r : plan.reviews) {
        set.link(r.original, r.carry->keptPath);
        told.append({Told::Kind::Kept, QDir::toNativeSeparators(r.original)});
    }
    for (const PendingReview& r : plan.reviews) {
        if (r.carry->kind == ReviewCarry::Kind::Carried) {
            QString target;
            std::optional<struct stat> found;
            if (const int error = reviewSaveTarget(r.dir, r.carry->letters, target, found)) {
                report.errors.append(
                    QStringLiteral("cannot write the review file %1 (%2)")
                        .arg(QDir::toNativeSeparators(r.carry->reviewPath), ioErrorText(error)));
                return false;
            }
            set.write(target, r.carry->statuses, {found, true, true});
            told.append({Told::Kind::Carried, QDir::toNativeSeparators(r.carry->reviewPath)});
        } else {
            set.remove(r.carry->reviewPath);
            told.append({Told::Kind::SetAside, QDir::toNativeSeparators(r.carry->reviewPath)});
        }
    }
    return true;
}

QString failureText(const FileSet::Failure& failure, const QList<Told>& told) {
    const QString reason = failure.what.isEmpty() ? errorText(failure.error) : failure.what;
    if (failure.step == FileSet::Step::Folder)
        return (failure.what.isEmpty() ? QStringLiteral("cannot create the folder %1 (%2)")
                                       : QStringLiteral("cannot write into the folder %1 (%2)"))
            .arg(failure.path, reason);
    if (failure.step == FileSet::Step::IntentRecord)
        return QStringLiteral("cannot record the files to put in place in %1 (%2)")
            .arg(QDir::toNativeSeparators(failure.path), reason);
    const Told& t = told.at(failure.entry);
    switch (t.kind) {
    case Told::Kind::Kept:
        return QStringLiteral("cannot keep the earlier review file %1 (%2)").arg(t.name, reason);
    case Told::Kind::Carried:
        return QStringLiteral("cannot write the review file %1 (%2)")
            .arg(t.name, failure.what.isEmpty() ? ioErrorText(failure.error) : failure.what);
    case Told::Kind::SetAside:
        return QStringLiteral("cannot set aside the review file %1 (%2)").arg(t.name, reason);
    case Told::Kind::File:
        break;
    }
    switch (failure.step) {
    case FileSet::Step::Keep:
        return QStringLiteral("cannot keep %1 while it is replaced (%2)").arg(t.name, reason);
    case FileSet::Step::Place:
        return QStringLiteral("cannot put %1 in place (%2)").arg(t.name, reason);
    default:
        return QStringLiteral("cannot write %1 (%2)").arg(t.name, reason);
    }
}

} // namespace

void commitPlan(WritePlan& plan, FolderSession& session, ImportReport& report) {
    if (!refuseNonRegular(plan, report))
        return;
    FileSet set(importTemporaryTag, plan.intentRecord);
    // Only names the recovery of a run cut short follows are recorded.
    set.setRecordNames(importRecordNames(session.programDir));
    QList<Told> told;
    for (const QString& folder : std::as_const(plan.folders))
        set.makeFolder(folder);
    for (const PendingFile& f : std::as_const(plan.files)) {
        set.write(f.target, f.bytes);
        told.append({Told::Kind::File, f.target});
    }
    for (const QString& gone : std::as_const(plan.removals)) {
        set.remove(gone);
        told.append({Told::Kind::File, gone});
    }
    if (!addReviews(plan, set, told, report))
        return;
    const bool done = set.prepare() && set.commit();
    if (!done)
        report.errors.append(failureText(set.failure(), told));
    session.problems += set.problems();
    if (!done)
        return;
    for (const PendingFile& f : std::as_const(plan.files))
        report.written.append(f.relative);
}

void moveSampleAside(ImportReport& report) {
    // A second name first, which never replaces a file there; where the file
    // system has no links, a rename to the name found free.
    QString error;
    if (fileio::link(report.samplePath, report.sampleKept) == 0) {
        if (fileio::unlink(report.samplePath) == 0)
            return;
        error = errorText(errno);
        fileio::unlink(report.sampleKept);
    } else if (errno == EEXIST) {
        error = QStringLiteral("the name %1 is taken").arg(report.sampleKept);
    } else if (fileio::rename(report.samplePath, report.sampleKept) == 0) {
        return;
    } else {
        error = errorText(errno);
    }
    report.errors.append(QStringLiteral("cannot move the sample pool %1 aside (%2); the program "
                                        "will open it at start")
                             .arg(QDir::toNativeSeparators(report.samplePath), error));
    report.sampleKept.clear();
}

} // namespace vel::importer::steps
