// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"

#include "app/Pictures.h"
#include "app/ProgramIcon.h"
#include "format/Convert.h"
#include "format/PoolCatalog.h"
#include "platform/ErrorReport.h"
#include "platform/Look.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace vel {
namespace {

// Builds the main window in code at fixed pixel positions, then its menus, and connects both to
// the handlers. The constructor's order matters: the handlers are connected to controls and menu
// items that the two build steps must have made. Clicks, activation and the close query all pass
// through runCommand. The small methods at the end serve grading and display: they turn an answer
// number into its button or text, and read and change the counters, whose values live in the label
// captions. All positions are relative to the parent panel.
constexpr int clientWidth = 631;
constexpr int clientHeight = 434;

// The parent owns the new widget and deletes it, so callers keep the plain pointer and never free
// it. W needs a constructor that takes just the parent.
template <typename W>
W* make(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

Panel* makeBevelledPanel(QWidget* parent, const char* name, int left, int top, int width,
                         int height, const QColor& color) {
    auto* panel = make<Panel>(parent, name, left, top, width, height);
    panel->setBevels(Panel::Bevel::Raised, Panel::Bevel::Lowered, 2, true);
    panel->setColor(color);
    return panel;
}

Panel* makePlainPanel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* panel = make<Panel>(parent, name, left, top, width, height);
    panel->setBevels(Panel::Bevel::None, Panel::Bevel::None, 1, false);
    panel->setColor(colors::white);
    return panel;
}

// The white background matches the plain white panel these texts are placed on.
Label* makeTextLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                     const QFont& font) {
    auto* label = make<Label>(parent, name, left, top, width, height);
    label->setBackground(colors::white);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// The caption is the counter's value, so it has to be a number from the start. The padding is not
// kept: adding 1 to "000" writes "1".
Label* makeCounter(QWidget* parent, const char* name, int left, int width) {
    auto* label = make<Label>(parent, name, left, 7, width, 16);
    label->setBackground(colors::white);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(false);
    label->setCaption(QStringLiteral("000"));
    return label;
}

// Whether each word of the status line (its text, at x) stands in the gap
// before its counter box, in the font given.
bool wordsClear(const QFont& font, const QString& text, int x, const QList<Label*>& boxes) {
    const QFontMetrics metrics(font);
    // Splitting at double blanks keeps "To Go", with its single blank, as one word. An odd run of
    // blanks leaves one in front of the next word, which trimmed() removes.
    const QStringList words = text.split(QStringLiteral("  "), Qt::SkipEmptyParts);
    qsizetype from = 0;
    for (qsizetype k = 0; k < words.size() && k < boxes.size(); ++k) {
        const QString word = words[k].trimmed();
        // The search resumes behind the previous word, so each word is measured at its own place
        // in the text.
        from = text.indexOf(word, from);
        // Measuring the whole text to the left of the word includes the blanks and their spacing.
        // x and the box positions must be in the same parent's coordinates for the comparison to
        // hold.
        const int start = x + metrics.horizontalAdvance(text.left(from));
        const int end = start + metrics.horizontalAdvance(word);
        // QRect::right() is the last pixel inside the box, hence the + 1: a box at 52 that is 33
        // wide has right() 84, and the next word may start at 85. The first word has no box before
        // it and is free from 0.
        const int freeFrom = k == 0 ? 0 : boxes[k - 1]->geometry().right() + 1;
        // A word may end exactly at the left edge of its box, but not beyond it.
        if (start < freeFrom || end > boxes[k]->x())
            return false;
        from += word.size();
    }
    return true;
}

// The counter boxes are drawn over the gaps between the words of the status
// line. Faces other than the original's give blanks of other widths, so the
// word spacing is moved until every word stands clear of the boxes. The
// spacings are tried on the font alone; the label takes the one found.
void fitStatusWords(Label* label, const QList<Label*>& boxes) {
    QFont font = label->font();
    const QString text = label->caption();
    bool clear = false;
    for (int step = 0; step <= 32 && !clear; ++step) {
        // Tries the smallest changes first, alternating in sign: step 0 gives 0, step 1 gives
        // 0.25, step 2 gives -0.25, step 3 gives 0.5, and so on to 4 and -4 at steps 31 and 32.
        // The first spacing that fits is therefore the one nearest to the font's normal look.
        const qreal spacing = (step % 2 ? 1 : -1) * ((step + 1) / 2) * 0.25;
        font.setWordSpacing(spacing);
        clear = wordsClear(font, text, label->x(), boxes);
    }
    // When nothing fitted, the font still carries the last spacing tried, -4, so it is put back to
    // normal.
    if (!clear)
        font.setWordSpacing(0);
    label->setFont(font);
    // The label was made with width 0. Its width is taken only now, as it depends on the spacing
    // just chosen.
    label->resize(QFontMetrics(label->font()).horizontalAdvance(label->caption()), 16);
}

BitBtn* makeArrow(QWidget* parent, const char* name, int left, int top, int width, int height,
                  const Glyph& glyph, const char* hint) {
    auto* button = make<BitBtn>(parent, name, left, top, width, height);
    button->setGlyph(glyph);
    button->setHint(QLatin1String(hint));
    return button;
}

// The caption and hint are only starting values: ResetAnswerButtons writes the same ones again for
// an unanswered question, and SetNavigationButtons replaces them with the jump pictures and hints.
// A change of wording has to be made there too.
BitBtn* makeAnswerButton(QWidget* parent, const char* name, int top, int height,
                         const char* caption, const char* hint) {
    auto* button = make<BitBtn>(parent, name, 3, top, 30, height);
    button->setText(QLatin1String(caption));
    button->setHint(QLatin1String(hint));
    return button;
}

// A holder exists for its glyph alone, which SetNavigationButtons copies onto an answer button. It
// is disabled and hidden so that it can be neither clicked nor reached by Tab.
BitBtn* makeHolder(QWidget* parent, const char* name, int top, const Glyph& glyph) {
    auto* button = make<BitBtn>(parent, name, -8, top, 17, 20);
    button->setGlyph(glyph);
    button->setEnabled(false);
    button->hide();
    return button;
}

} // namespace

