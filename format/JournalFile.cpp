// SPDX-License-Identifier: GPL-3.0-or-later
// The practice journal's files: their names, the reading of every spelling,
// and the append of one line.
#include "files/FileIO.h"
#include "files/FileNames.h"
#include "files/FolderLock.h"
#include "files/UserFile.h"
#include "format/Journal.h"
#include "format/JournalLineReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vel {
namespace {

QString relativeName(const QString& letters) {
    return QStringLiteral("practice.") + letters;
}

// The journals of the letters in dir: every entry whose name matches
// without regard to case, in byte order.
QStringList journalNames(const QString& dir, const QString& letters) {
    QStringList names = matchingEntries(dir, relativeName(letters));
    for (QString& name : names)
        name.prepend(dir);
    return names;
}

// others: the spellings read before it, whose bytes count towards the bound.
QString readProblem(fileio::ReadFailure failure, int error, const QStringList& others) {
    switch (failure) {
    case fileio::ReadFailure::NotRegular:
        return QStringLiteral("it is not a regular file");
    case fileio::ReadFailure::TooLarge:
        if (!others.isEmpty())
            return QStringLiteral("with %1 it holds more than %2 bytes, more than any practice "
                                  "journal")
                .arg(others.join(QStringLiteral(" and ")))
                .arg(maxJournalBytes);
        return QStringLiteral("it holds more than %1 bytes, more than any practice journal")
            .arg(maxJournalBytes);
    case fileio::ReadFailure::CannotOpen:
    case fileio::ReadFailure::ReadFailed:
        return ioErrorText(error);
    case fileio::ReadFailure::None:
        break;
    }
    return QString();
}

// Writes nothing; reads the bytes before offset end and gives the offset
// just after the last LF among them (0 when there is none).
qint64 afterLastLineBreak(int fd, qint64 end, int& error) {
    char buffer[4096];
    while (end > 0) {
        const qint64 start = std::max<qint64>(0, end - qint64(sizeof buffer));
        const ssize_t n = fileio::pread(fd, buffer, size_t(end - start), start);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return -1;
        }
        if (n != end - start) {
            error = EIO;
            return -1;
        }
        for (ssize_t k = n; k > 0; --k)
            if (buffer[k - 1] == '\n')
                return start + k;
        end = start;
    }
    return 0;
}

enum class AppendFault { Io, NotTheUsers, TooLarge, BadEntry, Busy };

// How long an append waits for another to finish (a line and its flush
// take milliseconds; a process stopped half-way may hold the lock for
// ever), and how often it looks for the file again when the one it opened
// is no longer at the name.
constexpr int journalLockWaitMs = 3000;
constexpr int journalLookLimit = 8;

QString appendFailureText(int error, AppendFault fault, const QString& name,
                          JournalAppend::Left left) {
    QString why;
    switch (fault) {
    case AppendFault::NotTheUsers:
        why = QStringLiteral("Something else than a file of yours lies at that name: a link, a "
                             "folder, a FIFO or a device.");
        break;
    case AppendFault::TooLarge:
        why = QStringLiteral("It has reached %1 bytes, the most a practice journal may hold.")
                  .arg(maxJournalBytes);
        break;
    case AppendFault::Busy:
        why = QStringLiteral("Another program has been recording an answer in it for a while and "
                             "has not finished; try again when it has.");
        break;
    case AppendFault::BadEntry:
        why = QStringLiteral("The answer could not be put into the journal's form.");
        break;
    case AppendFault::Io:
        why = QStringLiteral("The disk may be full, or it may be write-protected.");
        break;
    }
    QStringList lines{QStringLiteral("Sorry--") + ioErrorText(error),
                      QStringLiteral("The program couldn't record the answer in the practice "
                                     "journal:"),
                      QString(),
                      name,
                      QString(),
                      why};
    switch (left) {
    case JournalAppend::Left::Nothing:
        break;
    case JournalAppend::Left::PartOfLine:
        lines << QStringLiteral("Part of the answer could not be taken back: it stays at the end "
                                "of the journal, where it is not read as an answer, and the next "
                                "answer recorded cuts it off.");
        break;
    case JournalAppend::Left::WholeLine:
        lines << QStringLiteral("The answer could not be taken back: it stays in the journal and "
                                "is read as given, though it may not be on the disk.");
        break;
    }
    return lines.join(QLatin1Char('\r'));
}

