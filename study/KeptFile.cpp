// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/KeptFile.h"

#include "files/FileIO.h"
#include "files/OutputFile.h"
#include "files/UserFile.h"

#include <cerrno>
#include <sys/stat.h>

namespace vel {

// Turns numbers into fixed text forms and back, and reads and writes kept files under one set of
// refusals. The two parsers give nothing at the first character out of form, never a part of a
// number. A read ends with bytes, with a problem, or with neither when nothing lies at the name. A
// problem handed on to writeKeptFile comes back alone after a good write and joined to the new
// failure after a bad one, so that one string tells both.
QByteArray hex64(quint64 x) {
    return QByteArray::number(x, 16).rightJustified(16, '0');
}

std::optional<quint64> hexNumber(QByteArrayView text) {
    if (text.size() != 16)
        return std::nullopt;
    quint64 x = 0;
    for (char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return std::nullopt;
        // Sixteen digits of four bits fill the 64 exactly, so no bit is shifted out:
        // "00000000000000ff" gives 255.
        x = x << 4 | quint64(d);
    }
    return x;
}

std::optional<int> wholeNumber(QByteArrayView text) {
    // Nine digits reach at most 999999999, which an int holds, so the sum below cannot overflow.
    // "0" passes, "07" does not.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

namespace {

// Whether a symbolic link lies at the name, where no kept file is read or
// written.
bool linkAt(const QString& name) {
    fileio::EntryKind kind = fileio::EntryKind::Nothing;
    return fileio::entryKind(name, kind) == 0 && kind == fileio::EntryKind::Link;
}

} // namespace

KeptFileRead readKeptFile(const QString& name, const QString& kind, qsizetype most) {
    KeptFileRead out;
    if (linkAt(name)) {
        out.problem = QStringLiteral("The %1 %2 is not used: it is a link, which a kept file is "
                                     "never read or written through.")
                          .arg(kind, name);
        return out;
    }
    QString target;
    struct stat info {};
    const int error = userFileTarget(name, target, info);
    // Nothing at the name is no problem: both fields stay empty, and the caller can make the file
    // without a word said.
    if (error == ENOENT)
        return out;
    if (error != 0) {
        out.problem = QStringLiteral("The %1 %2 is not used: it is not a regular file of yours.")
                          .arg(kind, name);
        return out;
    }
    QByteArray bytes;
    const fileio::ReadResult read = fileio::readRegularFile(target, most, bytes);
    if (read.ok())
        out.bytes = std::move(bytes);
    else
        out.problem = keptFileRefused(name, kind,
                                      read.failure == fileio::ReadFailure::TooLarge
                                          ? QStringLiteral("it is larger than any %1").arg(kind)
                                          : ioErrorText(read.error));
    return out;
}

QString keptFileRefused(const QString& name, const QString& kind, const QString& why) {
    // The match is by text, so a reader must give otherAnswers itself; the same reason in other
    // words would be reported as a problem.
    if (why == QLatin1String(otherAnswers))
        return {};
    return QStringLiteral("The %1 %2 is not used (%3); it is made again.").arg(kind, name, why);
}

QString writeKeptFile(const QString& name, const QString& kind, const QByteArray& bytes,
                      const QString& again, const QString& problem, bool* written) {
    QString what;
    const bool link = linkAt(name);
    // EACCES only marks the failure for a link, where writeOutputFile is not called at all; the
    // text set below is shown in its place.
    const int failed = link ? EACCES : fileio::writeOutputFile(name, bytes, what);
    if (link)
        what = QStringLiteral("it is a link");
    if (written)
        *written = failed == 0;
    if (failed == 0)
        return problem;
    const QString cannot = QStringLiteral("The %1 %2 cannot be written (%3); %4.")
                               .arg(kind, name, what.isEmpty() ? ioErrorText(failed) : what, again);
    return problem.isEmpty() ? cannot : problem + QLatin1Char(' ') + cannot;
}

} // namespace vel
