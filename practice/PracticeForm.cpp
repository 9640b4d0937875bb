// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/PracticeForm.h"

#include "app/FigureFile.h"
#include "app/PicForm.h"
#include "format/FigureName.h"
#include "platform/ErrorReport.h"
#include "platform/Look.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "study/Readiness.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace vel::practice {
namespace {

constexpr unsigned wrongSound = 0x30; // the exclamation
constexpr unsigned rightSound = 0;    // the default beep
constexpr qsizetype shownProblems = 3;

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label that wraps its text and grows with it in a layout.
Label* textLabel(QWidget* parent, const char* name, const QFont& font,
                 const QColor& background = colors::white) {
    auto* label = named(new Label(parent), name);
    label->setFont(font);
    label->setBackground(background);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

Panel* bevelled(QWidget* parent, const char* name, const QColor& color) {
    auto* panel = named(new Panel(parent), name);
    panel->setBevels(Panel::Bevel::Raised, Panel::Bevel::Lowered, 2, true);
    panel->setColor(color);
    return panel;
}

Panel* plain(QWidget* parent, const char* name) {
    auto* panel = named(new Panel(parent), name);
    panel->setBevels(Panel::Bevel::None, Panel::Bevel::None, 1, false);
    panel->setColor(colors::white);
    return panel;
}

// A push button with its caption, its tooltip and the name read out.
PushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = named(new PushButton(caption, parent), name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setMinimumSize(89, 33);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setAutoDefault(false);
    return b;
}

QString letter(int n) {
    return QString(QChar(u'A' + n - 1));
}

} // namespace

PracticeForm::PracticeForm(const StudyPool& pool, Study& study, const QString& programDir,
                           QWidget* parent)
    : QWidget(parent), m_pool(pool), m_study(study), m_programDir(programDir),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
    setObjectName(QStringLiteral("PracticeForm"));
    setWindowTitle(QStringLiteral("Velmora practice - %1").arg(m_pool.name));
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

    Pages = named(new QStackedWidget(this), "Pages");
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
    m_drillCount = count;
    if (m_mode == Mode::Start)
        showStart(); // the page names the drill's length
}

void PracticeForm::setPicForm(TPicForm* form) {
    m_picForm = form;
    if (m_picForm)
        m_picForm->setMainWindow(this);
}

void PracticeForm::buildStartPage() {
    StartPage = named(new QWidget(Pages), "StartPage");
    auto* page = new QVBoxLayout(StartPage);
    page->setContentsMargins(0, 0, 0, 0);
    auto* outer = bevelled(StartPage, "StartOuterPanel", colors::desktop);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(4, 4, 4, 4);
    auto* inner = plain(outer, "StartInnerPanel");
    outerLayout->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 10, 12, 10);
    innerLayout->setSpacing(8);
    PoolTitleText = textLabel(inner, "PoolTitleText", systemFont(true));
    ChanceText = textLabel(inner, "ChanceText", arialFont());
    TrendText = textLabel(inner, "TrendText", arialFont());
    DueText = textLabel(inner, "DueText", arialFont());
    ProblemText = textLabel(inner, "ProblemText", arialFont());
    ChoicesText = textLabel(inner, "ChoicesText", arialFont());
    for (Label* l : {PoolTitleText, ChanceText, TrendText, DueText, ProblemText, ChoicesText})
        innerLayout->addWidget(l);
    innerLayout->addStretch(1);
    page->addWidget(outer, 1);

    auto* row = new QHBoxLayout;
    DrillButton =
        button(StartPage, "DrillButton", QStringLiteral("&Drill"),
               QStringLiteral("Drill the questions due, then those missed, then new ones"));
    ExamButton = button(StartPage, "ExamButton", QStringLiteral("Practice &exam"),
                        QStringLiteral("Sit a practice exam: one question from each group"));
    CloseButton = button(StartPage, "CloseButton", QStringLiteral("&Close"),
                         QStringLiteral("Close the practice window"));
    ExamButton->setMinimumWidth(130);
    row->addWidget(DrillButton);
    row->addWidget(ExamButton);
    row->addStretch(1);
    row->addWidget(CloseButton);
    page->addLayout(row);
    Pages->addWidget(StartPage);

    connect(DrillButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { startDrill(); }); });
    connect(ExamButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { startExam(); }); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

