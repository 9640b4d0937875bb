// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-progress on a program folder with three full pools (Technician,
// General, Extra) and a year of daily practice in each journal, some 150,000
// lines in all, measured against a plain read of the journals' bytes. The
// goal: the report costs at most 10 plain reads.
//
// VELMORA_BENCH_KEEP=DIR keeps the folder made in DIR, for a look at it.
//
// Beside it, a journal of 1.16 million lines, each on a day of its own
// (62 MB, within the bound): the practice window's start page and the
// progress picture's chart, whose work must grow with the lines and not
// with the days. The goal: each within 20 plain reads of that journal.

#include "format/Journal.h"
#include "format/Pool.h"
#include "format/QuestionIdentity.h"
#include "progress/Progress.h"
#include "progress/ProgressText.h"
#include "session/JournalStudy.h"
#include "study/QuestionHistory.h"
#include "study/StudyPool.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <vector>

using namespace vel;

namespace {

struct PoolShape {
    const char* file;
    const char* letters; // of the journal
    QChar letter;
    int subelements;
    int groupsPerSub;
    int questionsPerGroup;
};

// About the sizes of the pools in force: 35 groups of some 12 questions for
// Technician and General, 50 of 12 for Extra.
constexpr PoolShape shapes[] = {{"TECH.TST", "Tec", u'T', 10, 4, 12},
                                {"GENERAL.TST", "Gen", u'G', 10, 4, 11},
                                {"EXTRA.TST", "Ext", u'E', 10, 5, 12}};

// The pool file.
QByteArray makePool(const PoolShape& shape) {
    QByteArray text;
    for (int s = 0; s < shape.subelements; ++s) {
        text += "SUBELEMENT " + QByteArray::number(s) + " Topic " + QByteArray::number(s) +
                ":a part of the rules\r\n" + QByteArray::number(shape.groupsPerSub) + "\r\n";
        for (int g = 0; g < shape.groupsPerSub; ++g) {
            const QByteArray designator = QByteArray::number(s) + char('A' + g);
            text += "GROUP " + designator + " Group " + designator + ":what it holds\r\n";
            for (int q = 1; q <= shape.questionsPerGroup; ++q) {
                const QByteArray number = QByteArray::number(q).rightJustified(2, '0');
                const QByteArray question =
                    "What is the answer to question " + designator + number +
                    " of this pool, which is a question of about the usual length?";
                const QByteArray key = QByteArray::number(1 + q % 4);
                text += (shape.letter == u'E' ? question : number + " " + question) + "\r\n";
                text += key + "\r\nA.The first answer, of some length\r\nB.The second answer"
                              "\r\nC.The third answer\r\nD.The fourth answer\r\n";
            }
        }
    }
    return text;
}

// The pool as the study tools see it: its questions' ids and identities.
StudyPool studyPoolOf(const PoolShape& shape) {
    const StringList lines = readPoolLines(makePool(shape));
    return studyPool(parsePool(lines, shape.letter).pool, lines);
}

// A year of daily practice: 137 answers a day, drills of the questions in a
// random order with one wrong in five, and a practice exam every week.
QByteArray makeJournal(const QList<StudyQuestion>& questions, int groups) {
    QRandomGenerator random(42);
    QByteArray text;
    const qint64 start = 1767225600; // 2026-01-01T00:00:00Z
    int exam = 0;
    for (int day = 0; day < 365; ++day) {
        qint64 time = start + day * 86400 + 18 * 3600;
        const bool examDay = day % 7 == 6;
        if (examDay)
            ++exam;
        for (int k = 0; k < 137; ++k) {
            const StudyQuestion& q = questions[random.bounded(int(questions.size()))];
            const bool right = random.bounded(5) != 0;
            text +=
                journalTime(time++) + '\t' + q.id.toLatin1() + '\t' +
                identityText(q.identity).toLatin1() + '\t' +
                (examDay && k < groups ? "exam-" + QByteArray::number(exam) : QByteArray("drill")) +
                '\t' + char('A' + random.bounded(4)) + '\t' + (right ? "right" : "wrong") + '\n';
        }
    }
    return text;
}

struct Folder {
    std::unique_ptr<QTemporaryDir> temporary;
    QString dir;
    QStringList journals;
    qint64 journalBytes = 0;
    int journalLines = 0;

