// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/UserFile.h"

#include "files/FileIO.h"
#include "files/FileNames.h"

#include <cerrno>
#include <climits>
#include <QFile>
#include <unistd.h>

namespace vel {

// Decides by kind and owner whether a name or a folder may be used. userFileTarget walks a chain
// of links one step at a time, so that each is judged before it is followed; folderOnTheWay judges
// one entry, and sameFile compares two looks at a name. Errors come back as errno values.
int userFileTarget(const QString& name, QString& target, struct ::stat& info) {
    constexpr int maxLinks = 8;
    const uid_t user = ::geteuid();
    QString current = name;
    for (int links = 0;; ++links) {
        // ENOENT is passed on for the name itself alone. A link that leads to nothing gives
        // EACCES, so that a caller can tell it from a free name.
        if (fileio::lstatFile(current, &info) != 0)
            return links == 0 || errno != ENOENT ? errno : EACCES;
        if (S_ISREG(info.st_mode)) {
            if (links > 0 && info.st_uid != user)
                return EACCES;
            target = current;
            return 0;
        }
        if (!S_ISLNK(info.st_mode) || info.st_uid != user || links == maxLinks)
            return EACCES;
        char buffer[PATH_MAX];
        const ssize_t length = fileio::readlink(current, buffer, sizeof buffer);
        if (length < 0)
            return errno;
        // readlink cuts a long target without an error, so a full buffer may hold just part of it.
        if (length == 0 || size_t(length) >= sizeof buffer)
            return EACCES;
        const QString next = QFile::decodeName(QByteArray(buffer, length));
        // A relative target counts from the link's own folder: /a/b leading to c gives /a/c.
        current = next.startsWith(pathDelim) ? next : extractFilePath(current) + next;
    }
}

bool sameFile(const struct ::stat& before, const struct ::stat& now) {
    return before.st_dev == now.st_dev && before.st_ino == now.st_ino &&
           (before.st_mode & S_IFMT) == (now.st_mode & S_IFMT);
}

int folderOnTheWay(const QString& path, fileio::EntryKind kind, const struct ::stat& info,
                   QString& what) {
    if (kind == fileio::EntryKind::Folder)
        return 0;
    if (kind != fileio::EntryKind::Link)
        return ENOTDIR;
    // A link is followed where the user running the program, or the
    // system, made it; one that someone else could have planted is not.
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        what = QStringLiteral("it is a symbolic link of another user's");
        return EACCES;
    }
    struct ::stat target {};
    if (fileio::statFile(path, &target) != 0) {
        what = QStringLiteral("it is a symbolic link that leads nowhere");
        return errno;
    }
    if (!S_ISDIR(target.st_mode)) {
        what = QStringLiteral("it is a symbolic link to no folder");
        return ENOTDIR;
    }
    return 0;
}

} // namespace vel
