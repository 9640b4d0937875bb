// SPDX-License-Identifier: GPL-3.0-or-later
// Background work on the global pool: each piece runs once, and waiting for
// it never hangs, however busy the pool is and however deep tasks start
// tasks.

#include "files/BackgroundTask.h"

#include <atomic>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>
#include <vector>

using namespace vel;

namespace {

// Starts `width` tasks, each of which starts `width` more, `depth` levels
// down, and waits for them; counts the leaves.
void spread(int width, int depth, std::atomic<int>& leaves) {
    if (depth == 0) {
        ++leaves;
        return;
    }
    std::vector<BackgroundTask> tasks;
    tasks.reserve(size_t(width));
    for (int k = 0; k < width; ++k)
        tasks.emplace_back([width, depth, &leaves] { spread(width, depth - 1, leaves); });
    for (BackgroundTask& task : tasks)
        task.wait();
}

} // namespace

class TestFilesBackground : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }

    void everyPieceRunsOnce_data() {
        QTest::addColumn<int>("poolThreads");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("depth");
        QTest::newRow("one level, many threads") << 8 << 16 << 1;
        QTest::newRow("tasks starting tasks, one thread") << 1 << 4 << 3;
        QTest::newRow("tasks starting tasks, two threads") << 2 << 5 << 3;
        QTest::newRow("tasks starting tasks, many threads") << 8 << 6 << 3;
    }
    void everyPieceRunsOnce() {
        QFETCH(int, poolThreads);
        QFETCH(int, width);
        QFETCH(int, depth);
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> leaves{0};
            spread(width, depth, leaves);
            int expected = 1;
            for (int k = 0; k < depth; ++k)
                expected *= width;
            QCOMPARE(leaves.load(), expected);
        }
    }

    // With the pool's only thread held up, the waiting thread does the work
    // itself; the pool's thread, once free, finds it done and leaves it.
    void busyPoolRunsTheWorkHere() {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QSemaphore hold;
        QSemaphore holding;
        QThreadPool::globalInstance()->start([&] {
            holding.release();
            hold.acquire();
        });
        holding.acquire();
        int runs = 0;
        QThread* ranOn = nullptr;
        {
            BackgroundTask task([&] {
                ++runs;
                ranOn = QThread::currentThread();
            });
            task.wait();
            QCOMPARE(runs, 1);
            QCOMPARE(ranOn, QThread::currentThread());
        }
        hold.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCOMPARE(runs, 1);
    }

    // The destructor waits: work that writes into its caller's variables
    // is done before they go.
    void destructorWaits() {
        for (int round = 0; round < 50; ++round) {
            int value = 0;
            {
                BackgroundTask task([&value] {
                    QThread::usleep(100);
                    value = 7;
                });
            }
            QCOMPARE(value, 7);
        }
    }
};

QTEST_GUILESS_MAIN(TestFilesBackground)
#include "tst_files_background.moc"
