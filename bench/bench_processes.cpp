// SPDX-License-Identifier: GPL-3.0-or-later
// The importer's processes beside Poppler's own pdftotext, each pair run in
// turn in one run of this program (the order of the two swapped from round
// to round), and the ratio of their medians printed with its goal:
//
//  - a process's start alone: `velmora-import --help` and the reader's
//    usage exit (`velmora-import-reader` with no command), each against
//    `pdftotext -v` (goal: at most 2);
//  - `velmora-import --check` of the published Technician PDF against
//    `pdftotext` of the same file: wall-clock time, processor time of the
//    process tree (the reader's included), and the peak resident memory of
//    the tree (each process's peak, added; goals: at most 1.5, 2.5 and 4);
//  - the install's import of the three PDF files in force in one command,
//    into a fresh program folder, against three `pdftotext` in turn
//    (goal: at most 1.0).
//
//   velmora_bench_processes [rounds]      (default 21)
//
// VELMORA_BENCH_IMPORT names another velmora-import to measure (an earlier
// build's, with its reader beside it), for figures from before a change.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Argv = std::vector<std::string>;

// One command: the programs it runs one after the other, each waited for.
struct Command {
    std::string name;
    std::vector<Argv> steps;
};

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    double rssMb = 0;
    bool ok = true;
};

// The peak resident memory (VmHWM) of each process of the tree below root,
// looked at every half millisecond while root lives; the peaks added.
class TreeMemory {
public:
    explicit TreeMemory(pid_t root) : m_root(root) {}
    void look() {
        std::vector<pid_t> todo{m_root};
        while (!todo.empty()) {
            const pid_t pid = todo.back();
            todo.pop_back();
            const long kb = peakKb(pid);
            if (kb > 0)
                m_peaks[pid] = std::max(m_peaks[pid], kb);
            for (pid_t child : children(pid))
                todo.push_back(child);
        }
    }
    double sumMb() const {
        long kb = 0;
        for (const auto& [pid, peak] : m_peaks)
            kb += peak;
        return double(kb) / 1024;
    }

private:
    static long peakKb(pid_t pid) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
        FILE* f = std::fopen(path, "re");
        if (!f)
            return 0;
        char line[256];
        long kb = 0;
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                kb = std::atol(line + 6);
                break;
            }
        }
        std::fclose(f);
        return kb;
    }
    // Every thread's children: the importer starts its readers on threads.
    static std::vector<pid_t> children(pid_t pid) {
        std::vector<pid_t> out;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR* dir = ::opendir(tasks.c_str());
        if (!dir)
            return out;
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            FILE* list = std::fopen((tasks + "/" + e->d_name + "/children").c_str(), "re");
            if (!list)
                continue;
            int child = 0;
            while (std::fscanf(list, "%d", &child) == 1)
                out.push_back(pid_t(child));
            std::fclose(list);
        }
        ::closedir(dir);
        return out;
    }
    pid_t m_root;
    std::map<pid_t, long> m_peaks;
};

double milliseconds(const timeval& t) {
    return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000;
}

// Runs the command's steps in turn, their output to /dev/null; with
// memory, the tree's peak resident memory is looked at as it runs (a run
// of its own, so that the looks cost the timed runs nothing).
Sample run(const Command& command, bool memory) {
    Sample s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    for (const Argv& step : command.steps) {
        std::vector<char*> argv;
        for (const std::string& a : step)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            s.ok = false;
            break;
        }
        TreeMemory tree(pid);
        int status = 0;
        rusage usage{};
        if (memory) {
            for (;;) {
                tree.look();
                const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
                if (done == pid)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            s.rssMb = std::max(s.rssMb, tree.sumMb());
        } else {
            ::wait4(pid, &status, 0, &usage);
        }
        s.cpuMs += milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
        // pdftotext -v and the reader's usage exit end with their own codes.
        if (!WIFEXITED(status))
            s.ok = false;
    }
    s.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Pair {
    Sample ours;
    Sample reference;
};

// The medians of rounds runs of each, in turn, the order swapped each round.
Pair measure(const Command& ours, const Command& reference, int rounds, bool memory,
             const std::vector<Argv>& before = {}) {
    std::vector<double> w[2], c[2], m[2];
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool first = (r + k) % 2 == 0;
            for (const Argv& b : before)
                run({"", {b}}, false);
            const Sample s = run(first ? ours : reference, memory);
            if (!s.ok) {
                std::fprintf(stderr, "velmora_bench_processes: %s failed\n",
                             (first ? ours : reference).name.c_str());
                std::exit(1);
            }
            const int i = first ? 0 : 1;
            w[i].push_back(s.wallMs);
            c[i].push_back(s.cpuMs);
            m[i].push_back(s.rssMb);
        }
    }
    Pair p;
    p.ours = {median(w[0]), median(c[0]), median(m[0]), true};
    p.reference = {median(w[1]), median(c[1]), median(m[1]), true};
    return p;
}

