// SPDX-License-Identifier: GPL-3.0-or-later
// The question page: the session's heading, the place and the two titles,
// the question with its answer buttons and the grade in words, the figure
// at the resolution of its source beside the question or below it, and the
// row of the status and the buttons of the session under way.
#include "app/FigureFile.h"
#include "app/PicForm.h"
#include "format/FigureName.h"
#include "platform/ErrorReport.h"
#include "platform/MessageBox.h"
#include "practice/PracticeControls.h"
#include "practice/PracticeForm.h"
#include "session/PageLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vel::practice {

void ScaledFigure::setPicture(const QImage& picture) {
    m_picture = picture;
    m_scaled = QImage();
    update();
}

const QImage& ScaledFigure::drawn() {
    if (m_scaled.size() != size() && !m_picture.isNull() && !size().isEmpty())
        m_scaled = m_picture.size() == size()
                       ? m_picture
                       : m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaled;
}

void ScaledFigure::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), drawn());
}

void PracticeForm::buildQuestionPage() {
    QuestionPage = named(new QWidget(Pages), "QuestionPage");
    QuestionPage->setAccessibleName(QStringLiteral("Question page"));
    auto* page = new QVBoxLayout(QuestionPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(5);

    // Everything above the row of buttons scrolls, should a question with
    // long answers, a figure below it or a zoom need more room than the
    // window has.
    QuestionScroll = named(new QScrollArea(QuestionPage), "QuestionScroll");
    QuestionScroll->setWidgetResizable(true);
    QuestionScroll->setFrameShape(QFrame::NoFrame);
    QuestionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QuestionScroll->installEventFilter(this);
    auto* body = named(new QWidget(QuestionScroll), "QuestionBody");
    m_bodyRow = new QHBoxLayout(body);
    m_bodyRow->setContentsMargins(0, 0, 0, 0);
    m_bodyRow->setSpacing(5);
    m_textColumn = new QVBoxLayout;
    m_textColumn->setSpacing(5);
    m_bodyRow->addLayout(m_textColumn, 1);
    QuestionScroll->setWidget(body);
    page->addWidget(QuestionScroll, 1);

    // The top band: the heading, the place and the two titles.
    TopOuterPanel = bevelled(body, "TopOuterPanel", colors::desktop);
    auto* top = new QVBoxLayout(TopOuterPanel);
    top->setContentsMargins(4, 4, 4, 4);
    Panel1 = plain(TopOuterPanel, "Panel1");
    top->addWidget(Panel1);
    auto* titles = new QVBoxLayout(Panel1);
    titles->setContentsMargins(8, 6, 8, 6);
    titles->setSpacing(2);
    HeadingText = textLabel(Panel1, "HeadingText", arialFont());
    PlaceText = textLabel(Panel1, "PlaceText", systemFont(true));
    SubEleText = textLabel(Panel1, "SubEleText", systemFont(true));
    GroupText = textLabel(Panel1, "GroupText", systemFont(true));
    for (Label* l : {HeadingText, PlaceText, SubEleText, GroupText})
        titles->addWidget(l);
    m_textColumn->addWidget(TopOuterPanel);

    // The middle band: the answer buttons beside the question and answers,
    // and under them the grade in words.
    OuterPanel = bevelled(body, "OuterPanel", colors::desktop);
    auto* grid = new QGridLayout(OuterPanel);
    grid->setContentsMargins(3, 3, 4, 4);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(1);
    // The text area lies behind the question and the answers, which are
    // laid over it; the answer buttons stand on the band's own colour.
    InnerPanel = plain(OuterPanel, "InnerPanel");
    grid->addWidget(InnerPanel, 0, 1, 8, 1);
    QText = named(new FocusLabel(OuterPanel), "QText");
    QText->setFont(arialFont());
    QText->setWordWrap(true);
    QText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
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
        b->setAccessibleDescription(QStringLiteral("Press %1 or %2").arg(answerLetter(n)).arg(n));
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
    VerdictText = textLabel(OuterPanel, "VerdictText", systemFont(true));
    VerdictText->setContentsMargins(8, 4, 8, 4);
    grid->addWidget(VerdictText, 5, 1);
    // Under the grade, the question's explanation and the rule it cites.
    WhyText = textLabel(OuterPanel, "WhyText", arialFont());
    WhyText->setContentsMargins(8, 2, 8, 6);
    grid->addWidget(WhyText, 6, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);
    m_textColumn->addWidget(OuterPanel, 1);

    // The figure, in a band of its own beside the question or below it.
    FigurePanel = bevelled(body, "FigurePanel", colors::desktop);
    auto* figure = new QVBoxLayout(FigurePanel);
    figure->setContentsMargins(4, 4, 4, 4);
    SideFigure = named(new ScaledFigure(FigurePanel), "SideFigure");
    SideFigure->setAccessibleName(QStringLiteral("Figure"));
    figure->addWidget(SideFigure);
    FigurePanel->hide();
    m_bodyRow->addWidget(FigurePanel, 0, Qt::AlignTop);

    // The bottom row.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    StatusText = textLabel(QuestionPage, "StatusText", systemFont(true), colors::btnFace);
    StatusText->setProperty("onBand", true);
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
                       QStringLiteral("Show the figure in the figure window (F)"));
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
    const QuestionView v = m_session->questionView();
    HeadingText->setCaption(v.heading);
    PlaceText->setCaption(v.place);
    if (anew) {
        SubEleText->setCaption(v.subelement);
        GroupText->setCaption(v.group);
        QText->setCaption(v.text);
        for (int n = 1; n <= 4; ++n)
            answerLabel(n)->setCaption(v.answers[static_cast<size_t>(n - 1)]);
        loadFigure(m_session->pool().questions[v.question]);
        FigButton->setVisible(!m_figureBitmap.isNull());
        SideFigure->setPicture(m_figure);
        Pages->setCurrentWidget(QuestionPage);
        placeFigure();
        QuestionScroll->verticalScrollBar()->setValue(0);
        QuestionPage->setAccessibleDescription(v.heading + QLatin1Char('\n') + v.place);
    }
    const QColor text = palette().color(QPalette::Text);
    for (int n = 1; n <= 4; ++n) {
        answerLabel(n)->setFontColor(n == v.rightMarked   ? rightColour()
                                     : n == v.wrongMarked ? wrongColour()
                                                          : text);
        BitBtn* b = answerButton(n);
        b->setEnabled(v.answering);
        b->setCheckable(v.choosing);
        b->setChecked(v.choosing && n == v.chosen);
        // The button is named by its answer, and says what it is once marked.
        const QString& note = v.notes[static_cast<size_t>(n - 1)];
        b->setAccessibleName(v.answerName(n));
        b->setAccessibleDescription(
            note.isEmpty() ? QStringLiteral("Press %1 or %2").arg(answerLetter(n)).arg(n) : note);
    }
    VerdictText->setFontColor(v.wrongMarked ? wrongColour() : v.rightMarked ? rightColour() : text);
    announce(VerdictText, v.verdict);
    VerdictText->setVisible(!v.verdict.isEmpty());
    // The explanation, said after the grade; a line of how to show it
    // again while it is hidden.
    QString why;
    if (v.whyShown) {
        QStringList lines;
        if (!v.why.explanation.isEmpty())
            lines << v.why.explanation;
        if (!v.why.citation.isEmpty())
            lines << v.why.citation;
        lines << QStringLiteral("(%1)").arg(v.whyHint);
        why = lines.join(QLatin1Char('\n'));
    } else if (!v.whyHint.isEmpty()) {
        why = QStringLiteral("(%1)").arg(v.whyHint);
    }
    announce(WhyText, why);
    WhyText->setVisible(!why.isEmpty());
    StatusText->setCaption(v.status);
    StatusText->show();
    // The question takes the focus before the buttons change, so that it
    // does not pass over a button being disabled on the way.
    if (v.focus == QuestionView::Focus::Question)
        QText->setFocus();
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
    case QuestionView::Focus::Question:
        QText->setFocus();
        break;
    case QuestionView::Focus::Next:
        NextButton->setFocus();
        break;
    case QuestionView::Focus::Finish:
        FinishButton->setFocus();
        break;
    case QuestionView::Focus::Result:
        ReturnButton->setFocus();
        break;
    }
}

