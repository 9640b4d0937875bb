// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a full pool and jumping across it, measured against a plain read
// of the same file and one visible question step. The goals: the open costs
// at most 10 plain reads, the jump from question 1 to 700 at most 30 visible
// steps.

#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <map>
#include <QApplication>
#include <QFile>

using namespace vel;

namespace {

struct Bench {
    test::ProgramFolder folder;
    std::unique_ptr<test::Program> program;
    QString poolPath;

    Bench() {
        // 10 sub-elements of 10 groups with 7 questions each, but the first
        // sub-element has 11 groups and the last only 9.
        const QStringList lines = test::generatedPool({11, 10, 10, 10, 10, 10, 10, 10, 10, 9}, 7);
        folder.writePool(QStringLiteral("NOVICE.TST"), lines);
        poolPath = folder.path() + QStringLiteral("POOLS/NOVICE.TST");
        test::recordPlatform();
        program = std::make_unique<test::Program>(folder);
        program->activate();
        if (program->form().QuestionCount != 700)
            qFatal("the benchmark pool has %d questions", program->form().QuestionCount);
    }
    TMainForm& f() { return program->form(); }
};

// Made in main() once the application object exists, and gone before it.
Bench* theBench = nullptr;

Bench& bench() {
    return *theBench;
}

void BM_PlainRead(benchmark::State& state) {
    const QString path = bench().poolPath;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}

void BM_OpenPool(benchmark::State& state) {
    TMainForm& f = bench().f();
    for (auto _ : state)
        f.OpenPool(QStringLiteral("NOVICE.TSTNovice - Element 2"));
}

void BM_VisibleStep(benchmark::State& state) {
    TMainForm& f = bench().f();
    for (auto _ : state) {
        // Question 1's text line: a step without headers.
        f.SubIdx = 1;
        f.GroupIdx = 1;
        f.LineIdx = 3;
        f.StepForward();
    }
}

void BM_JumpToLast(benchmark::State& state) {
    TMainForm& f = bench().f();
    for (int q = 1; q < 700; ++q)
        f.AnswerStatus[q] = stRight;
    f.FirstUnanswered = 700;
    f.LastUnanswered = 700;
    for (auto _ : state) {
        state.PauseTiming();
        f.SubIdx = 0;
        f.LineIdx = 0;
        f.StepForward();
        state.ResumeTiming();
        f.JumpToLastUnanswered();
    }
    if (f.QuestionNo != 700)
        state.SkipWithError("the jump did not land on question 700");
}

BENCHMARK(BM_PlainRead);
BENCHMARK(BM_OpenPool);
BENCHMARK(BM_VisibleStep);
BENCHMARK(BM_JumpToLast);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto owned = std::make_unique<Bench>();
    theBench = owned.get();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    owned.reset();
    const auto& t = reporter.times;
    if (t.count("BM_PlainRead") && t.count("BM_OpenPool") && t.count("BM_VisibleStep") &&
        t.count("BM_JumpToLast")) {
        const double open = t.at("BM_OpenPool") / t.at("BM_PlainRead");
        const double jump = t.at("BM_JumpToLast") / t.at("BM_VisibleStep");
        std::printf("\nopen / plain read      = %6.2f  (goal: at most 10) %s\n", open,
                    open <= 10 ? "met" : "MISSED");
        std::printf("jump 1->700 / visible step = %6.2f  (goal: at most 30) %s\n", jump,
                    jump <= 30 ? "met" : "MISSED");
    }
    return 0;
}
