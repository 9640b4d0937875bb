// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Look.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vel {

// Gives the windows their shared fonts, centres them and delays work until a window is on screen.
// For the delay, onFirstExposure() puts an ExposureWatch on the native window; it queues the work
// at the first exposure and then removes itself.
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
    QRect frame = window->frameGeometry();
    // The frame counts with its title bar: in a free area of 1000 by 800 at the origin, a 200 by
    // 100 frame lands at (400, 350).
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {

// Watches a window for its first exposure, then queues the work and goes.
class ExposureWatch : public QObject {
public:
    // As a child of the native window, the watch is deleted with it if no exposure comes.
    ExposureWatch(QWindow* window, QWidget& widget, std::function<void()> work)
        : QObject(window), m_window(window), m_widget(widget), m_work(std::move(work)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            // Queued: the window paints on this same event, before the work.
            QTimer::singleShot(0, &m_widget, std::move(m_work));
            // The work has been moved out, so a second exposure must not reach this filter.
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWindow* m_window;
    QWidget& m_widget;
    std::function<void()> m_work;
};

} // namespace

void onFirstExposure(QWidget& window, std::function<void()> work) {
    QWindow* handle = window.windowHandle();
    // Without a native window, or with one already exposed, the work is queued right away.
    if (handle == nullptr || handle->isExposed()) {
        QTimer::singleShot(0, &window, std::move(work));
        return;
    }
    handle->installEventFilter(new ExposureWatch(handle, window, std::move(work)));
}

} // namespace vel