void PracticeForm::buildQuestionPage() {
    QuestionPage = named(new QWidget(Pages), "QuestionPage");
    auto* page = new QVBoxLayout(QuestionPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(5);

    // Everything above the row of buttons scrolls, should a question with
    // long answers ever need more room than the window has.
    QuestionScroll = named(new QScrollArea(QuestionPage), "QuestionScroll");
    QuestionScroll->setWidgetResizable(true);
    QuestionScroll->setFrameShape(QFrame::NoFrame);
    QuestionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = named(new QWidget(QuestionScroll), "QuestionBody");
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(5);
    QuestionScroll->setWidget(body);
    page->addWidget(QuestionScroll, 1);

    // The top band: the place and the two titles.
    TopOuterPanel = bevelled(body, "TopOuterPanel", colors::desktop);
    auto* top = new QVBoxLayout(TopOuterPanel);
    top->setContentsMargins(4, 4, 4, 4);
    Panel1 = plain(TopOuterPanel, "Panel1");
    top->addWidget(Panel1);
    auto* titles = new QVBoxLayout(Panel1);
    titles->setContentsMargins(8, 6, 8, 6);
    titles->setSpacing(2);
    PlaceText = textLabel(Panel1, "PlaceText", systemFont(true));
    SubEleText = textLabel(Panel1, "SubEleText", systemFont(true));
    GroupText = textLabel(Panel1, "GroupText", systemFont(true));
    titles->addWidget(PlaceText);
    titles->addWidget(SubEleText);
    titles->addWidget(GroupText);
    bodyLayout->addWidget(TopOuterPanel);

    // The middle band: the answer buttons beside the question and answers,
    // and the figure beside them when the window is wide enough.
    OuterPanel = bevelled(body, "OuterPanel", colors::desktop);
    auto* grid = new QGridLayout(OuterPanel);
    grid->setContentsMargins(3, 3, 4, 4);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(1);
    // The white area lies behind the question and the answers, which are
    // laid over it; the answer buttons stand on the band's own colour.
    InnerPanel = plain(OuterPanel, "InnerPanel");
    grid->addWidget(InnerPanel, 0, 1, 6, 2);
    QText = textLabel(OuterPanel, "QText", arialFont());
    QText->setContentsMargins(8, 3, 8, 3);
    grid->addWidget(QText, 0, 1);
    const char* buttonNames[] = {"ABitBtn", "BBitBtn", "CBitBtn", "DBitBtn"};
    const char* labelNames[] = {"AText", "BText", "CText", "DText"};
    BitBtn* buttons[4];
    Label* labels[4];
    for (int n = 1; n <= 4; ++n) {
        auto* b = named(new BitBtn(OuterPanel), buttonNames[n - 1]);
        b->setText(QLatin1Char('&') + letter(n));
        b->setHint(QStringLiteral("Answer %1").arg(letter(n)));
        b->setFixedWidth(30);
        b->setMinimumHeight(33);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setAutoDefault(false);
        // All four answers in one weight: the main window draws its first
        // answer regular, and in a drill or an exam a weight of its own would
        // read as a hint.
        auto* l = textLabel(OuterPanel, labelNames[n - 1], systemFont(true));
        l->setContentsMargins(8, 2, 8, 2);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setMinimumHeight(33);
        grid->addWidget(b, n, 0);
        grid->addWidget(l, n, 1);
        buttons[n - 1] = b;
        labels[n - 1] = l;
        connect(b, &QPushButton::clicked, this,
                [this, n] { runCommand([this, n] { answer(n); }); });
    }
    ABitBtn = buttons[0];
    BBitBtn = buttons[1];
    CBitBtn = buttons[2];
    DBitBtn = buttons[3];
    AText = labels[0];
    BText = labels[1];
    CText = labels[2];
    DText = labels[3];
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    SideFigure = named(new FigureImage(OuterPanel), "SideFigure");
    SideFigure->hide();
    grid->addWidget(SideFigure, 0, 2, 6, 1, Qt::AlignTop | Qt::AlignRight);
    bodyLayout->addWidget(OuterPanel, 1);

    // The bottom row.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    StatusText = textLabel(QuestionPage, "StatusText", systemFont(true), colors::btnFace);
    StatusText->setWordWrap(false);
    StatusText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    PrevButton = button(QuestionPage, "PrevButton", QStringLiteral("Back"),
                        QStringLiteral("Previous question (Left arrow)"));
    NextButton = button(QuestionPage, "NextButton", QStringLiteral("Next"),
                        QStringLiteral("Next question (Enter or Right arrow)"));
    ClearButton = button(QuestionPage, "ClearButton", QStringLiteral("Blank"),
                         QStringLiteral("Leave this question blank (Delete)"));
    FigButton = button(QuestionPage, "FigButton", QStringLiteral("Figure"),
                       QStringLiteral("Show the figure (F)"));
    FinishButton = button(QuestionPage, "FinishButton", QStringLiteral("Finish"),
                          QStringLiteral("Grade the exam"));
    EndButton = button(QuestionPage, "EndButton", QStringLiteral("End"),
                       QStringLiteral("End this session (Esc)"));
    ReturnButton = button(QuestionPage, "ReturnButton", QStringLiteral("Result"),
                          QStringLiteral("Back to the result (Esc)"));
    for (PushButton* b :
         {PrevButton, NextButton, ClearButton, FigButton, FinishButton, EndButton, ReturnButton})
        b->setFixedWidth(qMax(72, b->sizeHint().width()));
    row->addWidget(StatusText);
    row->addStretch(1);
    for (PushButton* b :
         {FigButton, ClearButton, PrevButton, NextButton, FinishButton, EndButton, ReturnButton})
        row->addWidget(b);
    page->addLayout(row);
    Pages->addWidget(QuestionPage);

    connect(PrevButton, &QPushButton::clicked, this, [this] { runCommand([this] { goBack(); }); });
    connect(NextButton, &QPushButton::clicked, this, [this] { runCommand([this] { goOn(); }); });
    connect(ClearButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { clearAnswer(); }); });
    connect(FigButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { showFigure(); }); });
    connect(FinishButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { finishExam(); }); });
    connect(EndButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { endSession(); }); });
    connect(ReturnButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { returnToResult(); }); });
}

