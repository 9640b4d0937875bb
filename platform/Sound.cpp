// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Sound.h"

#include <canberra.h>
#include <cstdio>
#include <dlfcn.h>
#include <QApplication>
#include <QGuiApplication>
#include <QThread>
#include <type_traits>

namespace vel {

namespace {

// Neither global is locked, so messageBeep, setTestMode, played and clear belong on one thread.
// Switching the mode off keeps the record; clear() empties it.
bool g_testMode = false;
QList<unsigned> g_played;

// libcanberra, loaded on the first sound (on the player's worker thread),
// not at the program's start: a program that never sounds never loads it,
// nor the decoders and drivers it brings.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_strerror) strerror = nullptr;

    // The library's functions, or false with the reason it cannot be had.
    bool load(std::string& reason) {
        void* library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = ::dlerror();
            reason = std::string("libcanberra cannot be loaded: ") + (why ? why : "not found");
            return false;
        }
        auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
            return function != nullptr;
        };
        if (resolve(create, "ca_context_create") &&
            resolve(changeProps, "ca_context_change_props") && resolve(open, "ca_context_open") &&
            resolve(play, "ca_context_play") && resolve(destroy, "ca_context_destroy") &&
            resolve(strerror, "ca_strerror"))
            return true;
        reason = "libcanberra lacks the functions of its event sounds";
        return false;
    }
};

// libcanberra's event sounds. The library is loaded and the context made on
// the first sound, on the player's worker thread, and kept for the
// program's life.
class DesktopSoundBackend : public SoundBackend {
public:
    ~DesktopSoundBackend() override {
        if (m_context != nullptr)
            m_ca.destroy(m_context);
    }

    bool play(const char* eventId, std::string& reason) override {
        if (m_context == nullptr && !open(reason))
            return false;
        const int result = m_ca.play(m_context, 0, CA_PROP_EVENT_ID, eventId, nullptr);
        // Event sounds switched off on the desktop are the learner's choice,
        // not a failure.
        if (result == CA_SUCCESS || result == CA_ERROR_DISABLED)
            return true;
        reason = m_ca.strerror(result);
        return false;
    }

private:
    bool open(std::string& reason) {
        if (m_ca.create == nullptr && !m_ca.load(reason))
            return false;
        ca_context* created = nullptr;
        int result = m_ca.create(&created);
        if (result == CA_SUCCESS) {
            m_ca.changeProps(created, CA_PROP_APPLICATION_NAME, "Velmora", CA_PROP_APPLICATION_ID,
                             "org.velmora.velmora", nullptr);
            result = m_ca.open(created);
        }
        if (result != CA_SUCCESS) {
            if (created != nullptr)
                m_ca.destroy(created);
            reason = m_ca.strerror(result);
            return false;
        }
        m_context = created;
        return true;
    }

    Canberra m_ca;
    ca_context* m_context = nullptr;
};

// The plain bell. The windowing system is asked from the window's thread
// only, so a bell rung on the worker thread is handed over to it.
void ringBell() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    // The call from another thread is queued, not blocking: the window's thread may be joining the
    // worker in ~SoundPlayer, and a worker waiting for that thread would then deadlock.
    if (QThread::currentThread() == app->thread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void reportOnStderr(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Holds the one shared player. As a function-local static it is destroyed at program exit, which
// joins its worker.
std::unique_ptr<SoundPlayer>& currentPlayer() {
    static std::unique_ptr<SoundPlayer> player;
    return player;
}

// Platforms that draw nowhere have no desktop to sound on either.
bool desktopPlatform() {
    // The name is empty while there is no QGuiApplication. A first sound that early makes a player
    // without a backend, and player() keeps it until it is replaced or dropped.
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") &&
           platform != QLatin1String("minimal");
}

} // namespace

std::unique_ptr<SoundBackend> makeDesktopSoundBackend() {
    return std::make_unique<DesktopSoundBackend>();
}

SoundPlayer::SoundPlayer(std::unique_ptr<SoundBackend> backend, Bell bell, Report report)
    : m_backend(std::move(backend)), m_bell(std::move(bell)), m_report(std::move(report)) {
    // Without a backend no thread starts, so run() may use m_backend unchecked and the destructor
    // finds nothing to join.
    if (m_backend)
        m_worker = std::thread([this] { run(); });
}

SoundPlayer::~SoundPlayer() {
    {
        // The flag is set under the lock so that the worker cannot miss it between testing its
        // condition and going to sleep. The join comes after the lock is released, because run()
        // needs the mutex to finish.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_pending.reset();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

std::string SoundPlayer::failureLine(const std::string& reason) {
    return "velmora: no sound (" + reason + "); using the plain bell from now on";
}

void SoundPlayer::play(unsigned type) {
    {
        std::lock_guard lock(m_mutex);
        // With a sound playing, calls with 0x10, 0x20 and 0x40 leave only 0x40 waiting. The bell
        // below rings outside the lock, so a bell that calls back into the player does not block
        // on the mutex.
        if (m_backend && !m_failed) {
            // At most one sound waits behind the one playing: the newest.
            m_pending = type;
            m_wake.notify_one();
            return;
        }
    }
    if (m_bell)
        m_bell();
}

bool SoundPlayer::fallenBack() const {
    std::lock_guard lock(m_mutex);
    return m_failed || !m_backend;
}

void SoundPlayer::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_stop || (!m_playing && !m_pending); });
}

