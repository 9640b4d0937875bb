// SPDX-License-Identifier: GPL-3.0-or-later
// The start page: the pool, the chance of passing and its trend, the
// questions due, what is wrong with the journal, the two sessions, and how
// good the figures have been for the learner.
#include "platform/ErrorReport.h"
#include "practice/PracticeControls.h"
#include "practice/PracticeForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vel::practice {

void PracticeForm::buildStartPage() {
    StartPage = named(new QWidget(Pages), "StartPage");
    const PageFrame frame = pageFrame(StartPage, "StartOuterPanel");
    auto* inner = plain(frame.band, "StartInnerPanel");
    frame.bandLayout->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 10, 12, 10);
    innerLayout->setSpacing(8);
    PoolTitleText = textLabel(inner, "PoolTitleText", systemFont(true));
    ChanceText = textLabel(inner, "ChanceText", arialFont());
    TrendText = textLabel(inner, "TrendText", arialFont());
    DueText = textLabel(inner, "DueText", arialFont());
    ProblemText = textLabel(inner, "ProblemText", arialFont());
    ChoicesText = textLabel(inner, "ChoicesText", arialFont());
    CheckText = textLabel(inner, "CheckText", arialFont());
    for (Label* l :
         {PoolTitleText, ChanceText, TrendText, DueText, ProblemText, ChoicesText, CheckText})
        innerLayout->addWidget(l);
    innerLayout->addStretch(1);
    frame.page->addWidget(frame.band, 1);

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
    frame.page->addLayout(row);
    Pages->addWidget(StartPage);

    connect(DrillButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { startDrill(); }); });
    connect(ExamButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { startExam(); }); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

void PracticeForm::drawStart() {
    const StartView v = m_session.startView();
    PoolTitleText->setCaption(v.title);
    ChanceText->setCaption(v.chance);
    TrendText->setCaption(v.trend);
    DueText->setCaption(v.due);
    ProblemText->setCaption(v.problems);
    ProblemText->setVisible(!v.problems.isEmpty());
    ChoicesText->setCaption(v.choices);
    CheckText->setCaption(v.check);
    CheckText->setVisible(!v.check.isEmpty());
    DrillButton->setEnabled(v.canDrill);
    ExamButton->setEnabled(v.canExam);
    Pages->setCurrentWidget(StartPage);
    DrillButton->setFocus();
}

} // namespace vel::practice