void PracticeForm::buildResultPage() {
    ResultPage = named(new QWidget(Pages), "ResultPage");
    auto* page = new QVBoxLayout(ResultPage);
    page->setContentsMargins(0, 0, 0, 0);
    auto* outer = bevelled(ResultPage, "ResultOuterPanel", colors::desktop);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(4, 4, 4, 4);
    // The scores of ten sub-elements with long titles and the list of what
    // was missed may need more room than the smallest window has: the page
    // scrolls then, and nothing is cut off.
    ResultScroll = named(new QScrollArea(outer), "ResultScroll");
    ResultScroll->setWidgetResizable(true);
    ResultScroll->setFrameShape(QFrame::NoFrame);
    ResultScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outerLayout->addWidget(ResultScroll);
    auto* inner = plain(ResultScroll, "ResultInnerPanel");
    ResultScroll->setWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 8, 12, 8);
    innerLayout->setSpacing(4);
    ResultTitle = textLabel(inner, "ResultTitle", systemFont(true));
    ScoreText = textLabel(inner, "ScoreText", arialFont());
    PassMarkText = textLabel(inner, "PassMarkText", arialFont());
    VerdictText = textLabel(inner, "VerdictText", systemFont(true));
    SubelementText = textLabel(inner, "SubelementText", arialFont());
    MissedTitle = textLabel(inner, "MissedTitle", systemFont(true));
    for (Label* l :
         {ResultTitle, ScoreText, PassMarkText, VerdictText, SubelementText, MissedTitle})
        innerLayout->addWidget(l);
    MissedList = named(new QListWidget(inner), "MissedList");
    MissedList->setFont(arialFont());
    MissedList->setWordWrap(true);
    MissedList->setToolTip(QStringLiteral("Enter or double-click opens the question"));
    MissedList->setAccessibleName(QStringLiteral("Questions missed"));
    MissedList->setMinimumHeight(120);
    innerLayout->addWidget(MissedList, 1);
    ChanceAfterText = textLabel(inner, "ChanceAfterText", arialFont());
    innerLayout->addWidget(ChanceAfterText);
    page->addWidget(outer, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    DoneButton = button(ResultPage, "DoneButton", QStringLiteral("&Done"),
                        QStringLiteral("Back to the start page"));
    row->addWidget(DoneButton);
    page->addLayout(row);
    Pages->addWidget(ResultPage);

    connect(DoneButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { showStart(); }); });
    connect(MissedList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        runCommand([this, item] { openMissed(MissedList->row(item)); });
    });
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
        if (m_mode == Mode::Exam && m_exam && m_examShown == m_exam->count() - 1)
            finishExam();
        else if (m_mode == Mode::Result && MissedList->currentRow() >= 0 && MissedList->hasFocus())
            openMissed(MissedList->currentRow());
        else
            goOn();
    });
    key(QKeySequence(Qt::Key_Enter), [this] {
        if (m_mode == Mode::Exam && m_exam && m_examShown == m_exam->count() - 1)
            finishExam();
        else
            goOn();
    });
    key(QKeySequence(Qt::Key_Right), [this] { goOn(); });
    key(QKeySequence(Qt::Key_Left), [this] { goBack(); });
    key(QKeySequence(Qt::Key_F), [this] { showFigure(); });
    key(QKeySequence(Qt::Key_Delete), [this] { clearAnswer(); });
    key(QKeySequence(Qt::Key_Escape), [this] {
        if (m_mode == Mode::Reviewing)
            returnToResult();
        else if (m_mode == Mode::Drill || m_mode == Mode::Exam)
            endSession();
        else if (m_mode == Mode::Result)
            showStart();
    });
}

