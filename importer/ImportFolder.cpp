// SPDX-License-Identifier: GPL-3.0-or-later
// The program folder while a run reads and writes it: locked against a
// second import, an import cut short completed or undone before anything
// else, and the run's own leftovers removed before the lock goes.
#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/Recovery.h"
#include "files/UserFile.h"
#include "format/ReviewFile.h"
#include "importer/ImportSteps.h"

#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFileInfo>

namespace vel::importer::steps {
namespace {

using fileio::EntryKind;

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The folders where a run's temporary names can lie.
QStringList runFolders(const QString& programDir) {
    return {programDir, matchCase(programDir, QStringLiteral("POOLS")),
            matchCase(programDir, QStringLiteral("Bitmaps"))};
}

// The program folder and the folders above it that are missing, made; or
// the program folder checked where it is there.
bool makeProgramFolder(const QString& dir, QStringList& created, ImportReport& report) {
    QStringList missing;
    for (QString p = QDir::cleanPath(dir);; p = QFileInfo(p).path()) {
        EntryKind kind = EntryKind::Nothing;
        struct stat info {};
        int error = fileio::entryKind(p, kind, &info);
        QString what;
        if (error == 0 && kind != EntryKind::Nothing)
            error = folderOnTheWay(p, kind, info, what);
        if (error != 0) {
            report.errors.append(QStringLiteral("cannot write into the folder %1 (%2)")
                                     .arg(native(p), what.isEmpty() ? errorText(error) : what));
            return false;
        }
        if (kind != EntryKind::Nothing || QFileInfo(p).path() == p)
            break;
        missing.prepend(p);
    }
    for (const QString& p : std::as_const(missing)) {
        if (fileio::mkdir(p) == 0) {
            created.append(p); // only a folder made here goes again
        } else if (errno != EEXIST) {
            report.errors.append(QStringLiteral("cannot create the folder %1 (%2)")
                                     .arg(native(p), errorText(errno)));
            return false;
        }
    }
    return true;
}

// Completes or undoes an import that was cut short, and says which.
bool recover(const QString& programDir, ImportReport& report) {
    const QString record = programDir + importIntentRecordName;
    const fileio::Recovery r = fileio::recoverFileSet(record, importTemporaryTag);
    switch (r.kind) {
    case fileio::Recovery::Kind::None:
        break;
    case fileio::Recovery::Kind::Refused:
        report.errors.append(QStringLiteral("an import into %1 was cut short, but its journal %2 "
                                            "cannot be followed (%3); the folder is left as it is")
                                 .arg(native(programDir), native(record), r.why));
        return false;
    case fileio::Recovery::Kind::Completed:
    case fileio::Recovery::Kind::Undone:
        report.warnings.append(
            {QString(), r.kind == fileio::Recovery::Kind::Completed
                            ? QStringLiteral("an import into %1 was cut short after it had begun "
                                             "to put its files in place; it is now completed")
                                  .arg(native(programDir))
                            : QStringLiteral("an import into %1 was cut short while it undid its "
                                             "files; it is now undone, and the folder is as it "
                                             "was before it")
                                  .arg(native(programDir))});
        break;
    }
    for (const QString& problem : r.problems)
        report.errors.append(QStringLiteral("cannot finish the import cut short that %1 records: "
                                            "%2")
                                 .arg(native(record), problem));
    return r.problems.isEmpty();
}

} // namespace

bool openFolder(const ImportOptions& options, FolderSession& session, ImportReport& report) {
    session.programDir = QDir::cleanPath(options.outputDir) + u'/';
    EntryKind kind = EntryKind::Nothing;
    // A check of a folder that is not there reads nothing and writes nothing.
    if (options.checkOnly && fileio::entryKind(session.programDir, kind) == 0 &&
        kind == EntryKind::Nothing)
        return true;
    if (!makeProgramFolder(session.programDir, session.created, report))
        return false;
    const QString lockPath = session.programDir + importLockName;
    qint64 holder = 0;
    if (const int error =
            session.lock.take(session.programDir, lockPath, importLockWaitMs, holder)) {
        if (error == EWOULDBLOCK)
            report.errors.append(
                QStringLiteral("the folder %1 is being written by another import%2; try again "
                               "when it has finished")
                    .arg(native(session.programDir),
                         holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString()));
        else
            report.errors.append(
                QStringLiteral("cannot lock the folder %1 (%2: %3)")
                    .arg(native(session.programDir), native(lockPath), errorText(error)));
        return false;
    }
    if (!recover(session.programDir, report))
        return false;
    for (const QString& folder : runFolders(session.programDir)) {
        for (const QString& problem : fileio::removeTemporaries(folder, importTemporaryTag))
            report.warnings.append({QString(), problem});
    }
    // What a review save of the program killed half-way left beside the
    // review files, too.
    for (const QString& problem :
         fileio::removeTemporaries(session.programDir, reviewTemporaryTag, true))
        report.warnings.append({QString(), problem});
    return true;
}

void closeFolder(FolderSession& session, ImportReport& report) {
    if (session.lock.held()) {
        // What the commit could not remove or put back is tried once more,
        // by the rule the next run would follow.
        const fileio::Recovery r =
            fileio::recoverFileSet(session.programDir + importIntentRecordName, importTemporaryTag);
        if (r.problems.isEmpty() && r.kind != fileio::Recovery::Kind::Refused) {
            for (const QString& folder : runFolders(session.programDir)) {
                for (const QString& problem : fileio::removeTemporaries(folder, importTemporaryTag))
                    report.warnings.append({QString(), problem});
            }
        }
        for (const fileio::FileSet::Problem& p : std::as_const(session.problems)) {
            EntryKind kind = EntryKind::Nothing;
            if (fileio::entryKind(p.path, kind) != 0 || kind != EntryKind::Nothing) {
                if (report.written.isEmpty())
                    report.errors.append(p.text);
                else
                    report.warnings.append({QString(), p.text});
            }
        }
        const QString lockPath = session.programDir + importLockName;
        if (const int error = session.lock.release())
            report.warnings.append({QString(), QStringLiteral("the lock file %1 is left (%2)")
                                                   .arg(native(lockPath), errorText(error))});
    }
    // A folder made for a run that wrote nothing goes again.
    if (report.written.isEmpty()) {
        for (auto it = session.created.crbegin(); it != session.created.crend(); ++it)
            fileio::rmdir(*it);
    }
    session.created.clear();
}

} // namespace vel::importer::steps
