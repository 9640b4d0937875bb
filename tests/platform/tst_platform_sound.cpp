// SPDX-License-Identifier: GPL-3.0-or-later
// The system sounds: which desktop event sound stands for each MessageBeep
// type, the recording seam, and the player: a failing backend told once and
// then never called again, a slow one that never holds up the caller, and
// the bell where no backend is.

#include "platform/Sound.h"

#include <atomic>
#include <chrono>
#include <QtTest>

using namespace vel;
using namespace std::chrono_literals;

namespace {

// What a player did, counted from whichever thread did it.
struct Tally {
    std::atomic<int> backendCalls{0};
    std::atomic<int> bells{0};
    std::mutex mutex;
    std::vector<std::string> reports;
    std::vector<std::string> eventIds;

    SoundPlayer::Bell bell() {
        return [this] { ++bells; };
    }
    SoundPlayer::Report report() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            reports.push_back(line);
        };
    }
    std::vector<std::string> takeReports() {
        std::lock_guard lock(mutex);
        return std::exchange(reports, {});
    }
};

// A backend that fails every call, as one without a sound device does.
class FailingBackend : public SoundBackend {
public:
    explicit FailingBackend(Tally& tally) : m_tally(tally) {}
    bool play(const char*, std::string& reason) override {
        ++m_tally.backendCalls;
        reason = "Not available";
        return false;
    }

private:
    Tally& m_tally;
};

// A backend that sleeps until it is let go (or for ten seconds at most), as
// a busy or slow device does.
class SlowBackend : public SoundBackend {
public:
    explicit SlowBackend(Tally& tally) : m_tally(tally) {}
    bool play(const char* eventId, std::string&) override {
        {
            std::lock_guard lock(m_tally.mutex);
            m_tally.eventIds.emplace_back(eventId);
        }
        ++m_tally.backendCalls;
        std::unique_lock lock(m_mutex);
        m_playing = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, 10s, [this] { return m_released; });
        m_playing = false;
        return true;
    }
    // Waits until a sound is under way.
    bool waitPlaying() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [this] { return m_playing; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    Tally& m_tally;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_playing = false;
    bool m_released = false;
};

} // namespace

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void eventIdOfEachType_data();
    void eventIdOfEachType();
    void recordingKeepsTheTypesInOrder();
    void firstFailureIsToldOnceThenTheBellStandsIn();
    void slowBackendNeverHoldsUpTheCaller();
    void soundsWaitingBehindASlowOneAreCoalesced();
    void noBackendRingsTheBell();
    void offscreenTouchesNoSoundLibrary();
};

void TestSound::cleanup() {
    Sound::setTestMode(false);
    Sound::clear();
    Sound::useDefault();
}

void TestSound::eventIdOfEachType_data() {
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QString>("eventId");
    QTest::newRow("exclamation") << MB_ICONEXCLAMATION << QStringLiteral("dialog-warning");
    QTest::newRow("default beep") << MB_OK << QStringLiteral("bell");
    QTest::newRow("hand") << 0x10u << QStringLiteral("dialog-error");
    QTest::newRow("question") << 0x20u << QStringLiteral("dialog-question");
    QTest::newRow("asterisk") << 0x40u << QStringLiteral("dialog-information");
    QTest::newRow("unknown type takes the default beep") << 0x1234u << QStringLiteral("bell");
    QTest::newRow("all bits") << 0xFFFFFFFFu << QStringLiteral("bell");
}

void TestSound::eventIdOfEachType() {
    QFETCH(unsigned, type);
    QFETCH(QString, eventId);
    QCOMPARE(QString::fromLatin1(Sound::eventId(type)), eventId);
}

void TestSound::recordingKeepsTheTypesInOrder() {
    Sound::setTestMode(true);
    Sound::clear();
    messageBeep(MB_ICONEXCLAMATION);
    messageBeep(MB_OK);
    messageBeep(MB_ICONEXCLAMATION);
    QCOMPARE(Sound::played(), (QList<unsigned>{MB_ICONEXCLAMATION, MB_OK, MB_ICONEXCLAMATION}));
    Sound::clear();
    QVERIFY(Sound::played().isEmpty());
}

