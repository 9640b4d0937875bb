// SPDX-License-Identifier: GPL-3.0-or-later
// The start page: the pool and the choice of another, the chance of passing
// and its trend, the questions due, what is wrong with the journal, what a
// drill takes its questions from and the groups to study next, the search
// of the questions, how good the figures have been for the learner, and the
// two sessions.
#include "platform/ErrorReport.h"
#include "practice/PracticeControls.h"
#include "practice/PracticeForm.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vel::practice {
namespace {

// A caption before a control, named for it.
Label* caption(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    // The caption keeps one line at its own width, so the room left over in a row goes to the
    // control or the stretch beside it.
    auto* l = textLabel(parent, name, systemFont(true));
    l->setCaption(text);
    l->setWordWrap(false);
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The buddy is what makes the & in the caption work: with "&Pool:", Alt+P moves the focus to
    // PoolBox. The control therefore has to exist before its caption is made.
    l->setBuddy(buddy);
    return l;
}

// One hint serves as both the tooltip and the accessible description, so the mouse and a screen
// reader are told the same.
QListWidget* list(QWidget* parent, const char* name, const QString& accessible,
                  const QString& hint) {
    auto* l = named(new QListWidget(parent), name);
    l->setFont(arialFont());
    l->setWordWrap(true);
    l->setToolTip(hint);
    l->setAccessibleName(accessible);
    l->setAccessibleDescription(hint);
    // In a window too small for the page this height is kept, and StartScroll scrolls rather than
    // the list being squeezed to nothing.
    l->setMinimumHeight(96);
    return l;
}

} // namespace

