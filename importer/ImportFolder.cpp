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
    const fileio::Recovery r = recoverImport(programDir);
    const QString text = recoveryText(programDir, r);
    if (r.kind == fileio::Recovery::Kind::Refused) {
        report.errors.append(text);
        return false;
    }
    if (!text.isEmpty())
        report.warnings.append({QString(), text});
    for (const QString& problem : r.problems)
        report.errors.append(recoveryProblemText(programDir, problem));
    return r.problems.isEmpty();
}

// What the next run will do with an import cut short: a check only says so.
void tellCutShort(const QString& programDir, ImportReport& report) {
    if (!importCutShort(programDir))
        return;
    const fileio::Recovery r = recoverImport(programDir, fileio::RecoveryMode::LookOnly);
    const QString record = native(programDir + importIntentRecordName);
    QString what;
    switch (r.kind) {
    case fileio::Recovery::Kind::Completed:
        what = QStringLiteral("the next import, or the first of the program and its tools to "
                              "read the folder, completes it");
        break;
    case fileio::Recovery::Kind::Undone:
        what = QStringLiteral("the next import, or the first of the program and its tools to "
                              "read the folder, undoes it");
        break;
    case fileio::Recovery::Kind::Refused:
        what = QStringLiteral("its journal %1 cannot be followed (%2), and no program will touch "
                              "it")
                   .arg(record, r.why);
        break;
    case fileio::Recovery::Kind::None:
        return;
    }
    report.warnings.append(
        {QString(), QStringLiteral("an import into %1 was cut short (%2 records it): %3; what this "
                                   "check says of the review files is of the folder as it lies")
                        .arg(native(programDir), record, what)});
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
    // A check holds a reader's lock: it makes no lock file, and waits only
    // for a run that writes.
    if (const int error =
            options.checkOnly
                ? session.lock.takeShared(session.programDir, lockPath, importLockWaitMs, holder)
                : session.lock.take(session.programDir, lockPath, importLockWaitMs, holder)) {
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
    if (options.checkOnly) {
        tellCutShort(session.programDir, report);
        return true;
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
    if (session.lock.held() && session.lock.shared()) {
        session.lock.release();
    } else if (session.lock.held()) {
        // What the commit could not remove or put back is tried once more,
        // by the rule the next run would follow.
        const fileio::Recovery r = recoverImport(session.programDir);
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
