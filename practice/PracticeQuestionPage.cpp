// SPDX-License-Identifier: GPL-3.0-or-later
// The question page: the place and the two titles, the question with its
// answer buttons and the figure beside it when the window is wide enough,
// and the row of the status and the buttons of the session under way.
#include "app/FigureFile.h"
#include "app/PicForm.h"
#include "format/FigureName.h"
#include "platform/ErrorReport.h"
#include "platform/MessageBox.h"
#include "practice/PracticeControls.h"
#include "practice/PracticeForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vel::practice {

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
        b->setText(QLatin1Char('&') + answerLetter(n));
        b->setHint(QStringLiteral("Answer %1").arg(answerLetter(n)));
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

BitBtn* PracticeForm::answerButton(int n) const {
    BitBtn* const b[] = {ABitBtn, BBitBtn, CBitBtn, DBitBtn};
    return n >= 1 && n <= 4 ? b[n - 1] : nullptr;
}

Label* PracticeForm::answerLabel(int n) const {
    Label* const l[] = {AText, BText, CText, DText};
    return n >= 1 && n <= 4 ? l[n - 1] : nullptr;
}

void PracticeForm::drawQuestion(bool anew) {
    const QuestionView v = m_session.questionView();
    PlaceText->setCaption(v.place);
    if (anew) {
        SubEleText->setCaption(v.subelement);
        GroupText->setCaption(v.group);
        QText->setCaption(v.text);
        for (int n = 1; n <= 4; ++n)
            answerLabel(n)->setCaption(v.answers[static_cast<size_t>(n - 1)]);
        loadFigure(m_session.pool().questions[v.question]);
        FigButton->setVisible(!m_figure.isNull());
        SideFigure->setPicture(m_figure);
        placeSideFigure();
        Pages->setCurrentWidget(QuestionPage);
        QuestionScroll->verticalScrollBar()->setValue(0);
    }
    for (int n = 1; n <= 4; ++n) {
        answerLabel(n)->setFontColor(n == v.rightMarked   ? colors::red
                                     : n == v.wrongMarked ? colors::gray
                                                          : colors::black);
        answerButton(n)->setEnabled(v.answering);
        answerButton(n)->setCheckable(v.choosing);
        answerButton(n)->setChecked(v.choosing && n == v.chosen);
    }
    StatusText->setCaption(v.status);
    StatusText->show();
    const std::pair<PushButton*, ButtonView> buttons[] = {
        {PrevButton, v.back},     {NextButton, v.next}, {ClearButton, v.blank},
        {FinishButton, v.finish}, {EndButton, v.end},   {ReturnButton, v.result}};
    for (const auto& [b, view] : buttons) {
        b->setVisible(view.shown);
        b->setEnabled(view.enabled);
    }
    switch (v.focus) {
    case QuestionView::Focus::Unchanged:
        break;
    case QuestionView::Focus::FirstAnswer:
        ABitBtn->setFocus();
        break;
    case QuestionView::Focus::Next:
        NextButton->setFocus();
        break;
    case QuestionView::Focus::Result:
        ReturnButton->setFocus();
        break;
    }
}

void PracticeForm::loadFigure(const StudyQuestion& question) {
    // The figure, when the question names one: loaded now, as the window
    // does, and its report shown at once when it cannot be.
    m_figure = QImage();
    const FigurePhrase phrase = findFigurePhrase(question.text, m_session.pool().letter);
    if (phrase.name > 0) {
        const FigureLoad load = loadFigureFile(m_programDir, question.text, phrase.name);
        if (load.loaded())
            m_figure = load.image;
        else
            messageBox(load.message, MsgKind::Information, MsgButtons::OK);
    }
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

} // namespace vel::practice
