// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one message-box routine of the program: a text, a kind, a set of
// buttons and a help context in; the button pressed out. The box is modal,
// centred on the screen, with the kind's icon at the left and its buttons
// centred in one row in the order Yes, No, OK, Cancel. A single carriage
// return in the text breaks the line.
//
// Tests switch the boxes into recording mode: no box is shown, each one is
// recorded with its text, kind and buttons, and answered with the next
// answer queued by setNextAnswer() or, when none is queued, with the button
// that Enter presses.

#include <functional>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace vel {

enum class MsgKind { Information, Confirmation, Custom, Error };
enum class MsgButtons { OK, OKCancel, YesNo };

enum MsgResult : int { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

int messageBox(const QString& text, MsgKind kind, MsgButtons buttons, int helpContext = 0);

// The caption of a box of the given kind: "Information", "Confirm", or the
// executable's file name for the custom and error kinds.
QString messageCaption(MsgKind kind);

// The result of the button that Enter presses (OK or Yes) and of the one
// that Esc presses (Cancel or No, or OK when it is the only button).
int enterResult(MsgButtons buttons);
int escapeResult(MsgButtons buttons);

// The text as the box shows it: each carriage return (or CR LF pair) breaks
// the line.
QString messageDisplayText(const QString& text);

class MessageBox {
public:
    struct Record {
        QString text;
        MsgKind kind;
        MsgButtons buttons;
        int helpContext;
        int answer;
    };

    static void setTestMode(bool on);
    static void setNextAnswer(int answer);
    // Called for each recorded box before it is answered, while the command
    // that raised it is still under way.
    static void setOnShow(std::function<void(const Record&)> hook);
    static const QList<Record>& records();
    static QList<Record> takeRecords();
    static void clear();

private:
    friend int messageBox(const QString&, MsgKind, MsgButtons, int);
    static int answerRecorded(const QString& text, MsgKind kind, MsgButtons buttons,
                              int helpContext);
};

// The real dialog behind messageBox(). Enter presses OK or Yes; Esc presses
// Cancel or No, and OK when it is the only button; closing the box from its
// title bar counts as Cancel.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(const QString& text, MsgKind kind, MsgButtons buttons, QWidget* parent = nullptr);
    int result() const { return m_result; }
    QList<QPushButton*> buttons() const { return m_buttons; }
    QLabel* textLabel() const { return m_textLabel; }
    int exec() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finishWith(int result);
    QList<QPushButton*> m_buttons;
    QLabel* m_textLabel = nullptr;
    bool m_finished = false;
    int m_result = mrCancel;
    int m_enterResult = mrOk;
    int m_escResult = mrCancel;
};

} // namespace vel