void PracticeForm::loadFigure(const StudyQuestion& question) {
    // The figure, when the question names one: loaded now, as the window
    // does, and its report shown at once when it cannot be; drawn from the
    // picture at its source's resolution where the folder has one.
    m_figure = QImage();
    m_figureBitmap = QImage();
    const FigurePhrase phrase = findFigurePhrase(question.text, m_session->pool().letter);
    if (phrase.name > 0) {
        const FigureLoad load = loadFigureFile(m_programDir, question.text, phrase.name);
        if (load.loaded())
            m_figureBitmap = load.image;
        else
            tell(load.message, MsgKind::Information, MsgButtons::OK);
        const QImage source = loadFigureSource(m_programDir, question.text, phrase.name);
        m_figure = source.isNull() ? m_figureBitmap : source;
    }
    SideFigure->setAccessibleDescription(
        phrase.name > 0 ? QStringLiteral("Figure %1").arg(figureName(question.text, phrase.name))
                        : QString());
}

void PracticeForm::placeFigure() {
    // Beside the question where the text keeps its width, else below the
    // answers; as large as the room there lets it be, zoomed.
    const int buttons = ABitBtn->width() + 16;
    const int bar = QuestionScroll->verticalScrollBar()->sizeHint().width();
    const QSize room(QuestionScroll->width() - bar - buttons - 10, QuestionScroll->height() - 10);
    const FigurePlace place = practice::placeFigure(room, m_figure.size(), m_zoom);
    m_figureBeside = place.beside;
    m_bodyRow->removeWidget(FigurePanel);
    m_textColumn->removeWidget(FigurePanel);
    if (place.size.isEmpty()) {
        FigurePanel->hide();
        return;
    }
    SideFigure->setFixedSize(place.size);
    FigurePanel->setFixedSize(place.size + QSize(8, 8));
    if (place.beside)
        m_bodyRow->addWidget(FigurePanel, 0, Qt::AlignTop);
    else
        m_textColumn->insertWidget(2, FigurePanel, 0, Qt::AlignLeft);
    FigurePanel->show();
}

bool PracticeForm::eventFilter(QObject* watched, QEvent* event) {
    // The figure follows the room its page has.
    if (watched == QuestionScroll && event->type() == QEvent::Resize &&
        Pages->currentWidget() == QuestionPage)
        placeFigure();
    return QWidget::eventFilter(watched, event);
}

} // namespace vel::practice
