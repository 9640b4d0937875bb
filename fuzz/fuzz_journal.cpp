// SPDX-License-Identifier: GPL-3.0-or-later
// Practice journals: any bytes as the journal of a pool. Every line read is
// written back as the very bytes it was read from; every line is an entry, a
// bad line or the torn tail, and nothing else; and an append to the journal
// keeps every whole line, cuts only a torn tail and adds one line.

#include "files/FileIO.h"
#include "format/Journal.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vel;
using namespace vel::fuzz;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The lines as read from the bytes alone.
    JournalRead read;
    read.files.append({QStringLiteral("practice.Tec"), true, QString(), false});
    parseJournal(bytes, 0, read);
    const qsizetype lastBreak = bytes.lastIndexOf('\n');
    const bool torn = lastBreak + 1 < bytes.size();
    require(read.files[0].tornTail == torn, [&] {
        return QStringLiteral("torn tail %1 for a last LF at %2 of %3 bytes")
            .arg(read.files[0].tornTail)
            .arg(lastBreak)
            .arg(bytes.size());
    });
    const QList<QByteArray> lines = bytes.left(lastBreak + 1).split('\n');
    const qsizetype whole = lastBreak < 0 ? 0 : lines.size() - 1;
    require(read.entries.size() + read.badLineCount == whole, [&] {
        return QStringLiteral("%1 entries and %2 bad lines of %3 lines")
            .arg(read.entries.size())
            .arg(read.badLineCount)
            .arg(whole);
    });
    for (const JournalEntry& e : read.entries) {
        require(e.line >= 1 && e.line <= whole, QStringLiteral("an entry of line %1").arg(e.line));
        const QByteArray line = lines[e.line - 1] + '\n';
        require(journalLine(e) == line, [&] {
            return QStringLiteral("line %1 is written back as '%2'")
                .arg(e.line)
                .arg(QString::fromLatin1(journalLine(e).toPercentEncoding()));
        });
    }

    // An append to those bytes in a folder of their own.
    static QTemporaryDir scratch;
    const QString dir = scratch.path() + QLatin1Char('/');
    const QString name = dir + QStringLiteral("practice.Tec");
    QFile::remove(name);
    {
        QFile file(name);
        require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                QStringLiteral("cannot write the journal"));
    }
    const JournalRead before = readJournal(dir, QStringLiteral("Tec"));
    require(before.entries.size() == read.entries.size(),
            QStringLiteral("the file reads otherwise than its bytes"));
    JournalEntry entry;
    entry.time = 1767225600 + qint64(size) * 61;
    entry.setId("T1A01");
    entry.identity = 0x0123456789abcdefULL ^ size;
    entry.exam = nextExamNumber(before);
    entry.answer = 1 + int(size % 4);
    entry.right = size % 2 == 0;
    const JournalAppend appended = appendJournal(dir, QStringLiteral("Tec"), entry);
    require(appended.ok(), QStringLiteral("the append failed: %1").arg(appended.text));
    const QByteArray after = readAll(name);
    require(after == bytes.left(lastBreak + 1) + journalLine(entry),
            QStringLiteral("the append did not keep the whole lines and add one"));
    const JournalRead again = readJournal(dir, QStringLiteral("Tec"));
    require(again.entries.size() == read.entries.size() + 1 && !again.files[0].tornTail,
            QStringLiteral("the appended line is not read back"));
    return 0;
}