QDate PracticeForm::today() const {
    return m_clock().toUTC().date();
}

QString PracticeForm::chanceText(double chance) const {
    return oneDecimal(chance * 100.0) + QLatin1Char('%');
}

BitBtn* PracticeForm::answerButton(int n) const {
    BitBtn* const b[] = {ABitBtn, BBitBtn, CBitBtn, DBitBtn};
    return n >= 1 && n <= 4 ? b[n - 1] : nullptr;
}

Label* PracticeForm::answerLabel(int n) const {
    Label* const l[] = {AText, BText, CText, DText};
    return n >= 1 && n <= 4 ? l[n - 1] : nullptr;
}

void PracticeForm::showStart() {
    m_mode = Mode::Start;
    m_drill.reset();
    m_exam.reset();
    m_grade.reset();
    const QDate day = today();
    PoolTitleText->setCaption(m_pool.name);
    ChanceText->setCaption(QStringLiteral("Chance of passing today: %1")
                               .arg(chanceText(m_study.chanceOfPassing(day))));
    if (const std::optional<Study::Earlier> before = m_study.chanceBefore(day)) {
        const double now = m_study.chanceOfPassing(day);
        const double points = (now - before->chance) * 100.0;
        const QString amount = oneDecimal(std::abs(points));
        const QString since =
            QStringLiteral("since %1 (%2)")
                .arg(before->day.toString(Qt::ISODate), chanceText(before->chance));
        if (amount == QLatin1String("0.0"))
            TrendText->setCaption(QStringLiteral("Unchanged ") + since);
        else
            TrendText->setCaption(
                QStringLiteral("%1 %2 points ")
                    .arg(points > 0 ? QStringLiteral("Up") : QStringLiteral("Down"), amount) +
                since);
    } else {
        TrendText->setCaption(QStringLiteral("No practice recorded before today"));
    }
    const QList<DrillInput> memory = m_study.memory();
    const auto due = std::count_if(memory.begin(), memory.end(),
                                   [&](const DrillInput& m) { return m.isDueOn(day); });
    DueText->setCaption(
        QStringLiteral("Questions due today: %1 of %2").arg(due).arg(m_pool.questions.size()));
    // The first few problems, so that a journal of many bad lines does not
    // push the page's choices out of the window.
    const QStringList problems = m_study.problems();
    QStringList shown = problems.mid(0, shownProblems);
    if (problems.size() > shownProblems)
        shown << QStringLiteral("... and %1 more").arg(problems.size() - shownProblems);
    ProblemText->setCaption(shown.join(QLatin1Char('\n')));
    ProblemText->setVisible(!problems.isEmpty());
    const int groups = static_cast<int>(m_pool.groups.size());
    ChoicesText->setCaption(
        QStringLiteral("Drill: %1 questions, those due first, then those you missed, then new "
                       "ones; each graded at once, a missed one coming back.\n"
                       "Practice exam: one question from each group, %2 in all, graded at Finish; "
                       "%3 right to pass.\n"
                       "Keys: A to D or 1 to 4 answer, Enter goes on, Esc ends.")
            .arg(m_drillCount)
            .arg(groups)
            .arg(passMark(groups)));
    DrillButton->setEnabled(!m_pool.questions.isEmpty());
    ExamButton->setEnabled(!m_pool.groups.isEmpty());
    Pages->setCurrentWidget(StartPage);
    DrillButton->setFocus();
}

