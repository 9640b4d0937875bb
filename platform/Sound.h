// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// System sounds in place of MessageBeep: the desktop's event sounds of the
// freedesktop sound theme, or the plain bell where none can be played.
//
// A sound never waits on the device in the window's thread: the sound
// library is called on a worker thread of its own, which keeps one sound
// context for the program's life. While a sound is playing, at most one
// more waits; a newer one takes its place. The first failure of the sound
// library is told once, in one line on the standard error, and from then on
// the plain bell stands in without the library being called again. Under
// the offscreen platform no sound library is touched.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QList>
#include <string>
#include <thread>

namespace vel {

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;

void messageBeep(unsigned type);

// What plays a desktop event sound. It is called on the player's worker
// thread only, one call at a time; it may take as long as the device does.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Plays the event sound of the theme; false, with a short reason, when
    // it cannot be played.
    virtual bool play(const char* eventId, std::string& reason) = 0;
};

// The backend of the desktop's sound service (libcanberra). Its context is
// created and opened on the first sound and kept.
std::unique_ptr<SoundBackend> makeDesktopSoundBackend();

// Plays sounds through a backend on a worker thread. Widget-free: the bell
// and the report of the first failure are handed in.
class SoundPlayer {
public:
    using Bell = std::function<void()>;
    using Report = std::function<void(const std::string& line)>;
    // A null backend means no sound library: every sound is the bell.
    SoundPlayer(std::unique_ptr<SoundBackend> backend, Bell bell, Report report);
    // Waits for the sound under way, if any; sounds still waiting are dropped.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Returns at once. After the first failure, and without a backend, the
    // bell rings in the caller's thread.
    void play(unsigned type);
    // Whether the backend has failed and the bell stands in for good.
    bool fallenBack() const;
    // Waits until no sound is playing or waiting (for tests and for the end).
    void waitIdle();

    // The one line told on the first failure.
    static std::string failureLine(const std::string& reason);

private:
    void run();

    std::unique_ptr<SoundBackend> m_backend;
    Bell m_bell;
    Report m_report;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<unsigned> m_pending;
    bool m_playing = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_worker;
};

class Sound {
public:
    // Recording mode for tests: the sounds asked for are recorded, none played.
    static void setTestMode(bool on);
    static const QList<unsigned>& played();
    static void clear();
    // The freedesktop event id that stands for a MessageBeep type.
    static const char* eventId(unsigned type);
    // The player messageBeep uses outside recording mode. It is made on the
    // first sound: with the desktop's backend, or with none under the
    // offscreen platform.
    static SoundPlayer& player();
    // Replaces that player by one with the given backend, bell and report
    // (tests); useDefault() drops it, so that the next sound makes the
    // program's own again.
    static void usePlayer(std::unique_ptr<SoundBackend> backend, SoundPlayer::Bell bell,
                          SoundPlayer::Report report);
    static void useDefault();
};

} // namespace vel