// The worker's loop holds the mutex except while the backend plays or the report and bell run, so
// play() never waits for the device.
void SoundPlayer::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending.has_value(); });
        if (m_stop)
            break;
        const unsigned type = *m_pending;
        // Emptied before playing, so a request that arrives during the sound is kept for the next
        // round. m_playing is set under the same lock, leaving waitIdle no gap in which the player
        // looks idle.
        m_pending.reset();
        m_playing = true;
        lock.unlock();
        std::string reason;
        const bool played = m_backend->play(Sound::eventId(type), reason);
        lock.lock();
        m_playing = false;
        if (!played) {
            // The library is never called again: what waits is dropped and
            // the bell stands in for this sound and every later one.
            m_failed = true;
            m_pending.reset();
            lock.unlock();
            if (m_report)
                m_report(failureLine(reason.empty() ? std::string("unknown error") : reason));
            if (m_bell)
                m_bell();
            lock.lock();
            m_idle.notify_all();
            break;
        }
        m_idle.notify_all();
    }
    // Leaving on m_stop also has to wake waitIdle, whose condition lets m_stop through.
    m_idle.notify_all();
}

// The whole value is compared, with no flags masked off: 0x30 gives "dialog-warning", but 0x34
// gives "bell", as does MB_OK.
const char* Sound::eventId(unsigned type) {
    switch (type) {
    case MB_ICONEXCLAMATION:
        return "dialog-warning";
    case 0x10: // MB_ICONHAND
        return "dialog-error";
    case 0x20: // MB_ICONQUESTION
        return "dialog-question";
    case 0x40: // MB_ICONASTERISK
        return "dialog-information";
    default:
        return "bell";
    }
}

void messageBeep(unsigned type) {
    if (g_testMode) {
        g_played.append(type);
        return;
    }
    Sound::player().play(type);
}

SoundPlayer& Sound::player() {
    std::unique_ptr<SoundPlayer>& player = currentPlayer();
    if (!player) {
        std::unique_ptr<SoundBackend> backend;
        if (desktopPlatform())
            backend = makeDesktopSoundBackend();
        player = std::make_unique<SoundPlayer>(std::move(backend), ringBell, reportOnStderr);
    }
    return *player;
}

void Sound::usePlayer(std::unique_ptr<SoundBackend> backend, SoundPlayer::Bell bell,
                      SoundPlayer::Report report) {
    // The old player is destroyed first, which waits for its sound under way, so two workers never
    // overlap. References obtained from player() end here.
    currentPlayer().reset();
    currentPlayer() =
        std::make_unique<SoundPlayer>(std::move(backend), std::move(bell), std::move(report));
}

void Sound::useDefault() {
    currentPlayer().reset();
}

void Sound::setTestMode(bool on) {
    g_testMode = on;
}

const QList<unsigned>& Sound::played() {
    return g_played;
}

void Sound::clear() {
    g_played.clear();
}

} // namespace vel
