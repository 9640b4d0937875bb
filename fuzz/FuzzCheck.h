// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a fuzz target reports a fault: it prints what is wrong and aborts,
// which libFuzzer (and the corpus replay of the ordinary build) takes as a
// crash. Qt Core only, so that the targets without a window link no more.

#include <QString>
#include <type_traits>

namespace vel::fuzz {

// Prints the fault and ends the process.
[[noreturn]] void fail(const QString& what);

// Checks a condition of a target; fails with the text when it does not hold.
inline void require(bool condition, const QString& what) {
    if (!condition)
        fail(what);
}

// The same with the text made only when the condition fails, for checks
// that run many times an input.
template <typename Text>
requires std::is_invocable_r_v<QString, Text>
inline void require(bool condition, Text&& what) {
    if (!condition)
        fail(what());
}

} // namespace vel::fuzz
