// SPDX-License-Identifier: GPL-3.0-or-later
// The window around the pages: its look in the desktop's palette, the keys,
// the zoom, and the commands, each of which runs the session's and draws
// what it changed.
#include "practice/PracticeForm.h"

#include "app/PicForm.h"
#include "app/ProgramIcon.h"
#include "format/FolderTransaction.h"
#include "platform/ErrorReport.h"
#include "platform/Look.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "practice/PracticeControls.h"
#include "session/PageLayout.h"
#include "study/MarkColours.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace vel::practice {
namespace {

constexpr unsigned wrongSound = 0x30; // the exclamation
constexpr unsigned rightSound = 0;    // the default beep

Rgb rgbOf(const QColor& c) {
    return {c.red(), c.green(), c.blue()};
}

QColor colourOf(Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

// The face of a control at 100 %, kept to zoom from.
constexpr char basePixels[] = "velmoraBasePixels";

} // namespace

// Strong focus takes both the Tab key and a click, which a plain label does not accept by itself.
FocusLabel::FocusLabel(QWidget* parent) : Label(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void FocusLabel::paintEvent(QPaintEvent* event) {
    // The label paints first, so that the focus rectangle lies over its background and text.
    Label::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusRect(painter, rect().adjusted(1, 1, -2, -2), palette().color(QPalette::Text));
    }
}

// The order of the steps matters. The pages come before the keys, whose shortcuts connect to
// Pages, and before applyLook, which colours only the panels and labels that exist by then. The
// session comes last, because making it draws the start page, and until then m_session is null.
PracticeForm::PracticeForm(const StudyPool& pool, Study& study, const QString& programDir,
                           QWidget* parent)
    : QWidget(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); }),
      m_programDir(programDir) {
    setObjectName(QStringLiteral("PracticeForm"));
    setWindowIcon(programIcon());
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
    setAutoFillBackground(true);
    setFont(systemFont(true));
    setAccessibleName(QStringLiteral("Velmora practice"));

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 7, 5);
    layout->addWidget(Pages);
    buildStartPage();
    buildQuestionPage();
    buildResultPage();
    buildKeys();
    applyLook();
    // The control with the focus is always in view, also where a page
    // scrolls and the focus moves there without the Tab key.
    m_focusInView =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // The signal is the whole application's: the focus may be in another window, or null
            // when no widget has it. So each scroll area moves only for a widget inside its own
            // contents, and leaves 8 pixels around it.
            for (QScrollArea* scroll : {StartScroll, QuestionScroll, ResultScroll}) {
                if (now && scroll->widget()->isAncestorOf(now))
                    scroll->ensureWidgetVisible(now, 8, 8);
            }
        });
    useSession(pool, study);
}

PracticeForm::~PracticeForm() {
    disconnect(m_focusInView);
}

// The form keeps the clock, the drill's length and the seed itself and hands them to each session
// it makes, so they outlast a change of pool. The scope and the notes are kept by the session
// alone and must be set again afterwards. The study is taken by reference and has to outlive the
// session.
void PracticeForm::useSession(const StudyPool& pool, Study& study) {
    m_session = std::make_unique<PracticeSession>(pool, study);
    m_session->setClock(m_clock);
    m_session->setDrillCount(m_drillCount);
    m_session->setSeed(m_seed);
    setWindowTitle(QStringLiteral("Velmora practice - %1").arg(pool.name));
    if (m_poolEntries.isEmpty()) {
        // No other pool offered: the choice names the one there is.
        const QSignalBlocker quiet(PoolBox);
        PoolBox->clear();
        PoolBox->addItem(pool.name);
        PoolBox->setEnabled(false);
    }
    // Forgets what the previous session last drew, so that an equal number from the new one is not
    // taken for the same page.
    m_drawn = -1;
    showStart();
}

void PracticeForm::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
    m_session->setClock(m_clock);
}