QString PracticeForm::placeText(int question, int k, int of) const {
    return QStringLiteral("%1 \u00B7 %2 of %3")
        .arg(m_pool.questions[question].id)
        .arg(k + 1)
        .arg(of);
}

void PracticeForm::showQuestion(int question, const QString& place) {
    const StudyQuestion& q = m_pool.questions[question];
    m_shownQuestion = question;
    PlaceText->setCaption(place);
    SubEleText->setCaption(m_pool.subelements.value(q.subelement).title);
    GroupText->setCaption(m_pool.groups.value(q.group).title);
    QText->setCaption(q.text);
    for (int n = 1; n <= 4; ++n) {
        answerLabel(n)->setCaption(q.answers[static_cast<size_t>(n - 1)]);
        answerLabel(n)->setFontColor(colors::black);
        answerButton(n)->setEnabled(true);
        answerButton(n)->setCheckable(false);
    }
    // The figure, when the question names one: loaded now, as the window
    // does, and its report shown at once when it cannot be.
    m_figure = QImage();
    const FigurePhrase phrase = findFigurePhrase(q.text, m_pool.letter);
    if (phrase.name > 0) {
        const FigureLoad load = loadFigureFile(m_programDir, q.text, phrase.name);
        if (load.loaded())
            m_figure = load.image;
        else
            messageBox(load.message, MsgKind::Information, MsgButtons::OK);
    }
    FigButton->setVisible(!m_figure.isNull());
    SideFigure->setPicture(m_figure);
    placeSideFigure();
    Pages->setCurrentWidget(QuestionPage);
    QuestionScroll->verticalScrollBar()->setValue(0);
}

bool PracticeForm::figureFitsBeside(int windowWidth, int pictureWidth) {
    // The frames, the button column and the margins take some 60 pixels.
    return windowWidth - pictureWidth - 60 >= sideTextWidth;
}

void PracticeForm::placeSideFigure() {
    // Beside the question when the question and answers keep room enough to
    // be read; behind the Figure button in any case.
    const bool wide = !m_figure.isNull() && figureFitsBeside(width(), m_figure.width());
    SideFigure->setFixedSize(wide ? m_figure.size() : QSize(0, 0));
    SideFigure->setVisible(wide);
}

void PracticeForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (Pages->currentWidget() == QuestionPage)
        placeSideFigure();
}

void PracticeForm::startDrill() {
    if (m_mode != Mode::Start && m_mode != Mode::Result)
        return;
    const QDate day = today();
    const QList<DrillInput> memory = m_study.memory();
    const QList<int> chosen = chooseDrill(memory, day, m_drillCount);
    if (chosen.isEmpty()) {
        // Every question was answered right and none is due yet.
        std::optional<QDate> next;
        for (const DrillInput& m : memory) {
            if (m.due && (!next || *m.due < *next))
                next = m.due;
        }
        messageBox(
            next ? QStringLiteral("Nothing to drill today: no question is due, missed or new. "
                                  "The next is due on %1.")
                       .arg(next->toString(Qt::ISODate))
                 : QStringLiteral("Sorry--the pool holds no questions to drill."),
            MsgKind::Information, MsgButtons::OK);
        return;
    }
    m_exam.reset();
    m_grade.reset();
    m_drill = std::make_unique<Drill>(chosen);
    m_mode = Mode::Drill;
    showDrillPresentation();
}