    Folder() {
        const QString keep = qEnvironmentVariable("VELMORA_BENCH_KEEP");
        if (keep.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            dir = temporary->path() + QLatin1Char('/');
        } else {
            dir = QDir(keep).absolutePath() + QLatin1Char('/');
        }
        QDir().mkpath(dir + QStringLiteral("POOLS"));
        for (const PoolShape& shape : shapes) {
            write(dir + QStringLiteral("POOLS/") + QLatin1String(shape.file), makePool(shape));
            const QByteArray journal =
                makeJournal(studyPoolOf(shape).questions, shape.subelements * shape.groupsPerSub);
            const QString name = journalAppendName(dir, QLatin1String(shape.letters));
            write(name, journal);
            journals << name;
            journalBytes += journal.size();
            journalLines += int(journal.count('\n'));
        }
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
};

// The benchmark functions take nothing but their state, so they reach the folder through this
// pointer. It does not own the folder: main sets it before the benchmarks run and clears it at the
// end.
Folder* theFolder = nullptr;

// A Technician pool and a journal of one line on each of 1.16 million days
// from 0001-01-01, of ids of one character: the shortest lines.
struct ManyDays {
    static constexpr int days = 1160000;
    QTemporaryDir temporary;
    QString dir = temporary.path() + QLatin1Char('/');
    QString journal;
    QDate last;
    StudyPool pool;
    qint64 bytes = 0;

