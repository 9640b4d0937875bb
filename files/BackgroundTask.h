// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace vel {

// A piece of work handed to a thread of Qt's global pool, whose threads stay
// for the next piece: a report that starts a dozen threads each time spends
// much of its time waiting for them to start. wait() (or the destructor)
// runs the work on the calling thread where no pool thread has begun it yet,
// so it never waits on a pool busy with other work (nor on the work of its
// own caller, where tasks start tasks). The work must not throw.
class BackgroundTask {
public:
    explicit BackgroundTask(std::function<void()> work);
    ~BackgroundTask();
    BackgroundTask(BackgroundTask&&) noexcept = default;
    BackgroundTask& operator=(BackgroundTask&&) = delete;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Returns once the work is done; at most once matters, later calls
    // return at once.
    void wait();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace vel
