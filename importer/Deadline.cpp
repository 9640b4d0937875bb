// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/Deadline.h"

#include <algorithm>
#include <chrono>

namespace vel::importer {
namespace {

// Gives the importer's deadlines their time through one atomic pointer, which starts at the steady
// clock. An override swaps it and later puts the old clock back, while a deadline keeps the clock
// it was made with.
class Steady : public Clock {
public:
    qint64 milliseconds() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

const Steady steady;
std::atomic<const Clock*> current{&steady};

} // namespace

const Clock& importerClock() {
    return *current.load();
}

ClockOverride::ClockOverride(const Clock& clock) : m_previous(current.exchange(&clock)) {}

ClockOverride::~ClockOverride() {
    current.store(m_previous);
}

Deadline::Deadline(qint64 limitMilliseconds)
    : m_clock(&importerClock()), m_start(m_clock->milliseconds()), m_limit(limitMilliseconds) {}

qint64 Deadline::elapsed() const {
    return m_clock->milliseconds() - m_start;
}

bool Deadline::passed() const {
    // At exactly the limit it has not passed: 1000 ms of 1000 still count as within.
    return elapsed() > m_limit;
}

} // namespace vel::importer