    ManyDays() {
        QDir().mkpath(dir + QStringLiteral("POOLS"));
        const PoolShape& shape = shapes[0];
        Folder::write(dir + QStringLiteral("POOLS/") + QLatin1String(shape.file), makePool(shape));
        pool = loadStudyPool(dir, 1).pool;
        QRandomGenerator random(7);
        QByteArray text;
        text.reserve(qsizetype(days) * 54);
        const qint64 first = (QDate(1, 1, 1).toJulianDay() - 2440588) * 86400 + 12 * 3600;
        for (int day = 0; day < days; ++day) {
            const StudyQuestion& q = pool.questions[random.bounded(int(pool.questions.size()))];
            text += journalTime(first + qint64(day) * 86400) + "\tT\t" +
                    identityText(q.identity).toLatin1() + "\tdrill\t" +
                    char('A' + random.bounded(4)) + '\t' +
                    (random.bounded(5) != 0 ? "right" : "wrong") + '\n';
        }
        last = QDate(1, 1, 1).addDays(days - 1);
        journal = journalAppendName(dir, QLatin1String(shape.letters));
        Folder::write(journal, text);
        bytes = text.size();
    }
};

ManyDays* theManyDays = nullptr;

void BM_ManyDaysPlainRead(benchmark::State& state) {
    for (auto _ : state) {
        QFile file(theManyDays->journal);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * theManyDays->bytes);
}

// What the practice window works out before its start page shows: the
// journal read, the chance today and on the last day before, what is due.
void BM_ManyDaysPracticeStart(benchmark::State& state) {
    const QDate today = theManyDays->last.addDays(1);
    for (auto _ : state) {
        const practice::JournalStudy study(theManyDays->dir, theManyDays->pool);
        benchmark::DoNotOptimize(study.chanceOfPassing(today));
        benchmark::DoNotOptimize(study.chanceBefore(today));
        benchmark::DoNotOptimize(study.memory(today).size());
    }
}

// velmora-progress's reading for its picture: the chance at the end of the
// days of practice, for the chart.
void BM_ManyDaysProgressChart(benchmark::State& state) {
    progress::ReadOptions options;
    options.day = theManyDays->last.addDays(1);
    options.pool = u'T';
    options.history = true;
    for (auto _ : state) {
        const progress::FolderProgress folder = progress::readFolder(theManyDays->dir, options);
        if (folder.pools.size() != 1 || folder.pools[0].history.isEmpty())
            state.SkipWithError("the reading failed");
        benchmark::DoNotOptimize(folder.pools.size());
    }
}

void BM_PlainReadOfTheJournals(benchmark::State& state) {
    for (auto _ : state) {
        for (const QString& name : theFolder->journals) {
            QFile file(name);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
        }
    }
    state.SetBytesProcessed(state.iterations() * theFolder->journalBytes);
    state.counters["lines"] = theFolder->journalLines;
}

void BM_Report(benchmark::State& state) {
    progress::ReadOptions options;
    // The day after the last journal entry, fixed so that the result does not shift with the date
    // of the run.
    options.day = QDate(2027, 1, 1);
    for (auto _ : state) {
        const progress::FolderProgress folder = progress::readFolder(theFolder->dir, options);
        const progress::Report report = progress::report(theFolder->dir, folder);
        // The 3 must match the number of entries in shapes.
        if (folder.pools.size() != 3 || report.exitCode != 0)
            state.SkipWithError("the report failed");
        benchmark::DoNotOptimize(report.out.size());
    }
    state.SetBytesProcessed(state.iterations() * theFolder->journalBytes);
}

// The report with the chance of every day for the picture.
void BM_ReportWithHistory(benchmark::State& state) {
    progress::ReadOptions options;
    options.day = QDate(2027, 1, 1);
    // The one option that differs from BM_Report. The loop below times the reading of the folder
    // alone, without composing the report's text.
    options.history = true;
    for (auto _ : state) {
        const progress::FolderProgress folder = progress::readFolder(theFolder->dir, options);
        benchmark::DoNotOptimize(folder.pools.size());
    }
}

// The parts of the report: reading and checking the journals' lines, and
// replaying them through the model.
void BM_ReadTheJournals(benchmark::State& state) {
    for (auto _ : state)
        for (const PoolShape& shape : shapes)
            benchmark::DoNotOptimize(
                readJournal(theFolder->dir, QLatin1String(shape.letters)).entries.size());
}

void BM_ReplayTheJournals(benchmark::State& state) {
    QList<JournalRead> journals;
    QList<QList<QuestionIdentity>> identities;
    for (const PoolShape& shape : shapes) {
        journals.append(readJournal(theFolder->dir, QLatin1String(shape.letters)));
        identities.append(studyPoolOf(shape).identities());
    }
    for (auto _ : state)
        for (qsizetype k = 0; k < journals.size(); ++k)
            benchmark::DoNotOptimize(
                questionMemories(identities[k], journals[k].entries, {}, QDate(2027, 1, 1)));
}

} // namespace

BENCHMARK(BM_ReadTheJournals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayTheJournals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadOfTheJournals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportWithHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManyDaysPlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyDaysPracticeStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManyDaysProgressChart)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Folder folder;
    theFolder = &folder;
    ManyDays manyDays;
    theManyDays = &manyDays;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The ratio from the medians of 15 interleaved repetitions of each.
    std::vector<double> plain, full;
    progress::ReadOptions options;
    options.day = QDate(2027, 1, 1);
    for (int k = 0; k < 15; ++k) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& name : folder.journals) {
            QFile file(name);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
        }
        plain.push_back(double(timer.nsecsElapsed()));
        timer.restart();
        const progress::FolderProgress read = progress::readFolder(folder.dir, options);
        benchmark::DoNotOptimize(progress::report(folder.dir, read).out.size());
        full.push_back(double(timer.nsecsElapsed()));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ratio = median(full) / median(plain);
    std::printf("\n%d journal lines, %lld bytes: report %.1f ms, plain read %.2f ms\n"
                "report / plain read = %.1f  (medians of 15; goal: at most 10) %s\n",
                folder.journalLines, static_cast<long long>(folder.journalBytes),
                median(full) / 1e6, median(plain) / 1e6, ratio, ratio <= 10 ? "met" : "not met");
    // The journal of many days, the same way.
    std::vector<double> plainMany, start, chart;
    progress::ReadOptions chartOptions;
    chartOptions.day = manyDays.last.addDays(1);
    chartOptions.pool = u'T';
    chartOptions.history = true;
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer timer;
        timer.start();
        {
            QFile file(manyDays.journal);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
        }
        plainMany.push_back(double(timer.nsecsElapsed()));
        timer.restart();
        {
            const practice::JournalStudy study(manyDays.dir, manyDays.pool);
            benchmark::DoNotOptimize(study.chanceOfPassing(chartOptions.day));
            benchmark::DoNotOptimize(study.chanceBefore(chartOptions.day));
            benchmark::DoNotOptimize(study.memory(chartOptions.day).size());
        }
        start.push_back(double(timer.nsecsElapsed()));
        timer.restart();
        benchmark::DoNotOptimize(progress::readFolder(manyDays.dir, chartOptions).pools.size());
        chart.push_back(double(timer.nsecsElapsed()));
    }
    const double startRatio = median(start) / median(plainMany);
    const double chartRatio = median(chart) / median(plainMany);
    std::printf("\n%d lines on as many days, %lld bytes: plain read %.1f ms\n"
                "practice start page %.0f ms = %.1f plain reads, progress chart %.0f ms = %.1f "
                "plain reads  (medians of 5; goal: each at most 20) %s\n",
                ManyDays::days, static_cast<long long>(manyDays.bytes), median(plainMany) / 1e6,
                median(start) / 1e6, startRatio, median(chart) / 1e6, chartRatio,
                startRatio <= 20 && chartRatio <= 20 ? "met" : "not met");
    theManyDays = nullptr;
    theFolder = nullptr;
    return 0;
}
