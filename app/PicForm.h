// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figure window: one picture in a bevelled panel and a Text button that
// brings the main window back. It is created hidden at start, lives until
// the program ends and is never closed in between: a close request brings
// the main window back instead.

#include "platform/Controls.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vel {

// Shows a top-level window, restored if it was minimised, and brings it to
// the front.
void bringToFront(QWidget* window);

// An image control: the picture at its natural size from the top left
// corner, cut off at the control's edges; transparent where there is none.
class FigureImage : public QWidget {
    Q_OBJECT
public:
    explicit FigureImage(QWidget* parent = nullptr);
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

class TPicForm : public QWidget {
    Q_OBJECT
public:
    explicit TPicForm(QWidget* parent = nullptr);

    // The window the Text button and a close request bring back.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }

    // The picture shown; it stays until the next one is set.
    void setPicture(const QImage& picture) { FigImage->setPicture(picture); }
    const QImage& picture() const { return FigImage->picture(); }

    // Controls, named as in the window's definition.
    Panel* PicPanel;
    FigureImage* FigImage;
    QPushButton* TextButton;

    void TextButtonClick();
    void FormCloseQuery(bool& canClose);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_mainWindow;
    bool m_centred = false;
};

} // namespace vel
