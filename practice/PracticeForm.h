// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice window: a start page for the pool, the question page of a
// drill or practice exam, and the page of its result. It holds no rule of
// its own: the session (session/PracticeSession.h) says what each page shows
// and what each command does; the window draws its views, runs its commands
// from the buttons and keys, and asks what the session gives it to ask. Each
// page is built and drawn in a file of its own (PracticeStartPage.cpp,
// PracticeQuestionPage.cpp, PracticeResultPage.cpp); the look, the keys and
// the zoom are PracticeForm.cpp's.

#include "platform/BitBtn.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "session/PoolChoice.h"
#include "session/PracticeSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QWidget>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;

namespace vel {
class TPicForm;
} // namespace vel

namespace vel::practice {

// A figure drawn at the size the page gives it, smoothly scaled from the
// picture at its source's resolution, so that it keeps its published look.
class ScaledFigure : public QWidget {
    Q_OBJECT
public:
    explicit ScaledFigure(QWidget* parent = nullptr) : QWidget(parent) {}
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    // The picture as drawn at the widget's size.
    const QImage& drawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QImage m_scaled;
};

// A label that can take the keyboard's focus, so that a screen reader reads
// it when a page shows, and shows the focus plainly.
class FocusLabel : public Label {
    Q_OBJECT
public:
    explicit FocusLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class PracticeForm : public QWidget {
    Q_OBJECT
public:
    // programDir ends with its separator; the figures are found below it.
    PracticeForm(const StudyPool& pool, Study& study, const QString& programDir,
                 QWidget* parent = nullptr);
    ~PracticeForm() override;

    // The clock of the journal's times and of the day the memory is taken on.
    void setClock(std::function<QDateTime()> clock);
    void setDrillCount(int count);
    void setSeed(std::optional<quint64> seed);
    void setScope(const DrillScope& scope);
    // The explanations and citations beside the pool shown.
    void setNotes(PoolNotes notes);
    void setPicForm(TPicForm* form);
    // The pools of the folder the start page offers (catalogue entries), the
    // one shown, and how another is opened.
    void setPoolChoice(const QList<int>& entries, int shown, std::function<OpenedPool(int)> open);

    const PracticeSession& session() const { return *m_session; }

    // The smallest size: the main window's client area.
    static constexpr int minimumWidth = 631;
    static constexpr int minimumHeight = 434;

    // The commands, as the buttons and keys run them.
    void showStart();
    void startDrill();
    void startExam();
    void answer(int n);
    void goOn();
    void goBack();
    void clearAnswer();
    void finishExam();
    void showFigure();
    // Asks, then ends the session under way; says whether it ended.
    bool endSession();
    void openMissed(int row);
    void returnToResult();
    void choosePool(int row);
    void chooseScope(int row);
    void drillStudyNext(int row);
    void search();
    void openFound(int row);
    // What Enter does: presses the button with the focus, opens the row of
    // the list with the focus, searches from the search field; else goes on
    // (or finishes the exam on its last question).
    void pressEnter();
    // Shows or hides the explanations under graded questions.
    void toggleNotes();
    void zoomIn();
    void zoomOut();
    void zoomReset();
    int zoom() const { return m_zoom; }

    // Controls, each with its objectName.
    QStackedWidget* Pages;
    QWidget* StartPage;
    QScrollArea* StartScroll;
    QComboBox* PoolBox;
    Label* PoolTitleText;
    Label* ChanceText;
    Label* TrendText;
    Label* DueText;
    Label* ProblemText;
    QComboBox* ScopeBox;
    Label* DrillText;
    Label* StudyNextTitle;
    QListWidget* StudyNextList;
    QLineEdit* SearchEdit;
    PushButton* SearchButton;
    Label* SearchSummary;
    QListWidget* FoundList;
    Label* ChoicesText;
    Label* CheckText;
    PushButton* DrillButton;
    PushButton* ExamButton;
    PushButton* CloseButton;

    QWidget* QuestionPage;
    QScrollArea* QuestionScroll;
    Panel* TopOuterPanel;
    Panel* Panel1;
    Label* HeadingText;
    Label* PlaceText;
    Label* SubEleText;
    Label* GroupText;
    Panel* OuterPanel;
    Panel* InnerPanel;
    BitBtn* ABitBtn;
    BitBtn* BBitBtn;
    BitBtn* CBitBtn;
    BitBtn* DBitBtn;
    FocusLabel* QText;
    Label* AText;
    Label* BText;
    Label* CText;
    Label* DText;
    Label* VerdictText;
    Label* WhyText;
    Panel* FigurePanel;
    ScaledFigure* SideFigure;
    Label* StatusText;
    PushButton* PrevButton;
    PushButton* NextButton;
    PushButton* ClearButton;
    PushButton* FigButton;
    PushButton* FinishButton;
    PushButton* EndButton;
    PushButton* ReturnButton;

    QWidget* ResultPage;
    QScrollArea* ResultScroll;
    Label* ResultTitle;
    Label* ScoreText;
    Label* PassMarkText;
    Label* VerdictLine;
    Label* SubelementText;
    Label* MissedTitle;
    QListWidget* MissedList;
    Label* ChanceAfterText;
    Label* ResultCheckText;
    PushButton* DoneButton;

    BitBtn* answerButton(int n) const;
    Label* answerLabel(int n) const;
    // The colours the page draws right and wrong in, for its palette.
    QColor rightColour() const;
    QColor wrongColour() const;
    // The figure as the question page draws it: where, and its picture.
    bool figureBeside() const { return m_figureBeside; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStartPage();
    void buildQuestionPage();
    void buildResultPage();
    void buildKeys();
    // The session's pool, or another in its place, with its study.
    void useSession(const StudyPool& pool, Study& study);
    // A message box, and the keyboard back to the window after it.
    int tell(const QString& text, MsgKind kind, MsgButtons buttons);
    // Tells what the reply says, and draws the page when it changed.
    void run(const PracticeSession::Reply& reply);
    // Draws the session's page: anew where it shows something new, else
    // only what changed on it.
    void draw();
    void drawStart();
    void drawQuestion(bool anew);
    void drawResult(bool anew);
    void loadFigure(const StudyQuestion& question);
    void placeFigure();
    // The desktop's palette on every panel and label, the marks' colours
    // for it, and the zoom on every face.
    void applyLook();
    void applyZoom();
    // Says a text to a screen reader, as the label shows it.
    void announce(Label* label, const QString& text);

    std::unique_ptr<PracticeSession> m_session;
    std::unique_ptr<Study> m_ownedStudy; // a pool chosen on the start page
    // The focus kept in view; let go before the widget's own destructor,
    // whose hiding moves the focus once the form is no longer one.
    QMetaObject::Connection m_focusInView;
    std::function<QDateTime()> m_clock;
    int m_drillCount = 20;
    std::optional<quint64> m_seed;
    QString m_programDir;
    TPicForm* m_picForm = nullptr;
    QList<int> m_poolEntries;
    std::function<OpenedPool(int)> m_openPool;
    int m_drawn = -1;      // the session's showing last drawn
    QImage m_figure;       // the shown question's picture at its source's resolution
    QImage m_figureBitmap; // and the figure window's bitmap of it
    bool m_figureBeside = false;
    int m_zoom = 100;
    bool m_applyingLook = false;
    QBoxLayout* m_bodyRow = nullptr;     // the question and the figure beside it
    QVBoxLayout* m_textColumn = nullptr; // the titles, the question, a figure below
};

} // namespace vel::practice
