// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up beside a bare Qt 6 main window with a label,
// which this benchmark builds itself (velmora_bench_bare_window): each run
// a new process, the two in turn (the order swapped from round to round),
// the medians compared. Measured from the start of the process to the
// first paint of its main window, and for velmora to the paint of the
// first question, T1A01, with the About box dismissed as soon as it shows
// (by the probe WindowProbe.cpp, loaded into both with LD_PRELOAD). The
// goal: each within 1.2 times the bare window's first paint.
//
// velmora runs from a program folder of its own with the pools in force,
// imported by velmora-import. Without a display the windows are drawn on
// Qt's offscreen platform.
//
//   velmora_bench_window [rounds]      (default 21)
//
// VELMORA_BENCH_VELMORA names another velmora to measure (an earlier
// build's), for figures from before a change.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Times {
    double first = -1;
    double question = -1;
};

bool spawnAndWait(std::vector<std::string> argv, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> a, e;
    for (std::string& s : argv)
        a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : env)
        e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

Times measure(const std::string& program, bool question, const std::string& out) {
    std::remove(out.c_str());
    const long long t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    std::vector<std::string> env{"LD_PRELOAD=" VELMORA_PROBE_LIBRARY, "VELMORA_PROBE_OUT=" + out,
                                 "VELMORA_PROBE_T0=" + std::to_string(t0),
                                 std::string("VELMORA_PROBE_QUESTION=") + (question ? "1" : "0")};
    Times t;
    if (!spawnAndWait({program}, env))
        return t;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        if (std::fscanf(f, "first %lf question %lf", &t.first, &t.question) != 2)
            t = Times();
        std::fclose(f);
    }
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void row(const char* what, double ours, double reference, double goal) {
    const double ratio = ours / reference;
    std::printf("%-34s %7.1f ms / %7.1f ms = %5.2f  (goal: at most %.1f) %s\n", what, ours,
                reference, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* other = std::getenv("VELMORA_BENCH_VELMORA");
    const std::string velmora = other && *other ? other : VELMORA_EXE;

    char scratch[] = "/tmp/velmora-bench-XXXXXX";
    if (!::mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = std::string(scratch) + "/program";
    const std::string program = folder + "/velmora";
    const std::string pools = VELMORA_SHIPPED_POOLS_DIR;
    if (!spawnAndWait({"/bin/mkdir", "-p", folder}, {}) ||
        !spawnAndWait({"/bin/cp", velmora, program}, {}) ||
        !spawnAndWait({VELMORA_IMPORT_EXE, "-o", folder, pools + "/technician-2026-2030.pdf",
                       pools + "/general-2023-2027-errata6.pdf",
                       pools + "/extra-2024-2028-errata4.pdf"},
                      {})) {
        std::fprintf(stderr, "velmora_bench_window: the program folder %s cannot be made\n",
                     folder.c_str());
        return 1;
    }
    const std::string out = std::string(scratch) + "/probe.txt";
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("%s\non %s; %d rounds of each, in turn; medians\n\n", velmora.c_str(),
                platform ? platform : "the display", rounds);
    std::vector<double> bare, first, question;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool ours = (r + k) % 2 == 0;
            const Times t =
                ours ? measure(program, true, out) : measure(VELMORA_BARE_WINDOW_EXE, false, out);
            if (t.first < 0 || (ours && t.question < 0)) {
                std::fprintf(stderr, "velmora_bench_window: %s gave no paint\n",
                             ours ? program.c_str() : VELMORA_BARE_WINDOW_EXE);
                return 1;
            }
            if (ours) {
                first.push_back(t.first);
                question.push_back(t.question);
            } else {
                bare.push_back(t.first);
            }
        }
    }
    row("velmora first paint", median(first), median(bare), 1.2);
    row("velmora T1A01 painted", median(question), median(bare), 1.2);
    spawnAndWait({"/bin/rm", "-rf", scratch}, {});
    return 0;
}
