// SPDX-License-Identifier: GPL-3.0-or-later
// A process that appends to a practice journal, for the tests of appends
// made by several processes at once: velmora-test-journal-appender DIR
// WRITER COUNT [short-write] [hold OP N] appends COUNT lines to DIR's
// practice.Tec, line k (from 0) of question "Wk" with the identity WRITER
// << 32 | k, and says of each "ok k" or "failed k: <report>" on its
// standard output. short-write makes the first write move half its bytes;
// hold stops the process (SIGSTOP) before the Nth operation of kind OP
// (open, lock, write, truncate, remove) until it is sent SIGCONT.

#include "files/FileIO.h"
#include "format/Journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
    using namespace vel;
    if (argc < 4)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const quint64 writer = std::strtoull(argv[2], nullptr, 10);
    const int count = std::atoi(argv[3]);
    for (int k = 4; k < argc; ++k) {
        if (std::strcmp(argv[k], "short-write") == 0) {
            fileio::FaultInjector::alsoShortNth(1, fileio::Op::Write);
        } else if (std::strcmp(argv[k], "hold") == 0 && k + 2 < argc) {
            const struct {
                const char* name;
                fileio::Op op;
            } kinds[] = {{"open", fileio::Op::Open},
                         {"lock", fileio::Op::Lock},
                         {"write", fileio::Op::Write},
                         {"truncate", fileio::Op::Truncate},
                         {"remove", fileio::Op::Remove}};
            std::optional<fileio::Op> op;
            for (const auto& kind : kinds)
                if (std::strcmp(argv[k + 1], kind.name) == 0)
                    op = kind.op;
            if (!op)
                return 2;
            fileio::FaultInjector::holdAtNth(std::atoi(argv[k + 2]), op);
            k += 2;
        } else {
            return 2;
        }
    }
    for (int k = 0; k < count; ++k) {
        JournalEntry e;
        e.time = 1772526600 + k; // 2026-03-03T08:30:00Z on
        e.setId(QByteArray("W") + QByteArray::number(k));
        e.identity = writer << 32 | quint64(k);
        e.answer = 1 + k % 4;
        e.right = k % 3 == 0;
        const JournalAppend done = appendJournal(dir, QStringLiteral("Tec"), e);
        if (done.ok())
            std::printf("ok %d\n", k);
        else
            std::printf("failed %d: %s\n", k,
                        QString(done.text)
                            .replace(QLatin1Char('\r'), QLatin1Char(' '))
                            .toLocal8Bit()
                            .data());
    }
    return 0;
}