// The entries of a long journal take tens of megabytes, each page of them
// touched once as it is written: the room for them not yet written is
// offered huge pages, where the system gives them on asking, so that the
// kernel maps them 2 MB at a time rather than 4 KB.
void adviseHugePages(JournalEntry* room, qsizetype count) {
    constexpr quintptr huge = 2 * 1024 * 1024;
    const auto begin = (reinterpret_cast<quintptr>(room) + huge - 1) & ~(huge - 1);
    const auto end = reinterpret_cast<quintptr>(room + count) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

void putInTimeOrder(QList<JournalEntry>& entries) {
    auto earlier = [](const JournalEntry& a, const JournalEntry& b) { return a.time < b.time; };
    // The lines in order stay where they are, moved up over the late ones
    // (each before the latest line ahead of it), which are taken out.
    qsizetype inOrder = 0;
    std::vector<JournalEntry> late;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        if (inOrder > 0 && entries[k].time < entries[inOrder - 1].time) {
            late.push_back(entries[k]);
        } else {
            if (inOrder != k)
                entries[inOrder] = entries[k];
            ++inOrder;
        }
    }
    if (late.empty())
        return;
    std::stable_sort(late.begin(), late.end(), earlier);
    // Merged from the back. A line in order of the same time as a late one
    // was read before it (had it come after, it would be late too), so at a
    // tie the late one goes last.
    qsizetype to = entries.size();
    qsizetype from = inOrder;
    size_t lateLeft = late.size();
    while (lateLeft > 0) {
        if (from > 0 && earlier(late[lateLeft - 1], entries[from - 1]))
            entries[--to] = entries[--from];
        else
            entries[--to] = late[--lateLeft];
    }
}

QString journalAppendName(const QString& dir, const QString& letters) {
    return matchCase(dir, relativeName(letters));
}

JournalRead readJournal(const QString& dir, const QString& letters) {
    JournalRead read;
    // One bound over every spelling together: the bytes of those read
    // before a file count towards its bound.
    qint64 bytesRead = 0;
    QStringList readBefore;
    for (const QString& name : journalNames(dir, letters)) {
        const int index = static_cast<int>(read.files.size());
        read.files.append({name, false, QString(), false});
        JournalFile& file = read.files.last();
        QString target;
        struct stat info {};
        if (const int error = userFileTarget(name, target, info)) {
            file.problem = error == EACCES
                               ? QStringLiteral("it is not a regular file of yours (a link, a "
                                                "folder, a FIFO or a device lies at its name)")
                               : ioErrorText(error);
            continue;
        }
        // Read in parts, a journal being far larger than its entries need
        // at once; a file refused midway leaves nothing of it behind.
        const qsizetype entriesBefore = read.entries.size();
        const qsizetype badLinesBefore = read.badLines.size();
        const int badLineCountBefore = read.badLineCount;
        read.entries.reserve(entriesBefore + qsizetype(info.st_size) / shortestJournalLine + 1);
        adviseHugePages(read.entries.data() + entriesBefore,
                        read.entries.capacity() - entriesBefore);
        LineReader lines(index, read);
        qint64 bytes = 0;
        const fileio::ReadResult result =
            fileio::readRegularFileInParts(target, maxJournalBytes - bytesRead, 128 * 1024,
                                           [&lines, &bytes](QByteArrayView part, bool atEnd) {
                                               const qsizetype used = lines.parse(part, atEnd);
                                               bytes += atEnd ? part.size() : used;
                                               return used;
                                           });
        if (!result.ok()) {
            read.entries.resize(entriesBefore);
            read.badLines.resize(badLinesBefore);
            read.badLineCount = badLineCountBefore;
            read.files[index].tornTail = false;
            read.files[index].problem = readProblem(result.failure, result.error, readBefore);
            continue;
        }
        read.files[index].used = true;
        bytesRead += bytes;
        readBefore.append(QFileInfo(name).fileName());
    }
    putInTimeOrder(read.entries);
    return read;
}

QString journalProblemText(const JournalFile& file) {
    return QStringLiteral("the practice journal %1 is not used: %2.").arg(file.name, file.problem);
}

QString journalBadLineText(const JournalRead& read, const JournalBadLine& bad) {
    const QString name =
        bad.file >= 0 && bad.file < read.files.size() ? read.files[bad.file].name : QString();
    return QStringLiteral("%1, line %2: %3; the line is not used.")
        .arg(name)
        .arg(bad.line)
        .arg(bad.reason);
}