// FormCreate runs before any control exists, so nothing in it may use the control pointers.
// buildMenu comes after buildWindow and settles the final window size.
TMainForm::TMainForm(const QString& exePath, QWidget* parent)
    : QMainWindow(parent), m_exePath(exePath) {
    setObjectName(QStringLiteral("MainForm"));
    FormCreate();
    buildWindow();
    buildMenu();
    connectHandlers();
}

// The child controls are still alive here; the QWidget base deletes them only after this body has
// run.
TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::buildWindow() {
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(programIcon());
    // A single fixed border with the system menu and minimise box, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(clientWidth, clientHeight);
    client->setAutoFillBackground(true);
    // Child widgets inherit this palette, so the colours do not follow the desktop's theme where a
    // control sets none of its own.
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, colors::btnFace);
    palette.setColor(QPalette::WindowText, colors::black);
    palette.setColor(QPalette::Button, colors::btnFace);
    palette.setColor(QPalette::ButtonText, colors::black);
    client->setPalette(palette);
    client->setFont(systemFont(true));
    setCentralWidget(client);

    // The arrows' pictures, each made once for the three buttons that show it.
    const Glyph left = pictures::leftArrow();
    const Glyph right = pictures::rightArrow();

    // The top band: the sub-element and group arrows and the two titles.
    TopOuterPanel = makeBevelledPanel(client, "TopOuterPanel", 8, 2, 616, 85, colors::desktop);
    // The arrows fill a block beside the titles: 4 + 27 = 31 is where the group arrows begin, and
    // 31 + 48 = 79 is also where the white panel ends (4 + 75). Changing one height means changing
    // the others.
    PSubBitBtn = makeArrow(TopOuterPanel, "PSubBitBtn", 4, 4, 30, 27, left, "Previous sub-element");
    NSubBitBtn = makeArrow(TopOuterPanel, "NSubBitBtn", 35, 4, 30, 27, right, "Next sub-element");
    PGroupBitBtn = makeArrow(TopOuterPanel, "PGroupBitBtn", 4, 31, 30, 48, left, "Previous group");
    NGroupBitBtn = makeArrow(TopOuterPanel, "NGroupBitBtn", 35, 31, 30, 48, right, "Next group");
    Panel1 = makePlainPanel(TopOuterPanel, "Panel1", 66, 4, 544, 75);
    SubEleText = makeTextLabel(Panel1, "SubEleText", 8, 6, 528, 20, systemFont(true));
    GroupText = makeTextLabel(Panel1, "GroupText", 8, 26, 528, 48, systemFont(true));

    // The middle band: the question and answer column and their texts.
    OuterPanel = makeBevelledPanel(client, "OuterPanel", 8, 92, 616, 298, colors::desktop);
    NextBitBtn = makeArrow(OuterPanel, "NextBitBtn", 3, 3, 30, 27, right, "Next question");
    PrevBitBtn = makeArrow(OuterPanel, "PrevBitBtn", 3, 31, 30, 26, left, "Previous question");
    // The buttons step down by 57 pixels (58, 115, 172, 229), and so do the answer texts (60, 117,
    // 174, 231). With the inner panel's offset of 4, each text starts 6 pixels below the top of
    // its button.
    ABitBtn = makeAnswerButton(OuterPanel, "ABitBtn", 58, 56, "&A", "Answer A");
    BBitBtn = makeAnswerButton(OuterPanel, "BBitBtn", 115, 56, "&B", "Answer B");
    CBitBtn = makeAnswerButton(OuterPanel, "CBitBtn", 172, 56, "&C", "Answer C");
    DBitBtn = makeAnswerButton(OuterPanel, "DBitBtn", 229, 62, "&D", "Answer D");
    InnerPanel = makePlainPanel(OuterPanel, "InnerPanel", 34, 4, 576, 288);
    QText = makeTextLabel(InnerPanel, "QText", 8, 3, 566, 56, arialFont());
    AText = makeTextLabel(InnerPanel, "AText", 8, 60, 566, 56, systemFont(false));
    BText = makeTextLabel(InnerPanel, "BText", 8, 117, 566, 56, systemFont(true));
    CText = makeTextLabel(InnerPanel, "CText", 8, 174, 566, 56, systemFont(true));
    DText = makeTextLabel(InnerPanel, "DText", 8, 231, 566, 56, systemFont(true));

    // The bottom row: the status line, the Figure and Close buttons.
    StatusPanel = makeBevelledPanel(client, "StatusPanel", 8, 396, 300, 33, colors::btnFace);
    // Made before the counters because later siblings are drawn on top, and the counter boxes must
    // cover the gaps in this text. The width stays 0 until fitStatusWords sets it.
    StatusLabel = make<Label>(StatusPanel, "StatusLabel", 8, 7, 0, 16);
    StatusLabel->setWordWrap(false);
    StatusLabel->setCaption(QStringLiteral("Right             Wrong             To Go"));
    RightLabel = makeCounter(StatusPanel, "RightLabel", 52, 33);
    WrongLabel = makeCounter(StatusPanel, "WrongLabel", 144, 33);
    UnAnsLabel = makeCounter(StatusPanel, "UnAnsLabel", 232, 41);
    // The list must follow the order of the words in the caption, since word k is tested against
    // box k. The caption and all three boxes have to be in place by now.
    fitStatusWords(StatusLabel, {RightLabel, WrongLabel, UnAnsLabel});
    FigButton = make<PushButton>(client, "FigButton", 336, 396, 89, 33);
    FigButton->setText(QStringLiteral("&Figure"));
    // Hidden until ShowQuestion finds a figure reference in a question.
    FigButton->hide();
    CloseBitBtn = make<BitBtn>(client, "CloseBitBtn", 484, 396, 89, 33);
    CloseBitBtn->setText(QStringLiteral("&Close"));
    // Two access letters are shared: F by the File menu and the Figure
    // button, C by the Close button and answer C. The menu and the answer
    // keep them; Figure and Close are a click, Tab or File > Exit away.
    FigButton->setShortcut(QKeySequence());
    // Setting a text with an & also sets the button's shortcut, so the shortcuts can be cleared
    // only after the captions are set. A later setText with an & would bring the letter back.
    CloseBitBtn->setShortcut(QKeySequence());

    // The picture holders keep the four jump pictures; they are never shown.
    FFBitBtn = makeHolder(client, "FFBitBtn", 120, pictures::twoRightArrows());
    RewBitBtn = makeHolder(client, "RewBitBtn", 152, pictures::twoLeftArrows());
    FirstBitBtn = makeHolder(client, "FirstBitBtn", 200, pictures::barsAndLeftArrow());
    LastBitBtn = makeHolder(client, "LastBitBtn", 232, pictures::rightArrowAndBars());

    // Tab order, parent by parent: the window's own controls, and inside the
    // two bands their buttons.
    QWidget* order[] = {CloseBitBtn, PrevBitBtn, NextBitBtn,   ABitBtn,
                        BBitBtn,     CBitBtn,    DBitBtn,      FigButton,
                        NSubBitBtn,  PSubBitBtn, PGroupBitBtn, NGroupBitBtn};
    // Each call links one neighbouring pair, so the chain comes out right only when the pairs are
    // set in list order.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TMainForm::buildMenu() {
    AppMainMenu = menuBar();
    AppMainMenu->setObjectName(QStringLiteral("AppMainMenu"));
    // Keeps the bar inside the window on platforms with a global menu bar; the window height
    // computed below counts on it being there.
    AppMainMenu->setNativeMenuBar(false);

    // The blanks widen the File title in the bar and push Help to the right.
    File1 = AppMainMenu->addMenu(QStringLiteral("&File") + QString(22, QLatin1Char(' ')));
    File1->setObjectName(QStringLiteral("File1"));
    // The window, not the menu, owns the action. The object name is the only identifier besides
    // the returned pointer, as captions carry & marks.
    auto item = [this](QMenu* menu, const char* name, const char* caption) {
        auto* action = new MenuItem(QLatin1String(caption), this);
        action->setObjectName(QLatin1String(name));
        menu->addAction(action);
        return action;
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };
    Novice1 = item(File1, "Novice1", "&Novice");
    Technician1 = item(File1, "Technician1", "&Technician");
    General1 = item(File1, "General1", "&General");
    Advanced1 = item(File1, "Advanced1", "&Advanced");
    Extra1 = item(File1, "Extra1", "&Extra");
    // The pool items start disabled and cannot be chosen until they are enabled. FormCreate has
    // already run, so that has to happen later.
    for (MenuItem* pool : {Novice1, Technician1, General1, Advanced1, Extra1})
        pool->setEnabled(false);
    separator(File1, "N3");
    Save1 = item(File1, "Save1", "&Save");
    SaveAs1 = item(File1, "SaveAs1", "Save &As...");
    separator(File1, "N2");
    Print1 = item(File1, "Print1", "&Print...");
    PrintSetup1 = item(File1, "PrintSetup1", "P&rint Setup...");
    separator(File1, "N1");
    Exit1 = item(File1, "Exit1", "E&xit");

    Help1 = AppMainMenu->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Contents1 = item(Help1, "Contents1", "&Contents");
    SearchforHelpOn1 = item(Help1, "SearchforHelpOn1", "&Search for Help On...");
    HowtoUseHelp1 = item(Help1, "HowtoUseHelp1", "&How to Use Help");
    separator(Help1, "N4");
    About1 = item(Help1, "About1", "&About...");

    // The client area is fixed; the window is as large as it and the menu bar.
    setFixedSize(clientWidth, clientHeight + AppMainMenu->sizeHint().height());
}

