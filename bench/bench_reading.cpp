// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's decoder of what a reader gives back, on answers of 1 to
// 128 MB (the most a reader may give) made as a reader gone wrong would
// make them: one pool of many questions, of many titles, of many findings,
// of many one-pixel pictures, and many pools from one file (refused at the
// count). For each: the time and the memory the decoded reading holds (the
// C library's count of bytes in use). The goal: both grow with the bytes,
// no faster, so that 128 MB takes no more than 128 times what 1 MB takes
// (and a little more for the allocator's own growth).

#include "importer/ReaderProtocol.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <QCoreApplication>

namespace {

using namespace vel;
using namespace vel::importer;

// Bytes the C library has handed out and not had back.
qint64 inUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// An answer of about megabytes MB of the kind.
QByteArray answer(const std::string& kind, qint64 megabytes) {
    const qint64 bytes = megabytes << 20;
    InputRead read;
    PoolSource pool;
    pool.source = QStringLiteral("pool.txt");
    if (kind == "questions") {
        Question q;
        q.id = QStringLiteral("T1A01");
        q.key = 1;
        q.text = QStringLiteral("What is the question?");
        q.answers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                     QStringLiteral("D")};
        pool.parsed.questions = QList<Question>(bytes / 100, q); // 100 bytes each
    } else if (kind == "titles") {
        for (qint64 t = 0; t < bytes / 32; ++t) // 32 bytes each
            pool.parsed.titles.insert(QString::number(t, 36).rightJustified(8, u'0'),
                                      QStringLiteral("title"));
    } else if (kind == "findings") {
        pool.parsed.warnings =
            QList<Finding>(bytes / 32, Finding{QStringLiteral("T1A01"), QStringLiteral("warning")});
    } else if (kind == "pictures") {
        DocumentPicture image;
        image.picture = FittedPicture{1, 1, QByteArray("\xff\xff\xff\xff", 4)};
        pool.images = QList<DocumentPicture>(bytes / 60, image); // 60 bytes each
    }
    if (kind == "pools")
        read.pools = QList<PoolSource>(bytes / 100, pool); // 100 bytes each
    else
        read.pools.append(pool);
    return encodeInputRead(read);
}

std::map<std::string, QByteArray> cache;

void BM_Decode(benchmark::State& state, const std::string& kind) {
    const qint64 megabytes = state.range(0);
    const std::string key = kind + std::to_string(megabytes);
    if (!cache.count(key)) {
        cache.clear();
        cache[key] = answer(kind, megabytes);
    }
    const QByteArray& bytes = cache[key];
    qint64 held = 0;
    bool taken = false;
    for (auto _ : state) {
        const qint64 before = inUse();
        InputRead read;
        QString why;
        taken = decodeInputRead(bytes, read, why, 1);
        held = std::max(held, inUse() - before);
        benchmark::DoNotOptimize(read);
    }
    state.counters["answer_mb"] = double(bytes.size()) / (1 << 20);
    state.counters["held_mb"] = double(held) / (1 << 20);
    state.counters["taken"] = taken ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const char* kind : {"questions", "titles", "findings", "pictures", "pools"})
        benchmark::RegisterBenchmark(("BM_Decode/" + std::string(kind)).c_str(), BM_Decode,
                                     std::string(kind))
            ->Arg(1)
            ->Arg(8)
            ->Arg(32)
            ->Arg(64)
            ->Arg(128)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
