// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice window's pages are built of the same few controls: named
// labels that wrap and grow with their text, the bevelled and plain panels
// of the program's window, and push buttons with a tooltip and the name
// read out. Only the window's own files include this.

#include "platform/Controls.h"
#include "platform/Look.h"

#include <QColor>
#include <QFont>
#include <QSizePolicy>
#include <QString>
#include <QVBoxLayout>

namespace vel::practice {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label that wraps its text and grows with it in a layout.
inline Label* textLabel(QWidget* parent, const char* name, const QFont& font,
                        const QColor& background = colors::white) {
    auto* label = named(new Label(parent), name);
    label->setFont(font);
    label->setBackground(background);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

// A band of the window, in its palette's window colour once the window
// takes its look.
inline Panel* bevelled(QWidget* parent, const char* name, const QColor& color) {
    auto* panel = named(new Panel(parent), name);
    panel->setBevels(Panel::Bevel::Raised, Panel::Bevel::Lowered, 2, true);
    panel->setColor(color);
    panel->setProperty("band", true);
    return panel;
}

inline Panel* plain(QWidget* parent, const char* name) {
    auto* panel = named(new Panel(parent), name);
    panel->setBevels(Panel::Bevel::None, Panel::Bevel::None, 1, false);
    panel->setColor(colors::white);
    return panel;
}

// A page of the window: its layout, and in it the bevelled band in the
// desktop colour that holds what the page shows above its row of buttons.
struct PageFrame {
    QVBoxLayout* page = nullptr;
    Panel* band = nullptr;
    QVBoxLayout* bandLayout = nullptr;
};
inline PageFrame pageFrame(QWidget* page, const char* bandName) {
    PageFrame f;
    f.page = new QVBoxLayout(page);
    f.page->setContentsMargins(0, 0, 0, 0);
    f.band = bevelled(page, bandName, colors::desktop);
    f.bandLayout = new QVBoxLayout(f.band);
    f.bandLayout->setContentsMargins(4, 4, 4, 4);
    return f;
}

// A push button with its caption, its tooltip, and the name and the
// description read out: its caption and what it does.
inline PushButton* button(QWidget* parent, const char* name, const QString& caption,
                          const QString& hint) {
    auto* b = named(new PushButton(caption, parent), name);
    b->setToolTip(hint);
    b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    b->setAccessibleDescription(hint);
    b->setMinimumSize(89, 33);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setAutoDefault(false);
    return b;
}

inline QString answerLetter(int n) {
    return QString(QChar(u'A' + n - 1));
}

} // namespace vel::practice
