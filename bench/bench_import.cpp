// SPDX-License-Identifier: GPL-3.0-or-later
// Importing the published Technician pool from its PDF file, text and
// figures, measured against Poppler's own text extraction of the same file
// (the text of every page). The goal: the import costs at most 2 extractions.

#include "importer/Import.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <poppler-qt6.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <vector>

namespace {

// The Technician pool in force, as it ships in pools/.
QString pdfPath() {
    return QStringLiteral(VELMORA_SHIPPED_POOLS_DIR "/technician-2026-2030.pdf");
}

void ignore(const QString&, const QVariant&) {}

void BM_PopplerText(benchmark::State& state) {
    Poppler::setDebugErrorFunction(ignore, QVariant());
    for (auto _ : state) {
        QFile file(pdfPath());
        file.open(QIODevice::ReadOnly);
        const std::unique_ptr<Poppler::Document> document =
            Poppler::Document::loadFromData(file.readAll());
        if (!document) {
            state.SkipWithError("Poppler cannot read the file");
            return;
        }
        qsizetype characters = 0;
        for (int i = 0; i < document->numPages(); ++i)
            characters += document->page(i)->text(QRectF()).size();
        benchmark::DoNotOptimize(characters);
    }
}

void BM_ImportPdf(benchmark::State& state) {
    vel::importer::ImportOptions options;
    options.inputs = {pdfPath()};
    // Everything but writing the files: read, parse, check, figures to BMP.
    options.checkOnly = true;
    for (auto _ : state) {
        const vel::importer::ImportReport report = vel::importer::runImport(options);
        if (report.exitCode != vel::importer::ExitWritten || report.pools.size() != 1 ||
            report.pools.first().pool.questionCount() != 409 ||
            report.pools.first().figureCount() != 3) {
            state.SkipWithError("the import did not give 409 questions and 3 figures");
            return;
        }
    }
}

// One run of a few iterations swings by half on a busy machine, so each
// benchmark is repeated and the ratio taken from the medians of the
// repetitions: the median shrugs off the repetitions a burst of other work
// slowed, and both stand on the same number of them. The repetitions of
// the two are interleaved in a random order (see main), so a slow spell of
// the machine falls on both alike. The times are wall-clock times: the
// import overlaps its work on more than one thread, and what it costs the
// user is the time until it is done.
// The ratio of the fastest repetitions is printed beside it: noise only
// ever adds time, so the minimums are the least disturbed view of the two.
constexpr int repetitions = 9;

double fastest(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_PopplerText)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(repetitions)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportPdf)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(repetitions)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate)
                times[run.aggregate_name][run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // By statistic ("median", "min"), then by benchmark.
    std::map<std::string, std::map<std::string, double>> times;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The repetitions interleaved unless the command line says otherwise
    // (a later flag wins).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + std::min(argc, 1), interleave);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (!QFileInfo(pdfPath()).isFile()) {
        std::fprintf(stderr, "velmora_bench_import: %s is not there: nothing to measure\n",
                     qPrintable(pdfPath()));
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ratio = [&](const std::string& statistic) {
        const auto& t = reporter.times[statistic];
        return t.count("BM_PopplerText") && t.count("BM_ImportPdf") && t.at("BM_PopplerText") > 0
                   ? t.at("BM_ImportPdf") / t.at("BM_PopplerText")
                   : -1.0;
    };
    const double median = ratio("median");
    if (median > 0) {
        std::printf("\nimport / Poppler's text = %6.2f  (medians of %d repetitions; goal: at "
                    "most 2) %s\n",
                    median, repetitions, median <= 2 ? "met" : "MISSED");
        std::printf("  of the fastest repetitions  %6.2f\n", ratio("min"));
    }
    return 0;
}
