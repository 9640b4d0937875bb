// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageBox.h"

#include "platform/Controls.h"
#include "platform/Look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace vel {

namespace {

// Puts a question to the user in a modal box and returns the code of the button pressed, or
// answers it from a queue in test mode. messageBox() chooses the path: one builds a MessageDialog
// and waits for it, the other goes through answerRecorded(). The variables here belong to the
// recorded path and keep their contents between calls until they are taken or cleared. Both paths
// rely on enterResult(), for the default button and for the answer when the queue is empty.
bool g_testMode = false;
QList<int> g_answers;
QList<MessageBox::Record> g_records;
std::function<void(const MessageBox::Record&)> g_onShow;

struct ButtonDef {
    const char* caption;
    int result;
};

// The buttons of a set, left to right in the order Yes, No, OK, Cancel.
QList<ButtonDef> buttonDefs(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return {{"&OK", mrOk}};
    case MsgButtons::OKCancel:
        return {{"&OK", mrOk}, {"&Cancel", mrCancel}};
    case MsgButtons::YesNo:
        return {{"&Yes", mrYes}, {"&No", mrNo}};
    }
    // Reached only by a value outside the enumeration; the box still gets a button to close it.
    return {{"&OK", mrOk}};
}

} // namespace

int enterResult(MsgButtons buttons) {
    return buttons == MsgButtons::YesNo ? mrYes : mrOk;
}

int escapeResult(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return mrOk;
    case MsgButtons::OKCancel:
        return mrCancel;
    case MsgButtons::YesNo:
        return mrNo;
    }
    return mrCancel;
}

QString messageDisplayText(const QString& text) {
    QString shown = text;
    // Pairs must go first: replacing single returns first would turn "a\r\nb" into "a\n\nb", with
    // an empty line between.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString messageCaption(MsgKind kind) {
    switch (kind) {
    case MsgKind::Information:
        return QStringLiteral("Information");
    case MsgKind::Confirmation:
        return QStringLiteral("Confirm");
    case MsgKind::Custom:
    case MsgKind::Error:
        break;
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

int messageBox(const QString& text, MsgKind kind, MsgButtons buttons, int helpContext) {
    if (g_testMode)
        return MessageBox::answerRecorded(text, kind, buttons, helpContext);
    // exec() blocks here in a nested event loop, so timers and repaints still run while the caller
    // waits.
    MessageDialog dialog(text, kind, buttons);
    return dialog.exec();
}

void MessageBox::setTestMode(bool on) {
    g_testMode = on;
}

void MessageBox::setNextAnswer(int answer) {
    // Answers leave in the order queued and are returned as given, whatever buttons the box has,
    // so a test must queue codes that fit.
    g_answers.append(answer);
}

void MessageBox::setOnShow(std::function<void(const Record&)> hook) {
    g_onShow = std::move(hook);
}

const QList<MessageBox::Record>& MessageBox::records() {
    return g_records;
}

QList<MessageBox::Record> MessageBox::takeRecords() {
    return std::exchange(g_records, {});
}

// Drops records, queued answers and hook alike, but leaves test mode as it was.
void MessageBox::clear() {
    g_records.clear();
    g_answers.clear();
    g_onShow = nullptr;
}

int MessageBox::answerRecorded(const QString& text, MsgKind kind, MsgButtons buttons,
                               int helpContext) {
    // The answer is taken and the record stored before the hook runs. A hook therefore finds its
    // own box in records(), and an answer it queues serves a later box, not this one.
    const int answer = g_answers.isEmpty() ? enterResult(buttons) : g_answers.takeFirst();
    const Record record{text, kind, buttons, helpContext, answer};
    g_records.append(record);
    if (g_onShow) {
        // A copy, so that a hook that sets another hook or clears the
        // records does not pull the function from under its own call.
        const auto hook = g_onShow;
        hook(record);
    }
    return answer;
}

MessageDialog::MessageDialog(const QString& text, MsgKind kind, MsgButtons buttons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_enterResult(enterResult(buttons)), m_escResult(escapeResult(buttons)) {
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(messageCaption(kind));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);

    auto* outer = new QVBoxLayout(this);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(16);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    // SP_CustomBase stands for "no icon": the Custom kind keeps it, and no icon label is made.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (kind) {
    case MsgKind::Information:
        icon = QStyle::SP_MessageBoxInformation;
        break;
    case MsgKind::Confirmation:
        icon = QStyle::SP_MessageBoxQuestion;
        break;
    case MsgKind::Error:
        icon = QStyle::SP_MessageBoxCritical;
        break;
    case MsgKind::Custom:
        break;
    }
    if (icon != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("IconLabel"));
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(extent, extent));
        iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        top->addWidget(iconLabel, 0, Qt::AlignTop);
    }
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("TextLabel"));
    // Plain text keeps the line breaks and shows characters such as "<" literally instead of
    // reading them as markup.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setText(messageDisplayText(text));
    // A line too long for the screen wraps, so that the box and its buttons
    // stay on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On an available width of 1920 the limit is 1280 pixels; shorter texts keep their natural
        // width.
        const int widest = screen->availableGeometry().width() * 2 / 3;
        if (m_textLabel->sizeHint().width() > widest) {
            m_textLabel->setWordWrap(true);
            m_textLabel->setFixedWidth(widest);
        }
    }
    top->addWidget(m_textLabel, 1);
    outer->addLayout(top);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (const ButtonDef& def : buttonDefs(buttons)) {
        auto* button = new PushButton(QLatin1String(def.caption), this);
        // Skips the ampersand that starts each caption: "&Yes" names its button "YesButton".
        button->setObjectName(QLatin1String(def.caption).mid(1) + QLatin1String("Button"));
        // Without this, the default button would follow the keyboard focus.
        button->setAutoDefault(false);
        button->setMinimumWidth(75);
        const int result = def.result;
        if (result == m_enterResult) {
            button->setDefault(true);
            button->setFocus();
        }
        connect(button, &QPushButton::clicked, this, [this, result] { finishWith(result); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch(1);
    outer->addLayout(row);
}

// Returns m_result, not the base class's value; it starts as mrCancel, so a box that ends without
// finishWith() reports Cancel.
int MessageDialog::exec() {
    QDialog::exec();
    return m_result;
}

// Result and flag are set before done(), so that a close event raised by done() cannot overwrite
// the answer with Cancel.
void MessageDialog::finishWith(int result) {
    m_result = result;
    m_finished = true;
    done(result);
}

// Enter on the numeric keypad carries KeypadModifier, hence the second test; other modifiers go to
// the base class. Escape is handled here because QDialog would merely reject, leaving a Yes/No box
// with 2 (Cancel) instead of 7 (No).
void MessageDialog::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finishWith(m_enterResult);
            return;
        case Qt::Key_Escape:
            finishWith(m_escResult);
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void MessageDialog::closeEvent(QCloseEvent* event) {
    // Closing from the title bar counts as Cancel.
    if (!m_finished) {
        // A Yes/No box closed this way returns 2, a code none of its buttons has, so callers
        // should allow for it.
        m_result = mrCancel;
        m_finished = true;
        setResult(mrCancel);
    }
    QDialog::closeEvent(event);
}

void MessageDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring waits for the show, when the layout has settled the box's size.
    centreOnScreen(this);
}

} // namespace vel