void TestSound::firstFailureIsToldOnceThenTheBellStandsIn() {
    Tally tally;
    Sound::usePlayer(std::make_unique<FailingBackend>(tally), tally.bell(), tally.report());
    messageBeep(MB_ICONEXCLAMATION);
    Sound::player().waitIdle();
    QCOMPARE(tally.backendCalls.load(), 1);
    QCOMPARE(tally.bells.load(), 1);
    QVERIFY(Sound::player().fallenBack());
    const std::vector<std::string> first = tally.takeReports();
    QCOMPARE(first.size(), size_t(1));
    QCOMPARE(first[0], SoundPlayer::failureLine("Not available"));
    // One short line of our own.
    QVERIFY(first[0].find('\n') == std::string::npos);
    QVERIFY(first[0].size() < 100);

    for (int i = 0; i < 100; ++i)
        messageBeep(i % 2 ? MB_OK : MB_ICONEXCLAMATION);
    Sound::player().waitIdle();
    QCOMPARE(tally.backendCalls.load(), 1);
    QCOMPARE(tally.bells.load(), 101);
    QVERIFY(tally.takeReports().empty());
}

void TestSound::slowBackendNeverHoldsUpTheCaller() {
    Tally tally;
    auto owned = std::make_unique<SlowBackend>(tally);
    SlowBackend* slow = owned.get();
    Sound::usePlayer(std::move(owned), tally.bell(), tally.report());
    QElapsedTimer timer;
    timer.start();
    messageBeep(MB_ICONEXCLAMATION);
    QVERIFY(slow->waitPlaying());
    // While the device holds the first sound, more sounds return at once.
    for (int i = 0; i < 50; ++i)
        messageBeep(MB_OK);
    QVERIFY2(timer.elapsed() < 5000, "a sound waited on the device");
    QCOMPARE(tally.backendCalls.load(), 1);
    slow->release();
    Sound::player().waitIdle();
    QVERIFY(!Sound::player().fallenBack());
    QCOMPARE(tally.bells.load(), 0);
    QVERIFY(tally.takeReports().empty());
}

void TestSound::soundsWaitingBehindASlowOneAreCoalesced() {
    Tally tally;
    auto owned = std::make_unique<SlowBackend>(tally);
    SlowBackend* slow = owned.get();
    Sound::usePlayer(std::move(owned), tally.bell(), tally.report());
    messageBeep(MB_OK);
    QVERIFY(slow->waitPlaying());
    messageBeep(MB_OK);
    messageBeep(MB_OK);
    messageBeep(MB_ICONEXCLAMATION);
    slow->release();
    Sound::player().waitIdle();
    // The first sound, then only the newest of those that waited.
    std::lock_guard lock(tally.mutex);
    QCOMPARE(tally.eventIds, (std::vector<std::string>{"bell", "dialog-warning"}));
}

void TestSound::noBackendRingsTheBell() {
    Tally tally;
    Sound::usePlayer(nullptr, tally.bell(), tally.report());
    for (int i = 0; i < 3; ++i)
        messageBeep(MB_ICONEXCLAMATION);
    QCOMPARE(tally.bells.load(), 3);
    QVERIFY(Sound::player().fallenBack());
    QVERIFY(tally.takeReports().empty());
}

void TestSound::offscreenTouchesNoSoundLibrary() {
    // The player the program makes for itself takes no backend under the
    // offscreen platform: every sound is the bell, nothing is recorded and
    // nothing is shown.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    Sound::useDefault();
    for (int i = 0; i < 3; ++i) {
        messageBeep(MB_ICONEXCLAMATION);
        messageBeep(MB_OK);
    }
    QVERIFY(Sound::player().fallenBack());
    QVERIFY(Sound::played().isEmpty());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    // The sound library loads its output drivers when a context is opened:
    // none is loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(!mapped.isEmpty());
    QVERIFY2(!mapped.contains("libcanberra-0.30/"), "a sound driver was loaded");
    QVERIFY2(!mapped.contains("libasound"), "the ALSA library was loaded");
}

QTEST_MAIN(TestSound)
#include "tst_platform_sound.moc"