void PracticeForm::showDrillPresentation() {
    const Drill::Presentation& p = m_drill->shown();
    QString place = placeText(p.question, m_drill->current(), m_drill->count());
    if (p.again)
        place += QStringLiteral(" (again)");
    showQuestion(p.question, place);
    StatusText->setCaption(
        QStringLiteral("Right %1   Wrong %2").arg(m_drill->right()).arg(m_drill->wrong()));
    StatusText->show();
    PrevButton->hide();
    ClearButton->hide();
    FinishButton->hide();
    ReturnButton->hide();
    EndButton->show();
    NextButton->show();
    NextButton->setEnabled(false);
    ABitBtn->setFocus();
}

void PracticeForm::answer(int n) {
    if (m_mode == Mode::Exam) {
        m_exam->setAnswer(m_examShown, n);
        markExamAnswer();
        return;
    }
    if (m_mode != Mode::Drill || m_drill->graded())
        return;
    const StudyQuestion& q = m_pool.questions[m_drill->shown().question];
    const bool right = n == q.key;
    // The answer is in the journal before it is shown as graded; when it
    // cannot be written, it is not graded at all.
    const QString error = m_study.record(m_drill->shown().question, 0, n, right, m_clock());
    if (!error.isEmpty()) {
        messageBox(error + QStringLiteral("\rThe answer is not graded; answer again to retry."),
                   MsgKind::Information, MsgButtons::OK);
        return;
    }
    m_drill->grade(n, q.key);
    if (!right)
        answerLabel(n)->setFontColor(colors::gray);
    answerLabel(q.key)->setFontColor(colors::red);
    messageBeep(right ? rightSound : wrongSound);
    PlaceText->setCaption(
        placeText(m_drill->shown().question, m_drill->current(), m_drill->count()) +
        (m_drill->shown().again ? QStringLiteral(" (again)") : QString()));
    StatusText->setCaption(
        QStringLiteral("Right %1   Wrong %2").arg(m_drill->right()).arg(m_drill->wrong()));
    for (int k = 1; k <= 4; ++k)
        answerButton(k)->setEnabled(false);
    NextButton->setEnabled(true);
    NextButton->setFocus();
}

void PracticeForm::goOn() {
    if (m_mode == Mode::Drill) {
        if (!m_drill->graded())
            return;
        m_drill->next();
        if (m_drill->atEnd())
            showDrillEnd();
        else
            showDrillPresentation();
    } else if (m_mode == Mode::Exam) {
        if (m_examShown + 1 < m_exam->count()) {
            ++m_examShown;
            showExamItem();
        }
    }
}

void PracticeForm::goBack() {
    if (m_mode == Mode::Exam && m_examShown > 0) {
        --m_examShown;
        showExamItem();
    }
}

void PracticeForm::clearAnswer() {
    if (m_mode == Mode::Exam) {
        m_exam->setAnswer(m_examShown, 0);
        markExamAnswer();
    }
}

void PracticeForm::showFigure() {
    if ((m_mode != Mode::Drill && m_mode != Mode::Exam && m_mode != Mode::Reviewing) ||
        m_figure.isNull() || !m_picForm)
        return;
    m_picForm->setPicture(m_figure);
    bringToFront(m_picForm);
    hide();
}

void PracticeForm::showDrillEnd() {
    m_mode = Mode::Result;
    ResultTitle->setCaption(QStringLiteral("Drill done"));
    ScoreText->setCaption(
        QStringLiteral("Right: %1   Wrong: %2").arg(m_drill->right()).arg(m_drill->wrong()));
    PassMarkText->hide();
    VerdictText->hide();
    SubelementText->hide();
    const QList<int> missed = m_drill->missed();
    MissedTitle->setCaption(missed.isEmpty() ? QStringLiteral("No question missed")
                                             : QStringLiteral("Missed:"));
    MissedList->clear();
    for (int q : missed) {
        const StudyQuestion& question = m_pool.questions[q];
        MissedList->addItem(
            QStringLiteral("%1: right answer %2").arg(question.id, letter(question.key)));
    }
    MissedList->setVisible(!missed.isEmpty());
    ChanceAfterText->setCaption(QStringLiteral("Chance of passing today: %1")
                                    .arg(chanceText(m_study.chanceOfPassing(today()))));
    ChanceAfterText->show();
    Pages->setCurrentWidget(ResultPage);
    DoneButton->setFocus();
}

