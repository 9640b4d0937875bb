// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PicForm.h"

#include "platform/ErrorReport.h"
#include "platform/Look.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace vel {
namespace {

// Everything below is placed in absolute pixels within this fixed client area: the button, for
// example, ends at 416 + 33 = 449, four pixels above the bottom edge.
constexpr int clientWidth = 632;
constexpr int clientHeight = 453;

} // namespace

void bringToFront(QWidget* window) {
    // Only the minimised bit is cleared, so a maximised window comes back maximised; show() alone
    // would leave a minimised one minimised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

FigureImage::FigureImage(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
}

void FigureImage::setPicture(const QImage& picture) {
    m_picture = picture;
    // The repaint is only queued, so several pictures set before control returns to the event loop
    // cost one paint, of the last.
    update();
}

void FigureImage::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

TPicForm::TPicForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PicForm"));
    setWindowTitle(QStringLiteral("Figures"));
    // A fixed single border with the system menu, minimise and maximise boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientWidth, clientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colors::btnFace);
    pal.setColor(QPalette::WindowText, colors::black);
    pal.setColor(QPalette::Button, colors::btnFace);
    pal.setColor(QPalette::ButtonText, colors::black);
    setPalette(pal);
    setFont(systemFont(true));

    PicPanel = new Panel(this);
    PicPanel->setObjectName(QStringLiteral("PicPanel"));
    PicPanel->setGeometry(54, 60, 526, 334);
    PicPanel->setBevels(Panel::Bevel::None, Panel::Bevel::Lowered, 2, true, 1);
    PicPanel->setCaption(QStringLiteral("PicPanel"));

    FigImage = new FigureImage(PicPanel);
    FigImage->setObjectName(QStringLiteral("FigImage"));
    // Inside the 526 x 334 panel this leaves 6 pixels at the left and top and 8 at the right and
    // bottom (526 - 6 - 512), which keeps the bevel uncovered.
    FigImage->setGeometry(6, 6, 512, 320);

    TextButton = new PushButton(this);
    TextButton->setObjectName(QStringLiteral("TextButton"));
    TextButton->setGeometry(336, 416, 89, 33);
    TextButton->setText(QStringLiteral("&Text"));
    connect(TextButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { TextButtonClick(); }); });
}

void TPicForm::TextButtonClick() {
    // The main window comes up first, then this one goes away.
    if (m_mainWindow)
        bringToFront(m_mainWindow);
    // Reached without a main window too: the QPointer reads null once that window is destroyed,
    // and this one is then just hidden.
    hide();
}

void TPicForm::FormCloseQuery(bool& canClose) {
    TextButtonClick();
    canClose = false;
}

bool TPicForm::event(QEvent* event) {
    // Show events come again after each hide; the flag limits centring to the first, so a window
    // the user has moved stays where it was put.
    if (event->type() == QEvent::Show && !m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
    return QWidget::event(event);
}

void TPicForm::closeEvent(QCloseEvent* event) {
    // Read right after runCommand returns, so the command must have run by then; FormCloseQuery
    // sets it to false, which leads to ignore().
    bool canClose = true;
    runCommand([this, &canClose] { FormCloseQuery(canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

} // namespace vel