// Makes the widgets, lays them out and connects them, but puts none of the session's figures in
// them. That is left to drawStart, which uses these pointers and so can run only after this.
void PracticeForm::buildStartPage() {
    StartPage = named(new QWidget(Pages), "StartPage");
    StartPage->setAccessibleName(QStringLiteral("Start page"));
    const PageFrame frame = pageFrame(StartPage, "StartOuterPanel");
    // The page scrolls where the window is too small for all of it.
    StartScroll = named(new QScrollArea(frame.band), "StartScroll");
    // The inner panel follows the width of the scroll area. As the horizontal bar is off, anything
    // that forced the panel wider would be cut off with no way to reach it.
    StartScroll->setWidgetResizable(true);
    StartScroll->setFrameShape(QFrame::NoFrame);
    StartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.bandLayout->addWidget(StartScroll);
    auto* inner = plain(StartScroll, "StartInnerPanel");
    StartScroll->setWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 10, 12, 10);
    innerLayout->setSpacing(8);

    PoolBox = named(new QComboBox(inner), "PoolBox");
    PoolBox->setAccessibleName(QStringLiteral("Pool"));
    PoolBox->setAccessibleDescription(
        QStringLiteral("The question pool to practise, of those in the program folder"));
    PoolBox->setToolTip(PoolBox->accessibleDescription());
    PoolBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* poolRow = new QHBoxLayout;
    poolRow->addWidget(caption(inner, "PoolCaption", QStringLiteral("&Pool:"), PoolBox));
    poolRow->addWidget(PoolBox);
    poolRow->addStretch(1);
    innerLayout->addLayout(poolRow);

    PoolTitleText = textLabel(inner, "PoolTitleText", systemFont(true));
    ChanceText = textLabel(inner, "ChanceText", arialFont());
    TrendText = textLabel(inner, "TrendText", arialFont());
    DueText = textLabel(inner, "DueText", arialFont());
    ProblemText = textLabel(inner, "ProblemText", arialFont());
    for (Label* l : {PoolTitleText, ChanceText, TrendText, DueText, ProblemText})
        innerLayout->addWidget(l);

    ScopeBox = named(new QComboBox(inner), "ScopeBox");
    ScopeBox->setAccessibleName(QStringLiteral("Drill of"));
    ScopeBox->setAccessibleDescription(QStringLiteral(
        "What a drill takes its questions from: the whole pool, a sub-element or a group. "
        "Enter starts the drill."));
    ScopeBox->setToolTip(ScopeBox->accessibleDescription());
    // The width comes from a minimum of 24 characters and not from the longest entry, so a long
    // group title can't push the page wider than the window. The stretch of 1 in the row then
    // gives the box what room there is.
    ScopeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ScopeBox->setMinimumContentsLength(24);
    auto* scopeRow = new QHBoxLayout;
    // The letter marked is l, since Alt+D belongs to DrillButton; "Fi&nd:" below likewise takes n.
    // Each letter marked on this page is used once, and a new one should keep to that, or Alt with
    // it becomes ambiguous.
    scopeRow->addWidget(caption(inner, "ScopeCaption", QStringLiteral("Dri&ll of:"), ScopeBox));
    scopeRow->addWidget(ScopeBox, 1);
    innerLayout->addLayout(scopeRow);
    DrillText = textLabel(inner, "DrillText", arialFont());
    innerLayout->addWidget(DrillText);

    StudyNextTitle = textLabel(inner, "StudyNextTitle", systemFont(true));
    innerLayout->addWidget(StudyNextTitle);
    StudyNextList = list(inner, "StudyNextList", QStringLiteral("Study next"),
                         QStringLiteral("The groups with the lowest chance of a right answer; "
                                        "Enter or a double-click drills the group"));
    innerLayout->addWidget(StudyNextList);

    SearchEdit = named(new QLineEdit(inner), "SearchEdit");
    SearchEdit->setFont(arialFont());
    SearchEdit->setAccessibleName(QStringLiteral("Search the questions"));
    SearchEdit->setAccessibleDescription(
        QStringLiteral("An id such as G5B07 or words of a question or its answers; Enter "
                       "searches"));
    SearchEdit->setToolTip(SearchEdit->accessibleDescription());
    SearchEdit->setPlaceholderText(QStringLiteral("an id (G5B07) or words (SWR)"));
    SearchButton = button(inner, "SearchButton", QStringLiteral("&Search"),
                          QStringLiteral("Search the questions for the id or words"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(caption(inner, "SearchCaption", QStringLiteral("Fi&nd:"), SearchEdit));
    searchRow->addWidget(SearchEdit, 1);
    searchRow->addWidget(SearchButton);
    innerLayout->addLayout(searchRow);
    SearchSummary = textLabel(inner, "SearchSummary", arialFont());
    innerLayout->addWidget(SearchSummary);
    FoundList = list(inner, "FoundList", QStringLiteral("Questions found"),
                     QStringLiteral("Enter or a double-click opens the question to answer"));
    innerLayout->addWidget(FoundList);

    // How good the figures have been for the learner.
    CheckText = textLabel(inner, "CheckText", arialFont());
    innerLayout->addWidget(CheckText);
    ChoicesText = textLabel(inner, "ChoicesText", arialFont());
    innerLayout->addWidget(ChoicesText);
    // Takes the height left over, so that the rest stays together at the top when the lists are
    // hidden.
    innerLayout->addStretch(1);
    frame.page->addWidget(frame.band, 1);

    // This row is laid out in the page and not in the scrolled panel, so the buttons stay in view
    // however far the page is scrolled.
    auto* row = new QHBoxLayout;
    DrillButton = button(StartPage, "DrillButton", QStringLiteral("&Drill"),
                         QStringLiteral("Drill what is chosen: the questions due, then those "
                                        "missed, then new ones, or study ahead"));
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

    // The order of the Tab key: the sessions first, then what they take.
    setTabOrder(DrillButton, ExamButton);
    // Each call puts its second widget straight after its first, so the calls must follow the
    // chain from its start. A new control goes in by splitting a pair: A to B becomes A to new,
    // then new to B.
    setTabOrder(ExamButton, CloseButton);
    setTabOrder(CloseButton, PoolBox);
    setTabOrder(PoolBox, ScopeBox);
    setTabOrder(ScopeBox, StudyNextList);
    setTabOrder(StudyNextList, SearchEdit);
    setTabOrder(SearchEdit, SearchButton);
    setTabOrder(SearchButton, FoundList);

    connect(DrillButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { startDrill(); }); });
    connect(ExamButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { startExam(); }); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    connect(SearchButton, &QPushButton::clicked, this,
            [this] { runCommand([this] { search(); }); });
    // The activated signal comes from the user's choice alone, not from setCurrentIndex in code,
    // so drawing the page never counts as choosing.
    connect(PoolBox, &QComboBox::activated, this,
            [this](int row) { runCommand([this, row] { choosePool(row); }); });
    connect(ScopeBox, &QComboBox::activated, this,
            [this](int row) { runCommand([this, row] { chooseScope(row); }); });
    // The handler is given a row number, which has to mean the same entry as in the view the list
    // was filled from: keep the list in the view's order. The row is read before drillStudyNext is
    // entered, as a redraw clears the list and deletes the item.
    connect(StudyNextList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        runCommand([this, item] { drillStudyNext(StudyNextList->row(item)); });
    });
    connect(FoundList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        runCommand([this, item] { openFound(FoundList->row(item)); });
    });
}

