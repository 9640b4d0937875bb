// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmarks' child processes: a command run with its output to
// /dev/null, timed whole with its peak resident memory, and a window's
// start timed to its paints by the probe WindowProbe.cpp (VELMORA_PROBE_LIBRARY,
// loaded with LD_PRELOAD).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vel::bench {

struct Run {
    bool ok = false;   // started and exited with 0
    double ms = 0;     // wall time of the whole process
    double peakMb = 0; // its peak resident memory
};

inline double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs argv (argv[0] a path) with the environment and extraEnv after it.
inline Run spawnAndWait(std::vector<std::string> argv,
                        const std::vector<std::string>& extraEnv = {}) {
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
    Run run;
    const double start = nowMs();
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    run.ok = started && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
    run.ms = nowMs() - start;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    return run;
}

// A window's first paint and, with question, the paint of its first
// question (ms from its start); -1 for what did not come.
struct Paints {
    double first = -1;
    double question = -1;
};

inline Paints probedPaints(const std::vector<std::string>& argv, bool question,
                           const std::string& out) {
    std::remove(out.c_str());
    const long long t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    Paints p;
    if (!spawnAndWait(argv, {"LD_PRELOAD=" VELMORA_PROBE_LIBRARY, "VELMORA_PROBE_OUT=" + out,
                             "VELMORA_PROBE_T0=" + std::to_string(t0),
                             std::string("VELMORA_PROBE_QUESTION=") + (question ? "1" : "0")})
             .ok)
        return p;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        if (std::fscanf(f, "first %lf question %lf", &p.first, &p.question) != 2)
            p = Paints();
        std::fclose(f);
    }
    return p;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace vel::bench
