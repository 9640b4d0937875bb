// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/OutputFile.h"

#include "files/FileSet.h"
#include "files/FileSteps.h"
#include "files/UserFile.h"

#include <cerrno>

namespace vel::fileio {

// Checks the folder first, then resolves the name to a target, and only then hands a set of one
// file to FileSet, where commit is tried only after prepare succeeds. A missing folder is an
// error, but a missing file is not: the name itself becomes the target. Since what is cleared at
// the start, the error number is the whole answer where no step fills it.
int writeOutputFile(const QString& name, const QByteArray& bytes, QString& what) {
    what.clear();
    // The folder it goes into: a link there only of the user's or the
    // system's.
    const QString folder = folderOf(name);
    EntryKind kind = EntryKind::Nothing;
    struct ::stat info {};
    if (const int error = entryKind(folder, kind, &info))
        return error;
    if (kind == EntryKind::Nothing)
        return ENOENT;
    if (const int error = folderOnTheWay(folder, kind, info, what))
        return error;
    QString target;
    struct ::stat found {};
    const int result = userFileTarget(name, target, found);
    if (result == ENOENT) {
        target = name;
    } else if (result != 0) {
        // Looked up only to word the reason; the error returned stays that of userFileTarget.
        EntryKind at = EntryKind::Nothing;
        if (result == EACCES && entryKind(name, at) == 0)
            what = at == EntryKind::Link ? QStringLiteral("it is a symbolic link the program does "
                                                          "not follow")
                                         : entryKindText(at);
        return result;
    }
    FileSet set(QStringLiteral("new"));
    FileSet::WriteOptions options;
    if (result == 0)
        options.found = found;
    options.sameFile = true;
    options.keepOwnerAndMode = true;
    set.write(target, bytes, options);
    if (!set.prepare() || !set.commit()) {
        what = set.failure().what;
        return set.failure().error;
    }
    return 0;
}

} // namespace vel::fileio