// Draws the whole page from one view taken at the start, so its parts agree with each other. It
// may be called again while the page is shown, and so takes care not to disturb what the user is
// typing or where the focus is.
void PracticeForm::drawStart() {
    const StartView v = m_session->startView();
    PoolTitleText->setCaption(v.title);
    ChanceText->setCaption(v.chance);
    TrendText->setCaption(v.trend);
    DueText->setCaption(v.due);
    ProblemText->setCaption(v.problems);
    // A hidden widget takes no room in the layout, so an empty text leaves no gap. The same is
    // done for the other optional parts below.
    ProblemText->setVisible(!v.problems.isEmpty());
    {
        // Keeps the box from signalling a change of row while it is emptied, refilled and set; the
        // signals are back at the closing brace.
        const QSignalBlocker quiet(ScopeBox);
        // The box is refilled when the number of entries or the first of them differs. With 46
        // entries in both and the same first one it is kept; with 46 against 40 it is refilled.
        // Two empty lists count as equal.
        if (ScopeBox->count() != v.scopes.size() ||
            (ScopeBox->count() > 0 && ScopeBox->itemText(0) != v.scopes.value(0))) {
            ScopeBox->clear();
            ScopeBox->addItems(v.scopes);
        }
        // Set on every draw, as the scope may have changed while the entries stayed the same.
        ScopeBox->setCurrentIndex(v.scopeRow);
    }
    DrillText->setCaption(v.drillText);
    DrillText->setVisible(!v.drillText.isEmpty());
    StudyNextTitle->setCaption(v.studyNextTitle);
    StudyNextTitle->setVisible(!v.studyNext.isEmpty());
    StudyNextList->clear();
    StudyNextList->addItems(v.studyNext);
    StudyNextList->setVisible(!v.studyNext.isEmpty());
    // With the first group already current, Enter drills it as soon as the list has the focus.
    if (!v.studyNext.isEmpty())
        StudyNextList->setCurrentRow(0);
    // The text is compared with its spaces simplified: "  SWR " typed against "SWR" in the view
    // counts as equal and is left alone. Setting it anyway would move the cursor to the end and
    // drop the undo history.
    if (SearchEdit->text().simplified() != v.searchText)
        SearchEdit->setText(v.searchText);
    announce(SearchSummary, v.searchSummary);
    SearchSummary->setVisible(!v.searchSummary.isEmpty());
    FoundList->clear();
    FoundList->addItems(v.found);
    FoundList->setVisible(!v.found.isEmpty());
    ChoicesText->setCaption(v.choices);
    CheckText->setCaption(v.check);
    CheckText->setVisible(!v.check.isEmpty());
    DrillButton->setEnabled(v.canDrill);
    ExamButton->setEnabled(v.canExam);
    // The button tells a screen reader what a drill would take now, in place of a fixed
    // description.
    DrillButton->setAccessibleDescription(v.drillText);
    StartPage->setAccessibleDescription(
        QStringList{v.title, v.chance, v.trend, v.due, v.drillText}.join(QLatin1Char('\n')));
    // Must be read before the page is made current, since afterwards it would be true every time.
    const bool shownBefore = Pages->currentWidget() == StartPage;
    Pages->setCurrentWidget(StartPage);
    // The focus goes to DrillButton when the page has just come up or nothing on it has the focus.
    // After a search from SearchEdit the page was already shown and holds the focus, so the cursor
    // stays there.
    if (!shownBefore || !StartPage->isAncestorOf(focusWidget()))
        DrillButton->setFocus();
}

} // namespace vel::practice
