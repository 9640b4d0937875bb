// SPDX-License-Identifier: GPL-3.0-or-later
// The window around the pages: its look, the keys, and the commands, each of
// which runs the session's and draws what it changed.
#include "practice/PracticeForm.h"

#include "app/PicForm.h"
#include "platform/ErrorReport.h"
#include "platform/Look.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"

#include <QCloseEvent>
#include <QIcon>
#include <QShortcut>
#include <QVBoxLayout>

namespace vel::practice {
namespace {

constexpr unsigned wrongSound = 0x30; // the exclamation
constexpr unsigned rightSound = 0;    // the default beep

} // namespace

PracticeForm::PracticeForm(const StudyPool& pool, Study& study, const QString& programDir,
                           QWidget* parent)
    : QWidget(parent), m_session(pool, study), m_programDir(programDir) {
    setObjectName(QStringLiteral("PracticeForm"));
    setWindowTitle(QStringLiteral("Velmora practice - %1").arg(pool.name));
    setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png")));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::btnFace);
    palette.setColor(QPalette::WindowText, colors::black);
    palette.setColor(QPalette::Button, colors::btnFace);
    palette.setColor(QPalette::ButtonText, colors::black);
    setPalette(palette);
    setFont(systemFont(true));

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 7, 5);
    layout->addWidget(Pages);
    buildStartPage();
    buildQuestionPage();
    buildResultPage();
    buildKeys();
    showStart();
}

PracticeForm::~PracticeForm() = default;

void PracticeForm::setDrillCount(int count) {
    m_session.setDrillCount(count);
    if (m_session.mode() == PracticeSession::Mode::Start)
        showStart(); // the page names the drill's length
}

void PracticeForm::setPicForm(TPicForm* form) {
    m_picForm = form;
    if (m_picForm)
        m_picForm->setMainWindow(this);
}

void PracticeForm::buildKeys() {
    auto key = [this](const QKeySequence& sequence, std::function<void()> command) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [command = std::move(command)] { runCommand(command); });
    };
    for (int n = 1; n <= 4; ++n) {
        key(QKeySequence(Qt::Key_A + n - 1), [this, n] { answer(n); });
        key(QKeySequence(Qt::Key_1 + n - 1), [this, n] { answer(n); });
    }
    key(QKeySequence(Qt::Key_Return), [this] {
        if (m_session.enterFinishes())
            finishExam();
        else if (m_session.mode() == PracticeSession::Mode::Result &&
                 MissedList->currentRow() >= 0 && MissedList->hasFocus())
            openMissed(MissedList->currentRow());
        else
            goOn();
    });
    key(QKeySequence(Qt::Key_Enter), [this] {
        if (m_session.enterFinishes())
            finishExam();
        else
            goOn();
    });
    key(QKeySequence(Qt::Key_Right), [this] { goOn(); });
    key(QKeySequence(Qt::Key_Left), [this] { goBack(); });
    key(QKeySequence(Qt::Key_F), [this] { showFigure(); });
    key(QKeySequence(Qt::Key_Delete), [this] { clearAnswer(); });
    key(QKeySequence(Qt::Key_Escape), [this] {
        switch (m_session.mode()) {
        case PracticeSession::Mode::Reviewing:
            returnToResult();
            break;
        case PracticeSession::Mode::Drill:
        case PracticeSession::Mode::Exam:
            endSession();
            break;
        case PracticeSession::Mode::Result:
            showStart();
            break;
        case PracticeSession::Mode::Start:
            break;
        }
    });
}

void PracticeForm::run(const PracticeSession::Reply& reply) {
    if (!reply.notice.isEmpty())
        messageBox(reply.notice, MsgKind::Information, MsgButtons::OK);
    if (reply.changed)
        draw();
}

void PracticeForm::draw() {
    const bool anew = m_session.showing() != m_drawn;
    m_drawn = m_session.showing();
    switch (m_session.mode()) {
    case PracticeSession::Mode::Start:
        drawStart();
        break;
    case PracticeSession::Mode::Result:
        drawResult(anew);
        break;
    case PracticeSession::Mode::Drill:
    case PracticeSession::Mode::Exam:
    case PracticeSession::Mode::Reviewing:
        drawQuestion(anew);
        break;
    }
}

void PracticeForm::showStart() {
    run(m_session.showStart());
}

void PracticeForm::startDrill() {
    run(m_session.startDrill());
}

void PracticeForm::startExam() {
    run(m_session.startExam());
}

void PracticeForm::answer(int n) {
    const PracticeSession::Answered answered = m_session.answer(n);
    if (answered.graded)
        messageBeep(*answered.graded ? rightSound : wrongSound);
    run(answered);
}

void PracticeForm::goOn() {
    run(m_session.goOn());
}

void PracticeForm::goBack() {
    run(m_session.goBack());
}

void PracticeForm::clearAnswer() {
    run(m_session.clearAnswer());
}

void PracticeForm::finishExam() {
    const QString ask = m_session.finishQuestion();
    if (!ask.isEmpty() && messageBox(ask, MsgKind::Confirmation, MsgButtons::YesNo) != mrYes)
        return;
    run(m_session.finishExam());
}

bool PracticeForm::endSession() {
    const QString ask = m_session.endQuestion();
    if (ask.isEmpty())
        return true;
    if (messageBox(ask, MsgKind::Confirmation, MsgButtons::YesNo) != mrYes)
        return false;
    run(m_session.endSession());
    return true;
}

void PracticeForm::openMissed(int row) {
    run(m_session.openMissed(row));
}

void PracticeForm::returnToResult() {
    run(m_session.returnToResult());
}

void PracticeForm::showFigure() {
    if (!m_session.questionShown() || m_figure.isNull() || !m_picForm)
        return;
    m_picForm->setPicture(m_figure);
    bringToFront(m_picForm);
    hide();
}

void PracticeForm::closeEvent(QCloseEvent* event) {
    if (!endSession()) {
        event->ignore();
        return;
    }
    if (m_picForm)
        m_picForm->hide();
    event->accept();
}

} // namespace vel::practice