void PracticeForm::setDrillCount(int count) {
    m_drillCount = count;
    m_session->setDrillCount(count);
    if (m_session->mode() == PracticeSession::Mode::Start)
        showStart(); // the page names the drill's length
}

void PracticeForm::setSeed(std::optional<quint64> seed) {
    m_seed = seed;
    m_session->setSeed(seed);
}

// Goes to the present session only; one made later by useSession does not get it.
void PracticeForm::setScope(const DrillScope& scope) {
    m_session->setScope(scope);
    if (m_session->mode() == PracticeSession::Mode::Start)
        showStart();
}

void PracticeForm::setNotes(PoolNotes notes) {
    m_session->setNotes(std::move(notes));
    if (m_session->mode() == PracticeSession::Mode::Start)
        showStart(); // the page names what is wrong with them
}

void PracticeForm::toggleNotes() {
    run(m_session->toggleNotes());
}

void PracticeForm::setPicForm(TPicForm* form) {
    m_picForm = form;
    if (m_picForm)
        m_picForm->setMainWindow(this);
}

// Row k of the box stands for entries[k], which choosePool relies on when it turns a row back into
// an entry. If the pool shown is not among the entries, indexOf gives -1 and the box shows no
// choice. With a single entry, or no way to open another, the box is disabled.
void PracticeForm::setPoolChoice(const QList<int>& entries, int shown,
                                 std::function<OpenedPool(int)> open) {
    m_poolEntries = entries;
    m_openPool = std::move(open);
    // Filling the box moves its current row; blocked, that does not go out as a choice of a pool.
    const QSignalBlocker quiet(PoolBox);
    PoolBox->clear();
    for (int entry : entries)
        PoolBox->addItem(poolOfEntry(entry).name);
    PoolBox->setCurrentIndex(static_cast<int>(entries.indexOf(shown)));
    PoolBox->setEnabled(entries.size() > 1 && m_openPool != nullptr);
}

