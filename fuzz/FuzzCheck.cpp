// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace vel::fuzz {

// Writes the fault to stderr and flushes it before abort ends the process.
void fail(const QString& what) {
    std::fprintf(stderr, "velmora fuzz: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::abort();
}

} // namespace vel::fuzz
