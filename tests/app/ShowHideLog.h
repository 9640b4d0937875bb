// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records in one list, in order, when the watched windows are shown and
// hidden.

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

namespace vel::test {

class ShowHideLog : public QObject {
public:
    void watch(QWidget* window) { window->installEventFilter(this); }
    QStringList entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            entries << watched->objectName() + QStringLiteral(" shown");
        else if (event->type() == QEvent::Hide)
            entries << watched->objectName() + QStringLiteral(" hidden");
        return false;
    }
};

} // namespace vel::test
