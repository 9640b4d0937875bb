#include "platform/Sound.h"

#include <canberra.h>
#include <QApplication>

namespace vel {

namespace {

bool g_testMode = false;
QList<unsigned> g_played;

// The one sound context of the program, created on first use. Null where
// no context can be had; the bell then stands in for every sound.
ca_context* soundContext() {
    static ca_context* context = [] {
        ca_context* created = nullptr;
        if (ca_context_create(&created) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Velmora",
                                CA_PROP_APPLICATION_ID, "org.velmora.Velmora", nullptr);
        return created;
    }();
    return context;
}

} // namespace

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
    ca_context* context = soundContext();
    if (context != nullptr &&
        ca_context_play(context, 0, CA_PROP_EVENT_ID, Sound::eventId(type), nullptr) == CA_SUCCESS)
        return;
    QApplication::beep();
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