void PracticeForm::buildKeys() {
    // Makes one shortcut for the whole window, whichever control has the focus, and runs its
    // command through runCommand, as the buttons do.
    auto key = [this](const QKeySequence& sequence, std::function<void()> command) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [command = std::move(command)] { runCommand(command); });
        return shortcut;
    };
    // The answer keys answer only on a question; elsewhere they are the
    // letters typed into the search field.
    for (int n = 1; n <= 4; ++n) {
        // The key codes of letters and digits run in order, so n = 3 gives C and 3, the third
        // answer.
        for (const QKeySequence& k :
             {QKeySequence(Qt::Key_A + n - 1), QKeySequence(Qt::Key_1 + n - 1)}) {
            QShortcut* s = key(k, [this, n] { answer(n); });
            // A disabled shortcut lets its key through to the control with the focus. It starts
            // disabled and follows the page from then on.
            s->setEnabled(false);
            connect(Pages, &QStackedWidget::currentChanged, s,
                    [this, s] { s->setEnabled(Pages->currentWidget() == QuestionPage); });
        }
    }
    // Return is the main key and Enter the one on the number pad; Qt tells them apart, so both are
    // bound.
    key(QKeySequence(Qt::Key_Return), [this] { pressEnter(); });
    key(QKeySequence(Qt::Key_Enter), [this] { pressEnter(); });
    QShortcut* right = key(QKeySequence(Qt::Key_Right), [this] { goOn(); });
    QShortcut* left = key(QKeySequence(Qt::Key_Left), [this] { goBack(); });
    QShortcut* figure = key(QKeySequence(Qt::Key_F), [this] { showFigure(); });
    QShortcut* blank = key(QKeySequence(Qt::Key_Delete), [this] { clearAnswer(); });
    QShortcut* why = key(QKeySequence(Qt::Key_E), [this] { toggleNotes(); });
    // These too are off outside the question page, where the arrows, Delete, F and E belong to the
    // search field and the lists.
    for (QShortcut* s : {right, left, figure, blank, why}) {
        s->setEnabled(false);
        connect(Pages, &QStackedWidget::currentChanged, s,
                [this, s] { s->setEnabled(Pages->currentWidget() == QuestionPage); });
    }
    // Ctrl + is Ctrl = on most keyboards, without the Shift.
    for (const QKeySequence& k :
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        key(k, [this] { zoomIn(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomOut(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { zoomReset(); });
    // Escape goes one level back: from a reviewed question to the result, from the result to the
    // start page, and out of a drill or exam only after endSession has asked. On the start page it
    // does nothing.
    key(QKeySequence(Qt::Key_Escape), [this] {
        switch (m_session->mode()) {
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

// The window's shortcut takes Enter before the focused control sees it, so what the control would
// do is done here. The focus is looked at first, and only when nothing there takes the key does
// Enter move the session on.
void PracticeForm::pressEnter() {
    QWidget* focus = focusWidget();
    // A disabled or hidden button that still has the focus is passed over, and Enter falls through
    // to the last step.
    if (auto* b = qobject_cast<QAbstractButton*>(focus); b && b->isEnabled() && b->isVisible()) {
        b->click();
        return;
    }
    if (focus == SearchEdit) {
        search();
        return;
    }
    if (focus == ScopeBox) {
        startDrill();
        return;
    }
    // With no row chosen, currentRow is -1 and the list does not take the key.
    if (auto* list = qobject_cast<QListWidget*>(focus); list && list->currentRow() >= 0) {
        const int row = list->currentRow();
        if (list == MissedList)
            openMissed(row);
        else if (list == FoundList)
            openFound(row);
        else if (list == StudyNextList)
            drillStudyNext(row);
        return;
    }
    if (m_session->enterFinishes())
        finishExam();
    else
        goOn();
}

int PracticeForm::tell(const QString& text, MsgKind kind, MsgButtons buttons) {
    // Waits until the box is closed; the button pressed is what callers compare with mrYes.
    const int answer = messageBox(text, kind, buttons);
    // The keyboard comes back to the window, with no window manager to
    // give it back too.
    if (isVisible())
        activateWindow();
    return answer;
}

// The notice comes first, so the page behind the message stays as it was until the box is closed.
// A reply may carry both a notice and a change, or neither.
void PracticeForm::run(const PracticeSession::Reply& reply) {
    if (!reply.notice.isEmpty())
        tell(reply.notice, MsgKind::Information, MsgButtons::OK);
    if (reply.changed)
        draw();
}

void PracticeForm::draw() {
    // Compared before it is stored. The number is stored before drawing, since drawing a question
    // can open a message box from loadFigure, and a redraw during it then counts as the same page
    // and does not load the figure again.
    const bool anew = m_session->showing() != m_drawn;
    m_drawn = m_session->showing();
    switch (m_session->mode()) {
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
    run(m_session->showStart());
}

void PracticeForm::startDrill() {
    run(m_session->startDrill());
}

void PracticeForm::startExam() {
    run(m_session->startExam());
}

void PracticeForm::answer(int n) {
    // The grade is set only when the answer is graded at once; without one there is no sound. The
    // beep comes before run, so it is heard ahead of any notice and the drawn marks.
    const PracticeSession::Answered answered = m_session->answer(n);
    if (answered.graded)
        messageBeep(*answered.graded ? rightSound : wrongSound);
    run(answered);
}

void PracticeForm::goOn() {
    run(m_session->goOn());
}

void PracticeForm::goBack() {
    run(m_session->goBack());
}

void PracticeForm::clearAnswer() {
    run(m_session->clearAnswer());
}

void PracticeForm::finishExam() {
    const QString ask = m_session->finishQuestion();
    // An empty question means there is nothing to confirm, and the exam is finished without a box.
    // Any answer but Yes leaves it under way.
    if (!ask.isEmpty() && tell(ask, MsgKind::Confirmation, MsgButtons::YesNo) != mrYes)
        return;
    run(m_session->finishExam());
}

// An empty question means there is nothing to ask about: it returns true and leaves the session
// untouched. False means the user chose to stay, which closeEvent uses to keep the window open.
bool PracticeForm::endSession() {
    const QString ask = m_session->endQuestion();
    if (ask.isEmpty())
        return true;
    if (tell(ask, MsgKind::Confirmation, MsgButtons::YesNo) != mrYes)
        return false;
    run(m_session->endSession());
    return true;
}

void PracticeForm::openMissed(int row) {
    run(m_session->openMissed(row));
}

void PracticeForm::returnToResult() {
    run(m_session->returnToResult());
}

void PracticeForm::choosePool(int row) {
    // A pool can be changed only from the start page, so no drill or exam under way loses its
    // session.
    if (row < 0 || row >= m_poolEntries.size() || !m_openPool ||
        m_session->mode() != PracticeSession::Mode::Start)
        return;
    // Opened before anything of the present session is touched, so a refusal leaves the window as
    // it was.
    OpenedPool opened = m_openPool(m_poolEntries[row]);
    if (!opened.ok()) {
        tell(opened.refusal, MsgKind::Information, MsgButtons::OK);
        // The pool shown stays, and so does the choice.
        const QSignalBlocker quiet(PoolBox);
        for (int k = 0; k < m_poolEntries.size(); ++k)
            if (poolOfEntry(m_poolEntries[k]).letter == m_session->pool().letter)
                PoolBox->setCurrentIndex(k);
        return;
    }
    // An import cut short that its reading completed or undid is said.
    if (!opened.told.isEmpty())
        tell(vel::toldSentences(opened.told, u'\r'), MsgKind::Information, MsgButtons::OK);
    // The session is made anew on the study of the pool chosen; the one it
    // had goes after it.
    std::unique_ptr<Study> study = std::move(opened.study);
    useSession(opened.pool, *study);
    // This frees the study of the pool chosen before. It has to follow useSession, which drops the
    // old session holding a reference to it. Moving the pointer does not move the study, so the
    // new session's reference stays good. The study given to the constructor is the caller's and
    // is never freed here.
    m_ownedStudy = std::move(study);
    // After useSession, as the notes go to whichever session is there.
    setNotes(std::move(opened.notes));
    PoolBox->setFocus();
}

void PracticeForm::chooseScope(int row) {
    run(m_session->chooseScope(row));
}

void PracticeForm::drillStudyNext(int row) {
    run(m_session->drillStudyNext(row));
}

void PracticeForm::search() {
    run(m_session->search(SearchEdit->text()));
    // The first match takes the focus, so a second Enter opens it through pressEnter. With none
    // found the focus stays where it was.
    if (FoundList->count() > 0) {
        FoundList->setCurrentRow(0);
        FoundList->setFocus();
    }
}

void PracticeForm::openFound(int row) {
    run(m_session->openFound(row));
}

void PracticeForm::showFigure() {
    // Needs a question on show, a loaded bitmap and a figure window; if one is missing, the key
    // does nothing.
    if (!m_session->questionShown() || m_figureBitmap.isNull() || !m_picForm)
        return;
    m_picForm->setPicture(m_figureBitmap);
    bringToFront(m_picForm);
    hide();
}

void PracticeForm::zoomIn() {
    m_zoom = nextZoom(m_zoom, true);
    applyZoom();
}

void PracticeForm::zoomOut() {
    m_zoom = nextZoom(m_zoom, false);
    applyZoom();
}

void PracticeForm::zoomReset() {
    m_zoom = defaultZoom;
    applyZoom();
}

void PracticeForm::applyZoom() {
    // Every face of the window at the zoom, from its size at 100 %.
    for (QWidget* w : findChildren<QWidget*>()) {
        QFont f = w->font();
        // The size is noted on the widget at its first zoom, and each later zoom starts from that
        // note, so rounding does not add up over many steps. A font set in points has a pixelSize
        // of -1 and counts as 13.
        if (!w->property(basePixels).isValid())
            w->setProperty(basePixels, f.pixelSize() > 0 ? f.pixelSize() : 13);
        // No face goes below 6 pixels, however small the zoom.
        f.setPixelSize(std::max(6, zoomed(w->property(basePixels).toInt(), m_zoom)));
        w->setFont(f);
    }
    for (int n = 1; n <= 4; ++n)
        answerButton(n)->setFixedWidth(zoomed(30, m_zoom));
    for (PushButton* b : findChildren<PushButton*>()) {
        // The answer buttons have had their width set just above.
        if (qobject_cast<BitBtn*>(b))
            continue;
        b->setMinimumHeight(zoomed(33, m_zoom));
        // Equal limits mark a width fixed by setFixedWidth. They are lifted and fixed again at the
        // zoomed 72 pixels, or at the caption's width where that is larger. The limits end up
        // equal once more, so the next zoom finds these buttons again.
        if (b->maximumWidth() == b->minimumWidth()) { // the question page's row
            b->setMinimumWidth(0);
            b->setMaximumWidth(QWIDGETSIZE_MAX);
            b->setFixedWidth(std::max(zoomed(72, m_zoom), b->sizeHint().width()));
        }
    }
    // Last, since the figure's room depends on the width of the answer buttons. On other pages it
    // can wait: a question drawn anew places its figure itself.
    if (Pages->currentWidget() == QuestionPage)
        placeFigure();
}

// Chosen for the base colour, on which the answers are drawn, and worked out at each call, so a
// changed palette needs no stored colour renewed.
QColor PracticeForm::rightColour() const {
    return colourOf(marksOn(rgbOf(palette().color(QPalette::Base))).right);
}

QColor PracticeForm::wrongColour() const {
    return colourOf(marksOn(rgbOf(palette().color(QPalette::Base))).wrong);
}

void PracticeForm::applyLook() {
    // The desktop's palette, light or dark: the bands in its window colour,
    // the text areas in its base colour, the text in its text colours.
    m_applyingLook = true;
    const QPalette& p = palette();
    const QColor window = p.color(QPalette::Window);
    const QColor base = p.color(QPalette::Base);
    for (Panel* panel : findChildren<Panel*>()) {
        // Set by bevelled; a panel without the property reads as false and takes the base colour.
        const bool band = panel->property("band").toBool();
        panel->setColor(band ? window : base);
    }
    for (Label* label : findChildren<Label*>()) {
        const bool onBand = label->property("onBand").toBool();
        label->setBackground(onBand ? window : base);
        label->setFontColor(p.color(onBand ? QPalette::WindowText : QPalette::Text));
    }
    m_applyingLook = false;
}

void PracticeForm::announce(Label* label, const QString& text) {
    // drawQuestion calls this at every redraw; an unchanged text is not read out again.
    if (label->caption() == text)
        return;
    // The new text is a changed name to a screen reader, which reads it out
    // for a label it follows; and an alert, where it listens for those (Qt
    // 6.4 has no announcement event).
    label->setCaption(text);
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void PracticeForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange ||
         event->type() == QEvent::ApplicationPaletteChange) &&
        !m_applyingLook && Pages) {
        // applyLook gives every label the plain text colour, the marked answers and the grade
        // included, so the page is drawn again to bring back their right and wrong colours.
        applyLook();
        if (m_session)
            draw();
    }
}

void PracticeForm::closeEvent(QCloseEvent* event) {
    if (!endSession()) {
        event->ignore();
        return;
    }
    // The figure window is a window of its own and would otherwise stay on the screen.
    if (m_picForm)
        m_picForm->hide();
    event->accept();
}

} // namespace vel::practice