void row(const char* what, double ours, double reference, const char* unit, double goal) {
    const double ratio = ours / reference;
    std::printf("%-44s %8.1f %s / %8.1f %s = %5.2f  (goal: at most %.1f) %s\n", what, ours, unit,
                reference, unit, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    const char* other = std::getenv("VELMORA_BENCH_IMPORT");
    const std::string import = other && *other ? other : VELMORA_IMPORT_EXE;
    const std::string reader =
        other && *other ? import.substr(0, import.rfind('/') + 1) + "velmora-import-reader"
                        : std::string(VELMORA_READER_EXE);
    const std::string pools = VELMORA_SHIPPED_POOLS_DIR;
    const std::string technician = pools + "/technician-2026-2030.pdf";
    const std::vector<std::string> inForce{technician, pools + "/general-2023-2027-errata6.pdf",
                                           pools + "/extra-2024-2028-errata4.pdf"};
    if (run({"pdftotext", {{"pdftotext", "-v"}}}, false).ok == false) {
        std::fprintf(stderr, "velmora_bench_processes: pdftotext (Debian package poppler-utils) "
                             "is the reference and is not there\n");
        return 1;
    }
    char scratch[] = "/tmp/velmora-bench-XXXXXX";
    if (!::mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = std::string(scratch) + "/program";

    std::printf("%s\n%d rounds of each pair, in turn; medians\n\n", import.c_str(), rounds);
    const Command textVersion{"pdftotext -v", {{"pdftotext", "-v"}}};
    Pair p = measure({"velmora-import --help", {{import, "--help"}}}, textVersion, rounds, false);
    row("start: velmora-import --help", p.ours.wallMs, p.reference.wallMs, "ms", 2);
    p = measure({"reader's usage exit", {{reader}}}, textVersion, rounds, false);
    row("start: velmora-import-reader, usage exit", p.ours.wallMs, p.reference.wallMs, "ms", 2);

    const Command check{"velmora-import --check", {{import, "--check", "-o", folder, technician}}};
    const Command text{"pdftotext", {{"pdftotext", technician, "/dev/null"}}};
    p = measure(check, text, rounds, false);
    row("--check Technician PDF, wall", p.ours.wallMs, p.reference.wallMs, "ms", 1.5);
    row("--check Technician PDF, processor", p.ours.cpuMs, p.reference.cpuMs, "ms", 2.5);
    const Pair memory = measure(check, text, std::max(3, rounds / 3), true);
    row("--check Technician PDF, peak resident", memory.ours.rssMb, memory.reference.rssMb, "MB",
        4);

    Command install{"the install's import", {{import, "-o", folder}}};
    install.steps.front().insert(install.steps.front().end(), inForce.begin(), inForce.end());
    Command texts{"three pdftotext", {}};
    for (const std::string& pdf : inForce)
        texts.steps.push_back({"pdftotext", pdf, "/dev/null"});
    // Each import writes into an empty folder, as an install's first.
    p = measure(install, texts, rounds, false, {{"rm", "-rf", folder}});
    row("the install's import of the three PDFs, wall", p.ours.wallMs, p.reference.wallMs, "ms",
        1.0);

    run({"", {{"rm", "-rf", scratch}}}, false);
    return 0;
}
