// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Look.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vel {

// Builds the shared 13-pixel fonts from ordered lists of fallback families and moves windows to
// the middle of a screen's usable area.
QFont systemFont(bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("System"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont arialFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(13);
    font.setBold(false);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void centreOnScreen(QWidget* window, QScreen* screen) {
    if (screen == nullptr)
        screen = window->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame rectangle counts title bar and borders where known, and move() places that frame's
    // corner, so the whole decorated window is centred rather than its contents alone.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace vel