// Must run after both build steps, since it uses the pointers they set. With the window as the
// context object, the connections end when it is destroyed.
void TMainForm::connectHandlers() {
    // The handler is captured by value because the connected lambda outlives this helper and its
    // parameters.
    auto onClick = [this](QAbstractButton* button, void (TMainForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    auto onChosen = [this](MenuItem* item, void (TMainForm::*handler)()) {
        connect(item, &MenuItem::chosen, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    onClick(PSubBitBtn, &TMainForm::PSubBitBtnClick);
    onClick(NSubBitBtn, &TMainForm::NSubBitBtnClick);
    onClick(PGroupBitBtn, &TMainForm::PGroupBitBtnClick);
    onClick(NGroupBitBtn, &TMainForm::NGroupBitBtnClick);
    onClick(NextBitBtn, &TMainForm::NextBitBtnClick);
    onClick(PrevBitBtn, &TMainForm::PrevBitBtnClick);
    onClick(ABitBtn, &TMainForm::ABitBtnClick);
    onClick(BBitBtn, &TMainForm::BBitBtnClick);
    onClick(CBitBtn, &TMainForm::CBitBtnClick);
    onClick(DBitBtn, &TMainForm::DBitBtnClick);
    onClick(FigButton, &TMainForm::FigButtonClick);
    // The Close button and File > Exit share one handler, so both leave the program the same way.
    onClick(CloseBitBtn, &TMainForm::Exit1Click);

    onChosen(Novice1, &TMainForm::Novice1Click);
    onChosen(Technician1, &TMainForm::Technician1Click);
    onChosen(General1, &TMainForm::General1Click);
    onChosen(Advanced1, &TMainForm::Advanced1Click);
    onChosen(Extra1, &TMainForm::Extra1Click);
    onChosen(Save1, &TMainForm::Save1Click);
    onChosen(Exit1, &TMainForm::Exit1Click);
    onChosen(Contents1, &TMainForm::Contents1Click);
    onChosen(SearchforHelpOn1, &TMainForm::SearchforHelpOn1Click);
    onChosen(HowtoUseHelp1, &TMainForm::HowtoUseHelp1Click);
    onChosen(About1, &TMainForm::About1Click);
    // "Save As...", "Print..." and "Print Setup..." are there and do nothing.
}

// FormActivate runs at every activation, not just the first, so it has to bear being repeated.
// Centring happens at the first show only: the window is hidden while the figure window is up, and
// on its return it should stay where the user had moved it. Both cases go on to the base class,
// which still needs the event.
bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        runCommand([this] { FormActivate(); });
    else if (event->type() == QEvent::Show && !m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
    return QMainWindow::event(event);
}

// FormCloseQuery gets its say before the window goes, but the answer it leaves in canClose is not
// read. closed() is emitted last, when the query is done and the event accepted.
void TMainForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    runCommand([this, &canClose] { FormCloseQuery(canClose); });
    // The close query never keeps the window open.
    event->accept();
    emit closed();
}

// The caption is read back as the value, so whatever writes to a counter label must write a plain
// number.
int TMainForm::counter(const Label* label) const {
    return strToInt(label->caption());
}

// Grading calls this in pairs, +1 on Right or Wrong and -1 on To Go, which keeps the sum of the
// three unchanged: 3, 1 and 31 become 4, 1 and 30 after a right answer.
void TMainForm::addToCounter(Label* label, int delta) {
    label->setCaption(QString::number(counter(label) + delta));
}

// Answers are numbered from 1 to 4 and any other number gives null. AnswerButtonClick and the
// loops over the buttons use the result unchecked, so they must stay within that range.
BitBtn* TMainForm::answerButton(int n) const {
    switch (n) {
    case 1:
        return ABitBtn;
    case 2:
        return BBitBtn;
    case 3:
        return CBitBtn;
    case 4:
        return DBitBtn;
    default:
        return nullptr;
    }
}

// Null outside 1 to 4, as with the buttons. ColorAnswer tests for it, which matters because
// CorrectAnswer is read from the pool's text and could be some other number.
Label* TMainForm::answerLabel(int n) const {
    switch (n) {
    case 1:
        return AText;
    case 2:
        return BText;
    case 3:
        return CText;
    case 4:
        return DText;
    default:
        return nullptr;
    }
}

// The window title is what tells which pool is open. ShowQuestion relies on this letter to decide
// whether a question line has a prefix to cut off, so the title must be set before a question is
// shown.
QChar TMainForm::titleLetter() const {
    return poolTitleLetter(windowTitle());
}

} // namespace vel
