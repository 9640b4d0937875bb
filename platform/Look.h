// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look the windows share: their faces, their place on the screen and
// their first paint.

#include <functional>
#include <QFont>

class QScreen;
class QWidget;

namespace vel {

// "System", the face of the windows and of most of their controls, 13 pixels
// high. It is a Windows face; fontconfig gives the nearest sans face in its
// place.
QFont systemFont(bool bold);

// "Arial" at 13 pixels, served by its metric-compatible Liberation Sans.
QFont arialFont();

// Moves a window so that its frame stands centred on the screen (the given
// one, else the window's own, else the primary screen).
void centreOnScreen(QWidget* window, QScreen* screen = nullptr);

// Runs work once, from the event loop, after the shown window has first been
// exposed and so painted; at once (from the loop) when it already is.
void onFirstExposure(QWidget& window, std::function<void()> work);

} // namespace vel
