// SPDX-License-Identifier: GPL-3.0-or-later
// The study tools beside the window, each a whole process beside a plain
// program of the same input, run in turn (the order swapped from round to
// round) and the medians compared:
//
// - velmora-practice to its first paint (the start page) with no journal, a
//   year of practice and ten years, beside a bare Qt 6 main window with a
//   label (velmora_bench_bare_window), each measured by the probe
//   WindowProbe.cpp loaded into both with LD_PRELOAD;
// - velmora-progress's report on a year beside `wc -l` of the journals, its
//   picture (--png) beside `cat` of them, the report on ten years beside
//   `cat` with its peak resident memory beside the journals' bytes, and a
//   year at ten times the practice with some lines out of time order (a
//   clock set back an hour) beside the same journals in order.
//
// The program folder holds the three pools in force, imported by
// velmora-import; each journal has the day's answers from 18:00 UTC on, one
// a second, drills of questions in a random order with one wrong in five,
// and a practice exam (a question of each group) every week. A year is 137
// answers a day in each of the three journals, some 150,000 lines in all;
// the journals end the day before the benchmark's. Each tool runs once
// before it is measured, so that its fit and state files are there, as for
// a learner who has used it before.
//
//   velmora_bench_study_tools [rounds]      (default 11)
//
// VELMORA_BENCH_PRACTICE and VELMORA_BENCH_PROGRESS name another
// velmora-practice and velmora-progress to measure (an earlier build's),
// for figures from before a change; VELMORA_BENCH_KEEP=1 keeps the folders
// made, for a look at them. Without a display the windows are
// drawn on Qt's offscreen platform.

#include "format/Journal.h"
#include "format/QuestionIdentity.h"
#include "ProbedProcess.h"
#include "study/StudyPool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vel;

namespace {

using namespace vel::bench;

// The first paint of program, from its start, by the probe.
double firstPaint(const std::vector<std::string>& argv, const std::string& out) {
    return probedPaints(argv, false, out).first;
}

void row(const char* what, double ours, double reference, double goal) {
    const double ratio = ours / reference;
    std::printf("%-46s %7.1f ms / %7.1f ms = %5.2f  (goal: at most %.1f) %s\n", what, ours,
                reference, ratio, goal, ratio <= goal ? "met" : "MISSED");
    std::fflush(stdout);
}

// The three pools in force: catalogue entry and journal letters.
struct PoolOfFolder {
    int entry;
    const char* letters;
};
constexpr PoolOfFolder pools[] = {{1, "Tec"}, {2, "Gen"}, {4, "Ext"}};

struct Journals {
    std::vector<std::string> names;
    qint64 bytes = 0;
    qint64 lines = 0;
};

// Days of practice ending on last, perDay answers a day in each journal;
// lateEvery > 0 sets the clock back an hour for one line in about so many.
Journals writeJournals(const std::string& dir, const std::vector<StudyPool>& studyPools, QDate last,
                       int days, int perDay, int lateEvery) {
    Journals out;
    QRandomGenerator random(42);
    const QDate first = last.addDays(1 - days);
    const qint64 start = (first.toJulianDay() - 2440588) * 86400;
    for (size_t p = 0; p < studyPools.size(); ++p) {
        const QList<StudyQuestion>& questions = studyPools[p].questions;
        const int groups = int(studyPools[p].groupSpans().size());
        QByteArray text;
        text.reserve(qsizetype(days) * perDay * 60);
        int exam = 0;
        for (int day = 0; day < days; ++day) {
            qint64 time = start + qint64(day) * 86400 + 18 * 3600;
            const bool examDay = day % 7 == 6;
            if (examDay)
                ++exam;
            for (int k = 0; k < perDay; ++k) {
                const StudyQuestion& q = questions[random.bounded(int(questions.size()))];
                const bool right = random.bounded(5) != 0;
                const bool late = lateEvery > 0 && random.bounded(lateEvery) == 0;
                text += journalTime(time++ - (late ? 3600 : 0)) + '\t' + q.id.toLatin1() + '\t' +
                        identityText(q.identity).toLatin1() + '\t' +
                        (examDay && k < groups ? journalMode(exam) : QByteArray("drill")) + '\t' +
                        char('A' + random.bounded(4)) + '\t' + (right ? "right" : "wrong") + '\n';
            }
        }
        const std::string name =
            journalAppendName(QString::fromStdString(dir), QLatin1String(pools[p].letters))
                .toStdString();
        QFile file(QString::fromStdString(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "velmora_bench_study_tools: cannot write %s\n", name.c_str());
            std::exit(1);
        }
        out.names.push_back(name);
        out.bytes += text.size();
        out.lines += text.count('\n');
    }
    return out;
}

// A program folder of its own: the pools copied from base, and journals.
struct Folder {
    std::string dir;
    Journals journals;
};

Folder makeFolder(const std::string& scratch, const char* name, const std::string& base,
                  const std::vector<StudyPool>& studyPools, int days, int perDay, int lateEvery) {
    Folder f;
    f.dir = scratch + "/" + name + "/";
    if (!spawnAndWait({"/bin/cp", "-r", base, scratch + "/" + name}).ok) {
        std::fprintf(stderr, "velmora_bench_study_tools: cannot make %s\n", f.dir.c_str());
        std::exit(1);
    }
    if (days > 0)
        f.journals =
            writeJournals(f.dir, studyPools, QDateTime::currentDateTimeUtc().date().addDays(-1),
                          days, perDay, lateEvery);
    std::printf("%-12s %9lld journal lines, %6.1f MB\n", name,
                static_cast<long long>(f.journals.lines), double(f.journals.bytes) / 1e6);
    return f;
}

std::vector<std::string> withJournals(std::vector<std::string> argv, const Folder& f) {
    argv.insert(argv.end(), f.journals.names.begin(), f.journals.names.end());
    return argv;
}

// Runs the two in turn, rounds times each, after one of each unmeasured.
template <typename Ours, typename Reference>
void inTurn(int rounds, Ours ours, Reference reference, std::vector<double>& a,
            std::vector<double>& b) {
    ours();
    reference();
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            a.push_back(ours());
            b.push_back(reference());
        } else {
            b.push_back(reference());
            a.push_back(ours());
        }
    }
}

