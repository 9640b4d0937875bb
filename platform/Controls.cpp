// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Controls.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vel {

void drawFocusRect(QPainter& painter, const QRect& rect, const QColor& color) {
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    auto dot = [&painter](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.drawRect(x, y, 1, 1);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        dot(rect.right(), y);
    }
    painter.restore();
}

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QRect PushButton::focusRect() const {
    return rect().adjusted(focusInset, focusInset, -focusInset, -focusInset);
}

void PushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style's own mark (a faint frame in the highlight colour) is left
    // out; the dotted rectangle takes its place.
    const bool focused = option.state & QStyle::State_HasFocus;
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButton, option);
    if (focused)
        drawFocusRect(painter, focusRect(), palette().color(QPalette::ButtonText));
}

Label::Label(QWidget* parent) : QLabel(parent) {
    // Captions are plain text: "&" is no access key and "<b>" no markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMargin(0);
    setIndent(0);
    setFontColor(colors::black);
}

bool Label::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut)
        return true;
    return QLabel::event(event);
}

void Label::setFontColor(const QColor& color) {
    // Every display resets the four answer colours; a palette change is dear.
    if (color == m_fontColor && palette().color(QPalette::WindowText) == color)
        return;
    m_fontColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void Label::setBackground(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

Panel::Panel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(false);
}

void Panel::setBevels(Bevel outer, Bevel inner, int bevelWidth, bool singleBorder,
                      int borderWidth) {
    m_outer = outer;
    m_inner = inner;
    m_bevelWidth = qMax(0, bevelWidth);
    m_singleBorder = singleBorder;
    m_borderWidth = qMax(0, borderWidth);
    update();
}

void Panel::setColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    update();
}

void Panel::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

int Panel::frameInset() const {
    int inset = m_singleBorder ? 1 : 0;
    if (m_outer != Bevel::None)
        inset += m_bevelWidth;
    inset += m_borderWidth;
    if (m_inner != Bevel::None)
        inset += m_bevelWidth;
    return inset;
}

namespace {

// Draws width rings inside rect, each with its top and left edges in the
// first colour and its right and bottom edges in the second; the
// bottom-left and top-right corner pixels take the second colour. The rect
// shrinks by the rings drawn.
void frame3D(QPainter& painter, QRect& rect, const QColor& topLeft, const QColor& bottomRight,
             int width) {
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, 1), topLeft);
        painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height() - 1), topLeft);
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
}

void bevel(QPainter& painter, QRect& rect, Panel::Bevel kind, int width) {
    if (kind == Panel::Bevel::Raised)
        frame3D(painter, rect, colors::btnHighlight, colors::btnShadow, width);
    else if (kind == Panel::Bevel::Lowered)
        frame3D(painter, rect, colors::btnShadow, colors::btnHighlight, width);
}

} // namespace

void Panel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Window);
    QRect rect = this->rect();
    if (m_singleBorder) {
        painter.setPen(colors::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    }
    bevel(painter, rect, m_outer, m_bevelWidth);
    frame3D(painter, rect, face, face, m_borderWidth);
    bevel(painter, rect, m_inner, m_bevelWidth);
    painter.fillRect(rect, face);
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
}

MenuItem::MenuItem(const QString& caption, QObject* parent) : QAction(caption, parent) {
    // The check mark follows m_checked alone: the toggle that QAction makes
    // on its own when a checkable item is triggered is undone before the
    // command runs.
    connect(this, &QAction::triggered, this, [this] {
        if (isChecked() != m_checked)
            setChecked(m_checked);
        emit chosen();
    });
}

void MenuItem::setItemChecked(bool on) {
    m_checked = on;
    // Only a checked item is checkable, so that an unchecked one shows no
    // empty check box in the menu.
    setCheckable(on);
    setChecked(on);
}

void MenuItem::click() {
    if (!isEnabled())
        return;
    trigger();
}

} // namespace vel
