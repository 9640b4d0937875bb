// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/BackgroundTask.h"

#include <atomic>
#include <QSemaphore>
#include <QThreadPool>

namespace vel {

struct BackgroundTask::Shared {
    std::function<void()> work;
    std::atomic<bool> claimed{false}; // by the pool's thread or by wait()
    QSemaphore done;
    bool waited = false;
};

BackgroundTask::BackgroundTask(std::function<void()> work) : m_shared(std::make_shared<Shared>()) {
    m_shared->work = std::move(work);
    // The pool's thread holds the shared state: one that starts only after
    // wait() ran the work itself finds it claimed and touches nothing else.
    QThreadPool::globalInstance()->start([shared = m_shared] {
        if (!shared->claimed.exchange(true)) {
            shared->work();
            shared->work = nullptr;
            shared->done.release();
        }
    });
}

BackgroundTask::~BackgroundTask() {
    if (m_shared)
        wait();
}

void BackgroundTask::wait() {
    Shared& s = *m_shared;
    if (s.waited)
        return;
    s.waited = true;
    if (!s.claimed.exchange(true)) {
        s.work();
        s.work = nullptr;
    } else {
        s.done.acquire();
    }
}

} // namespace vel