void fail(const std::string& what) {
    std::fprintf(stderr, "velmora_bench_study_tools: %s failed\n", what.c_str());
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* otherPractice = std::getenv("VELMORA_BENCH_PRACTICE");
    const char* otherProgress = std::getenv("VELMORA_BENCH_PROGRESS");
    const std::string practice =
        otherPractice && *otherPractice ? otherPractice : VELMORA_PRACTICE_EXE;
    const std::string progress =
        otherProgress && *otherProgress ? otherProgress : VELMORA_PROGRESS_EXE;

    char scratchName[] = "/tmp/velmora-bench-XXXXXX";
    if (!::mkdtemp(scratchName)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string scratch = scratchName;
    const std::string base = scratch + "/base";
    const std::string shipped = VELMORA_SHIPPED_POOLS_DIR;
    if (!spawnAndWait({"/bin/mkdir", "-p", base}).ok ||
        !spawnAndWait({VELMORA_IMPORT_EXE, "-o", base, shipped + "/technician-2026-2030.pdf",
                       shipped + "/general-2023-2027-errata6.pdf",
                       shipped + "/extra-2024-2028-errata4.pdf"})
             .ok)
        fail("the import of the pools into " + base);
    std::vector<StudyPool> studyPools;
    for (const PoolOfFolder& p : pools) {
        StudyPoolLoad load = loadStudyPool(QString::fromStdString(base + "/"), p.entry);
        if (!load.ok())
            fail("reading the pool " + load.path.toStdString());
        studyPools.push_back(std::move(load.pool));
    }

    std::printf("%s\n%s\n", practice.c_str(), progress.c_str());
    const Folder none = makeFolder(scratch, "none", base, studyPools, 0, 0, 0);
    const Folder year = makeFolder(scratch, "year", base, studyPools, 365, 137, 0);
    const Folder tenYears = makeFolder(scratch, "ten-years", base, studyPools, 3650, 137, 0);
    const Folder busy = makeFolder(scratch, "busy", base, studyPools, 365, 1370, 0);
    const Folder late = makeFolder(scratch, "busy-late", base, studyPools, 365, 1370, 1734);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("on %s; %d rounds of each, in turn; medians\n\n",
                platform ? platform : "the display", rounds);

    const std::string probeOut = scratch + "/probe.txt";
    auto bare = [&] {
        const double ms = firstPaint({VELMORA_BARE_WINDOW_EXE}, probeOut);
        if (ms < 0)
            fail(VELMORA_BARE_WINDOW_EXE);
        return ms;
    };
    const struct {
        const char* what;
        const Folder& folder;
        double goal;
    } paints[] = {{"velmora-practice first paint, no journal", none, 1.2},
                  {"velmora-practice first paint, a year", year, 1.3},
                  {"velmora-practice first paint, ten years", tenYears, 2.0}};
    for (const auto& p : paints) {
        std::vector<double> ours, reference;
        inTurn(
            rounds,
            [&] {
                const double ms = firstPaint({practice, p.folder.dir}, probeOut);
                if (ms < 0)
                    fail(practice + " " + p.folder.dir);
                return ms;
            },
            bare, ours, reference);
        row(p.what, median(ours), median(reference), p.goal);
    }

    const std::string png = scratch + "/progress.png";
    auto timed = [](const std::vector<std::string>& argv, std::vector<double>* peaksMb = nullptr) {
        return [argv, peaksMb] {
            const Run run = spawnAndWait(argv);
            if (!run.ok)
                fail(argv[0]);
            if (peaksMb)
                peaksMb->push_back(run.peakMb);
            return run.ms;
        };
    };
    const std::string on =
        "--on=" + QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toStdString();
    {
        std::vector<double> ours, reference;
        inTurn(rounds, timed({progress, on, year.dir}),
               timed(withJournals({"/usr/bin/wc", "-l"}, year)), ours, reference);
        row("velmora-progress, a year / wc -l", median(ours), median(reference), 4);
    }
    {
        std::vector<double> ours, reference;
        inTurn(rounds, timed({progress, on, "--png=" + png, year.dir}),
               timed(withJournals({"/bin/cat"}, year)), ours, reference);
        row("velmora-progress --png, a year / cat", median(ours), median(reference), 12);
    }
    {
        // The peak of the measured runs, each with the fit and state files
        // of the day; the first run, unmeasured, fits the weights and
        // replays the journals, as the first report after a day's practice.
        std::vector<double> peaksMb;
        std::vector<double> ours, reference;
        inTurn(rounds, timed({progress, on, tenYears.dir}, &peaksMb),
               timed(withJournals({"/bin/cat"}, tenYears)), ours, reference);
        row("velmora-progress, ten years / cat", median(ours), median(reference), 6);
        const double journalMb = double(tenYears.journals.bytes) / (1024.0 * 1024.0);
        const double peakMb = *std::max_element(peaksMb.begin() + 1, peaksMb.end());
        const double ratio = peakMb / journalMb;
        std::printf("%-46s %7.1f MB / %7.1f MB = %5.2f  (goal: at most 2.0) %s\n",
                    "  its peak memory / the journals' bytes", peakMb, journalMb, ratio,
                    ratio <= 2 ? "met" : "MISSED");
        std::printf("%-46s %7.1f MB / %7.1f MB = %5.2f\n", "  the same, fitting and replaying",
                    peaksMb.front(), journalMb, peaksMb.front() / journalMb);
    }
    {
        std::vector<double> ours, reference;
        inTurn(rounds, timed({progress, on, late.dir}), timed({progress, on, busy.dir}), ours,
               reference);
        row("velmora-progress, busy year late / in order", median(ours), median(reference), 1.1);
    }
    if (const char* keep = std::getenv("VELMORA_BENCH_KEEP"); keep && *keep == '1')
        std::printf("\nthe folders are kept in %s\n", scratch.c_str());
    else
        spawnAndWait({"/bin/rm", "-rf", scratch});
    return 0;
}
