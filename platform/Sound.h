#pragma once
// System sounds in place of MessageBeep: the desktop's event sounds of the
// freedesktop sound theme, or the plain bell where none can be played. A
// failure to play a sound is never shown.

#include <QList>

namespace vel {

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;

void messageBeep(unsigned type);

class Sound {
public:
    // Recording mode for tests: the sounds asked for are recorded, none played.
    static void setTestMode(bool on);
    static const QList<unsigned>& played();
    static void clear();
    // The freedesktop event id that stands for a MessageBeep type.
    static const char* eventId(unsigned type);
};

} // namespace vel
