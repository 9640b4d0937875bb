// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain controls the windows are built from: fixed-size word-wrapping
// labels that show their text as plain text, bevelled panels, push buttons
// that show their focus plainly, and menu items that can be invoked as if
// chosen and carry a check mark of their own.

#include <QAction>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

class QPainter;

namespace vel {

// The classic colours the windows are painted in.
namespace colors {
inline const QColor btnFace{192, 192, 192};
inline const QColor desktop{0, 128, 128};
inline const QColor white{255, 255, 255};
inline const QColor black{0, 0, 0};
inline const QColor gray{128, 128, 128};
inline const QColor red{255, 0, 0};
inline const QColor btnHighlight{255, 255, 255};
inline const QColor btnShadow{128, 128, 128};
} // namespace colors

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    // The caption, shown as plain text: "&" and "<b>" are shown as they stand.
    void setCaption(const QString& text) { setText(text); }
    QString caption() const { return text(); }
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& color);
    void setBackground(const QColor& color);

protected:
    // A caption's "&" is never an access key, not even with a buddy set.
    bool event(QEvent* event) override;

private:
    QColor m_fontColor = colors::black;
};

class Panel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };
    explicit Panel(QWidget* parent = nullptr);
    void setBevels(Bevel outer, Bevel inner, int bevelWidth, bool singleBorder,
                   int borderWidth = 0);
    void setColor(const QColor& color);
    // A caption drawn in the panel's centre, under its children.
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    // The width of the frame the bevels and border take at each side.
    int frameInset() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel m_outer = Bevel::None;
    Bevel m_inner = Bevel::None;
    int m_bevelWidth = 1;
    bool m_singleBorder = false;
    int m_borderWidth = 0;
    QString m_caption;
};

// The dotted focus rectangle of the classic desktop: every other pixel of
// the rectangle's outline, in the given colour (the pixels whose x + y is
// even, whatever the rectangle's place).
void drawFocusRect(QPainter& painter, const QRect& rect, const QColor& color);

// A push button that shows its keyboard focus as classic desktop push
// buttons did: a dotted rectangle inside the button, in the colour of its
// text, in place of the style's own focus mark.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);
    explicit PushButton(const QString& text, QWidget* parent = nullptr);
    // The rectangle the focus is drawn on: the button less its bevel and a
    // pixel of room.
    QRect focusRect() const;
    static constexpr int focusInset = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A menu item whose check mark changes only when the program sets it, and
// that can be invoked exactly as if the user had chosen it.
class MenuItem : public QAction {
    Q_OBJECT
public:
    MenuItem(const QString& caption, QObject* parent);
    bool checked() const { return m_checked; }
    void setItemChecked(bool on);
    // Runs the item's command as a choice from the menu does; nothing
    // happens while the item is disabled.
    void click();

signals:
    void chosen();

private:
    bool m_checked = false;
};

} // namespace vel
