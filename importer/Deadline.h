// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time limits of the importer: one deadline type, read on one clock.
// The clock is the steady clock of the machine unless a test puts another in
// its place, so that a test can reach every time limit without waiting for
// it.

#include <atomic>
#include <QtGlobal>

namespace vel::importer {

// A clock of milliseconds from any fixed start. Read from several threads at
// once (the read ahead of a PDF file's pictures).
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 milliseconds() const = 0;
};

// The clock every deadline made from now on reads: the steady clock, or the
// one a ClockOverride in scope gives.
const Clock& importerClock();

// Puts another clock in the place of the steady clock while it lives (for
// tests). Not nested across threads: made and destroyed on one thread while
// no deadline of the importer is made on another.
class ClockOverride {
public:
    explicit ClockOverride(const Clock& clock);
    ~ClockOverride();
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

private:
    const Clock* m_previous;
};

// A clock that moves on by a step each time it is read: a test's way to let
// the time of a read pass at the pace of its checks.
class SteppingClock : public Clock {
public:
    explicit SteppingClock(qint64 stepMilliseconds) : m_step(stepMilliseconds) {}
    qint64 milliseconds() const override { return m_now.fetch_add(m_step) + m_step; }

private:
    qint64 m_step;
    mutable std::atomic<qint64> m_now{0};
};

// A limit of time from the moment it is made, on the importer's clock.
class Deadline {
public:
    explicit Deadline(qint64 limitMilliseconds);
    // The limit from its seconds.
    static Deadline seconds(int limit) { return Deadline(qint64(limit) * 1000); }

    qint64 elapsed() const;
    bool passed() const;
    qint64 limit() const { return m_limit; }

private:
    const Clock* m_clock;
    qint64 m_start;
    qint64 m_limit;
};

} // namespace vel::importer