JournalAppend appendJournal(const QString& dir, const QString& letters, const JournalEntry& entry) {
    JournalAppend out;
    out.name = journalAppendName(dir, letters);
    auto fail = [&](int error, AppendFault fault) {
        out.error = error;
        out.text = appendFailureText(error, fault, out.name, out.left);
        return out;
    };
    const QByteArray line = journalLine(entry);
    if (line.isEmpty())
        return fail(EINVAL, AppendFault::BadEntry);

    // The file at the name, opened and locked; looked for again where it
    // was made, or taken back, by another append meanwhile.
    QString target;
    bool created = false;
    int fd = -1;
    struct Closer {
        int& fd;
        ~Closer() {
            if (fd >= 0)
                fileio::close(fd);
        }
    } closer{fd};
    struct stat info {};
    for (int attempt = 0;; ++attempt) {
        if (attempt == journalLookLimit)
            return fail(EACCES, AppendFault::NotTheUsers);
        if (fd >= 0) {
            fileio::close(fd);
            fd = -1;
        }
        struct stat found {};
        const int where = userFileTarget(out.name, target, found);
        created = where == ENOENT;
        if (created) {
            // Nothing lies at the name: a new journal, made only if still
            // none. Another append that made one first is joined.
            target = out.name;
            fd = fileio::open(target, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY,
                              0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return fail(errno == ELOOP ? EACCES : errno,
                            errno == ELOOP ? AppendFault::NotTheUsers : AppendFault::Io);
        } else if (where != 0) {
            return fail(where, where == EACCES ? AppendFault::NotTheUsers : AppendFault::Io);
        } else {
            // Opened for reading too, to find a torn last line; without
            // blocking and not through a link put at the name since.
            fd = fileio::open(target, O_RDWR | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
            if (fd < 0)
                return fail(errno == ELOOP ? EACCES : errno,
                            errno == ELOOP ? AppendFault::NotTheUsers : AppendFault::Io);
            if (fileio::fstat(fd, &info) != 0)
                return fail(errno, AppendFault::Io);
            if (!S_ISREG(info.st_mode) || !sameFile(found, info))
                return fail(EACCES, AppendFault::NotTheUsers);
        }
        // One append at a time: the look at the end, the cut of a torn
        // line and the write (and a take-back) are all made under the
        // journal's own lock, so that no append cuts or takes back what
        // another wrote.
        if (const int error = fileio::retryWhileHeld(
                journalLockWaitMs, [&fd] { return fileio::lockFolder(fd) == 0 ? 0 : errno; }))
            return fail(error, error == EWOULDBLOCK ? AppendFault::Busy : AppendFault::Io);
        if (fileio::fstat(fd, &info) != 0)
            return fail(errno, AppendFault::Io);
        if (!S_ISREG(info.st_mode))
            return fail(EACCES, AppendFault::NotTheUsers);
        // The file must still be the one at the name: a journal made by
        // another append and taken back by it while this one waited is
        // gone, and the next look makes one again.
        QString now;
        struct stat there {};
        const int still = userFileTarget(out.name, now, there);
        if (still == ENOENT || (still == 0 && (!sameFile(info, there) || info.st_nlink == 0)))
            continue;
        if (still != 0)
            return fail(still, still == EACCES ? AppendFault::NotTheUsers : AppendFault::Io);
        break;
    }
    // The size found under the lock is the one every step below keeps to.
    qint64 size = info.st_size;
    if (size + line.size() > maxJournalBytes)
        return fail(EFBIG, AppendFault::TooLarge);

    // A last line without its LF was cut short by a crash: it goes, and
    // nothing before it.
    if (size > 0) {
        int error = 0;
        const qint64 keep = afterLastLineBreak(fd, size, error);
        if (keep < 0)
            return fail(error, AppendFault::Io);
        if (keep < size) {
            if (fileio::ftruncate(fd, keep) != 0)
                return fail(errno, AppendFault::Io);
            size = keep;
        }
    }

    // One write of the whole line. Anything less (a disk full at its last
    // block), or a failed flush, is taken back to the size found under the
    // lock, so that no torn line is left behind.
    int error = 0;
    qsizetype written = 0; // the bytes of the line the file may hold
    for (;;) {
        const ssize_t n = fileio::write(fd, line.constData(), size_t(line.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
        } else {
            written = n;
            if (n != line.size())
                error = ENOSPC;
        }
        break;
    }
    if (!error && fileio::fsync(fd) != 0)
        error = errno;
    if (error) {
        bool takenBack = written == 0;
        if (fileio::ftruncate(fd, size) == 0) {
            fileio::fsync(fd);
            takenBack = true;
        }
        // A journal this append made goes again, still under the lock: an
        // append waiting for it finds the name empty and makes its own.
        if (created && size == 0 && fileio::unlink(target) == 0)
            takenBack = true;
        if (!takenBack)
            out.left = written < line.size() ? JournalAppend::Left::PartOfLine
                                             : JournalAppend::Left::WholeLine;
        return fail(error, AppendFault::Io);
    }
    // The line is on the disk once the flush succeeded; a close that fails
    // after it loses nothing, and the answer stays recorded.
    fileio::close(fd);
    fd = -1;
    if (created)
        fileio::syncFolder(extractFilePath(target));
    return out;
}

} // namespace vel