void PracticeForm::startExam() {
    if (m_mode != Mode::Start && m_mode != Mode::Result)
        return;
    std::mt19937_64 random(m_seed ? *m_seed : std::random_device{}());
    const QList<int> drawn = drawExam(m_pool.groupSpans(), random);
    if (drawn.isEmpty()) {
        messageBox(QStringLiteral("Sorry--the pool holds no groups to draw an exam from."),
                   MsgKind::Information, MsgButtons::OK);
        return;
    }
    QList<Exam::Item> items;
    for (int q : drawn)
        items.append({q, m_pool.questions[q].key, m_pool.questions[q].subelement});
    m_drill.reset();
    m_exam = std::make_unique<Exam>(items);
    m_grade.reset();
    m_examShown = 0;
    m_examNumber = 0;
    m_examWritten = 0;
    m_mode = Mode::Exam;
    showExamItem();
}

void PracticeForm::showExamItem() {
    const Exam::Item& item = m_exam->item(m_examShown);
    showQuestion(item.question, placeText(item.question, m_examShown, m_exam->count()));
    StatusText->show();
    PrevButton->show();
    PrevButton->setEnabled(m_examShown > 0);
    NextButton->show();
    NextButton->setEnabled(m_examShown + 1 < m_exam->count());
    ClearButton->show();
    FinishButton->show();
    EndButton->show();
    ReturnButton->hide();
    markExamAnswer();
}

void PracticeForm::markExamAnswer() {
    // No colour: the chosen answer's button stays pressed in, and the row
    // below says which it is.
    const int given = m_exam->answer(m_examShown);
    for (int n = 1; n <= 4; ++n) {
        answerButton(n)->setCheckable(true);
        answerButton(n)->setChecked(n == given);
    }
    StatusText->setCaption(given ? QStringLiteral("Your answer: %1").arg(letter(given))
                                 : QStringLiteral("No answer yet"));
    ClearButton->setEnabled(given != 0);
}

void PracticeForm::finishExam() {
    if (m_mode != Mode::Exam)
        return;
    if (const int blanks = m_exam->blanks(); blanks > 0) {
        const QString text =
            blanks == 1
                ? QStringLiteral("1 question is blank; it counts as wrong.\rFinish the exam?")
                : QStringLiteral("%1 questions are blank; they count as wrong.\rFinish the exam?")
                      .arg(blanks);
        if (messageBox(text, MsgKind::Confirmation, MsgButtons::YesNo) != mrYes)
            return;
    }
    // The exam keeps its number once it has one, so that a Finish after a
    // failed write goes on with the same exam and writes only what is missing.
    if (m_examNumber == 0)
        m_examNumber = m_study.nextExamNumber();
    const QList<int> answered = m_exam->answered();
    const QDateTime when = m_clock();
    for (; m_examWritten < answered.size(); ++m_examWritten) {
        const int k = answered[m_examWritten];
        const Exam::Item& item = m_exam->item(k);
        const int given = m_exam->answer(k);
        const QString error =
            m_study.record(item.question, m_examNumber, given, given == item.key, when);
        if (!error.isEmpty()) {
            messageBox(QStringLiteral("%1\rThe exam is not graded: %2 of its %3 answers are in the "
                                      "journal. Finish again to write the rest.")
                           .arg(error)
                           .arg(m_examWritten)
                           .arg(answered.size()),
                       MsgKind::Information, MsgButtons::OK);
            return;
        }
    }
    m_grade = gradeExam(*m_exam);
    showExamResult();
}

