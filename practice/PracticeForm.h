// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice window: a start page for the pool, the question page of a
// drill or practice exam, and the page of its result. It holds no rule of
// its own: the session (session/PracticeSession.h) says what each page shows
// and what each command does; the window draws its views, runs its commands
// from the buttons and keys, and asks what the session gives it to ask. Each
// page is built and drawn in a file of its own (PracticeStartPage.cpp,
// PracticeQuestionPage.cpp, PracticeResultPage.cpp).

#include "platform/BitBtn.h"
#include "platform/Controls.h"
#include "session/PracticeSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <QListWidget>
#include <QStackedWidget>
#include <QWidget>

class QScrollArea;

namespace vel {
class TPicForm;
class FigureImage;
} // namespace vel

namespace vel::practice {

class PracticeForm : public QWidget {
    Q_OBJECT
public:
    // programDir ends with its separator; the figures are found below it.
    PracticeForm(const StudyPool& pool, Study& study, const QString& programDir,
                 QWidget* parent = nullptr);
    ~PracticeForm() override;

    // The clock of the journal's times and of the day the memory is taken on.
    void setClock(std::function<QDateTime()> clock) { m_session.setClock(std::move(clock)); }
    void setDrillCount(int count);
    void setSeed(std::optional<quint64> seed) { m_session.setSeed(seed); }
    void setPicForm(TPicForm* form);

    const PracticeSession& session() const { return m_session; }

    // The smallest size: the main window's client area.
    static constexpr int minimumWidth = 631;
    static constexpr int minimumHeight = 434;
    // The figure stands beside the question too when the question and its
    // answers keep at least this width of text beside it.
    static constexpr int sideTextWidth = 420;
    static bool figureFitsBeside(int windowWidth, int pictureWidth);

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

    // Controls, each with its objectName.
    QStackedWidget* Pages;
    QWidget* StartPage;
    Label* PoolTitleText;
    Label* ChanceText;
    Label* TrendText;
    Label* DueText;
    Label* ProblemText;
    Label* ChoicesText;
    Label* CheckText;
    PushButton* DrillButton;
    PushButton* ExamButton;
    PushButton* CloseButton;

    QWidget* QuestionPage;
    QScrollArea* QuestionScroll;
    Panel* TopOuterPanel;
    Panel* Panel1;
    Label* PlaceText;
    Label* SubEleText;
    Label* GroupText;
    Panel* OuterPanel;
    Panel* InnerPanel;
    BitBtn* ABitBtn;
    BitBtn* BBitBtn;
    BitBtn* CBitBtn;
    BitBtn* DBitBtn;
    Label* QText;
    Label* AText;
    Label* BText;
    Label* CText;
    Label* DText;
    FigureImage* SideFigure;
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
    Label* VerdictText;
    Label* SubelementText;
    Label* MissedTitle;
    QListWidget* MissedList;
    Label* ChanceAfterText;
    Label* ResultCheckText;
    PushButton* DoneButton;

    BitBtn* answerButton(int n) const;
    Label* answerLabel(int n) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildStartPage();
    void buildQuestionPage();
    void buildResultPage();
    void buildKeys();
    // Tells what the reply says, and draws the page when it changed.
    void run(const PracticeSession::Reply& reply);
    // Draws the session's page: anew where it shows something new, else
    // only what changed on it.
    void draw();
    void drawStart();
    void drawQuestion(bool anew);
    void drawResult(bool anew);
    void loadFigure(const StudyQuestion& question);
    void placeSideFigure();

    PracticeSession m_session;
    QString m_programDir;
    TPicForm* m_picForm = nullptr;
    int m_drawn = -1; // the session's showing last drawn
    QImage m_figure;  // the shown question's picture, when it has one
};

} // namespace vel::practice
