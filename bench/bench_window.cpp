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

#include "ProbedProcess.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vel::bench;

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
    if (!spawnAndWait({"/bin/mkdir", "-p", folder}).ok ||
        !spawnAndWait({"/bin/cp", velmora, program}).ok ||
        !spawnAndWait({VELMORA_IMPORT_EXE, "-o", folder, pools + "/technician-2026-2030.pdf",
                       pools + "/general-2023-2027-errata6.pdf",
                       pools + "/extra-2024-2028-errata4.pdf"})
             .ok) {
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
            const Paints t = ours ? probedPaints({program}, true, out)
                                  : probedPaints({VELMORA_BARE_WINDOW_EXE}, false, out);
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
    spawnAndWait({"/bin/rm", "-rf", scratch});
    return 0;
}