void PracticeForm::showExamResult() {
    m_mode = Mode::Result;
    const ExamGrade& g = *m_grade;
    ResultTitle->setCaption(QStringLiteral("Practice exam %1").arg(m_examNumber));
    ScoreText->setCaption(QStringLiteral("Score: %1 of %2").arg(g.score).arg(g.questions));
    PassMarkText->setCaption(
        QStringLiteral("Pass mark: %1 of %2").arg(g.passMark).arg(g.questions));
    VerdictText->setCaption(g.passed ? QStringLiteral("Passed") : QStringLiteral("Not passed"));
    QStringList lines;
    for (const SubelementScore& s : g.bySubelement)
        lines << QStringLiteral("%1: %2 of %3")
                     .arg(m_pool.subelements.value(s.subelement).title.simplified())
                     .arg(s.right)
                     .arg(s.questions);
    SubelementText->setCaption(lines.join(QLatin1Char('\n')));
    for (Label* l : {PassMarkText, VerdictText, SubelementText})
        l->show();
    MissedTitle->setCaption(g.missed.isEmpty() ? QStringLiteral("No question missed")
                                               : QStringLiteral("Missed (Enter opens one):"));
    MissedList->clear();
    for (int k : g.missed) {
        const Exam::Item& item = m_exam->item(k);
        const StudyQuestion& q = m_pool.questions[item.question];
        const int given = m_exam->answer(k);
        MissedList->addItem(QStringLiteral("%1: right answer %2, %3")
                                .arg(q.id, letter(item.key),
                                     given ? QStringLiteral("yours %1").arg(letter(given))
                                           : QStringLiteral("blank")));
    }
    MissedList->setVisible(!g.missed.isEmpty());
    if (!g.missed.isEmpty())
        MissedList->setCurrentRow(0);
    ChanceAfterText->hide();
    Pages->setCurrentWidget(ResultPage);
    DoneButton->setFocus();
}

void PracticeForm::openMissed(int row) {
    if (m_mode != Mode::Result || row < 0)
        return;
    int question = -1;
    int given = 0;
    QString place;
    if (m_grade && m_exam) {
        if (row >= m_grade->missed.size())
            return;
        const int k = m_grade->missed[row];
        question = m_exam->item(k).question;
        given = m_exam->answer(k);
        place = placeText(question, k, m_exam->count());
    } else if (m_drill) {
        const QList<int> missed = m_drill->missed();
        if (row >= missed.size())
            return;
        question = missed[row];
        place = m_pool.questions[question].id;
    } else {
        return;
    }
    m_mode = Mode::Reviewing;
    showQuestion(question, place);
    const int key = m_pool.questions[question].key;
    if (given && given != key)
        answerLabel(given)->setFontColor(colors::gray);
    answerLabel(key)->setFontColor(colors::red);
    for (int n = 1; n <= 4; ++n)
        answerButton(n)->setEnabled(false);
    StatusText->setCaption(given ? QStringLiteral("Your answer: %1").arg(letter(given))
                                 : (m_grade ? QStringLiteral("Left blank") : QString()));
    StatusText->show();
    for (PushButton* b : {PrevButton, NextButton, ClearButton, FinishButton, EndButton})
        b->hide();
    ReturnButton->show();
    ReturnButton->setFocus();
}

void PracticeForm::returnToResult() {
    if (m_mode != Mode::Reviewing)
        return;
    m_mode = Mode::Result;
    Pages->setCurrentWidget(ResultPage);
    MissedList->setFocus();
}

bool PracticeForm::endSession() {
    if (m_mode == Mode::Drill) {
        if (messageBox(
                QStringLiteral("End this drill? The answers given so far are in the journal."),
                MsgKind::Confirmation, MsgButtons::YesNo) != mrYes)
            return false;
        if (m_drill->right() + m_drill->wrong() > 0)
            showDrillEnd();
        else
            showStart();
        return true;
    }
    if (m_mode == Mode::Exam) {
        const QString text =
            m_examWritten == 0
                ? QStringLiteral("End this practice exam? It is not finished: nothing of it is "
                                 "written to the journal.")
                : QStringLiteral("End this practice exam? It is not finished: %1 of its answers "
                                 "are in the journal, the rest is not written.")
                      .arg(m_examWritten);
        if (messageBox(text, MsgKind::Confirmation, MsgButtons::YesNo) != mrYes)
            return false;
        showStart();
        return true;
    }
    return true;
}

void PracticeForm::closeEvent(QCloseEvent* event) {
    if (m_mode == Mode::Drill || m_mode == Mode::Exam) {
        if (!endSession()) {
            event->ignore();
            return;
        }
    }
    if (m_picForm)
        m_picForm->hide();
    event->accept();
}

} // namespace vel::practice
