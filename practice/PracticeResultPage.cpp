// SPDX-License-Identifier: GPL-3.0-or-later
// The result page: a drill's tallies and missed questions and the chance
// of passing after it, or an exam's score, pass mark, verdict, scores by
// sub-element and missed questions, each of which opens.
#include "platform/ErrorReport.h"
#include "practice/PracticeControls.h"
#include "practice/PracticeForm.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vel::practice {

void PracticeForm::buildResultPage() {
    ResultPage = named(new QWidget(Pages), "ResultPage");
    ResultPage->setAccessibleName(QStringLiteral("Result page"));
    const PageFrame frame = pageFrame(ResultPage, "ResultOuterPanel");
    // The scores of ten sub-elements with long titles and the list of what
    // was missed may need more room than the smallest window has: the page
    // scrolls then, and nothing is cut off.
    ResultScroll = named(new QScrollArea(frame.band), "ResultScroll");
    ResultScroll->setWidgetResizable(true);
    ResultScroll->setFrameShape(QFrame::NoFrame);
    ResultScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.bandLayout->addWidget(ResultScroll);
    auto* inner = plain(ResultScroll, "ResultInnerPanel");
    ResultScroll->setWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 8, 12, 8);
    innerLayout->setSpacing(4);
    ResultTitle = textLabel(inner, "ResultTitle", systemFont(true));
    ScoreText = textLabel(inner, "ScoreText", arialFont());
    PassMarkText = textLabel(inner, "PassMarkText", arialFont());
    VerdictLine = textLabel(inner, "VerdictLine", systemFont(true));
    SubelementText = textLabel(inner, "SubelementText", arialFont());
    MissedTitle = textLabel(inner, "MissedTitle", systemFont(true));
    for (Label* l :
         {ResultTitle, ScoreText, PassMarkText, VerdictLine, SubelementText, MissedTitle})
        innerLayout->addWidget(l);
    MissedList = named(new QListWidget(inner), "MissedList");
    MissedList->setFont(arialFont());
    MissedList->setWordWrap(true);
    MissedList->setToolTip(QStringLiteral("Enter or double-click opens the question"));
    MissedList->setAccessibleName(QStringLiteral("Questions missed"));
    MissedList->setAccessibleDescription(MissedList->toolTip());
    MissedList->setMinimumHeight(120);
    innerLayout->addWidget(MissedList, 1);
    ChanceAfterText = textLabel(inner, "ChanceAfterText", arialFont());
    innerLayout->addWidget(ChanceAfterText);
    ResultCheckText = textLabel(inner, "ResultCheckText", arialFont());
    innerLayout->addWidget(ResultCheckText);
    frame.page->addWidget(frame.band, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    DoneButton = button(ResultPage, "DoneButton", QStringLiteral("&Done"),
                        QStringLiteral("Back to the start page"));
    row->addWidget(DoneButton);
    frame.page->addLayout(row);
    Pages->addWidget(ResultPage);

    connect(DoneButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { showStart(); }); });
    connect(MissedList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        runCommand([this, item] { openMissed(MissedList->row(item)); });
    });
}

void PracticeForm::drawResult(bool anew) {
    if (!anew) {
        // Back from a missed question: the list, where the learner was.
        Pages->setCurrentWidget(ResultPage);
        MissedList->setFocus();
        return;
    }
    // What the page says, for a screen reader, and the verdict announced.
    const ResultView v = m_session->resultView();
    ScoreText->setCaption(v.score);
    // An exam's figures; a drill has none of them.
    const QList<std::pair<Label*, QString>> examLines{
        {PassMarkText, v.passMark}, {VerdictLine, v.verdict}, {SubelementText, v.subelements}};
    for (const auto& [label, text] : examLines) {
        label->setCaption(text);
        label->setVisible(!text.isEmpty());
    }
    MissedTitle->setCaption(v.missedTitle);
    MissedList->clear();
    MissedList->addItems(v.missed);
    MissedList->setVisible(!v.missed.isEmpty());
    if (v.missedRow >= 0)
        MissedList->setCurrentRow(v.missedRow);
    ChanceAfterText->setCaption(v.chanceAfter);
    ChanceAfterText->setVisible(!v.chanceAfter.isEmpty());
    ResultCheckText->setCaption(v.check);
    ResultCheckText->setVisible(!v.check.isEmpty());
    ResultPage->setAccessibleDescription(
        QStringList{v.title, v.score, v.passMark, v.verdict, v.chanceAfter}.join(
            QLatin1Char('\n')));
    Pages->setCurrentWidget(ResultPage);
    // The first of what was missed, to open with Enter; else Done.
    if (v.missed.isEmpty())
        DoneButton->setFocus();
    else
        MissedList->setFocus();
    announce(ResultTitle, v.title);
}

} // namespace vel::practice
