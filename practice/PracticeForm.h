// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice window: a start page for the pool, the question page of a
// drill or practice exam, and the page of its result. It holds no rule of
// its own: the choice of questions, the draw and the grading are in
// Session.h, the memory and the journal behind Study.h.

#include "platform/BitBtn.h"
#include "platform/Controls.h"
#include "session/Session.h"
#include "session/Study.h"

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
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setDrillCount(int count);
    void setSeed(std::optional<quint64> seed) { m_seed = seed; }
    void setPicForm(TPicForm* form);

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

    enum class Mode { Start, Drill, Exam, Result, Reviewing };
    Mode mode() const { return m_mode; }

    // Controls, each with its objectName.
    QStackedWidget* Pages;
    QWidget* StartPage;
    Label* PoolTitleText;
    Label* ChanceText;
    Label* TrendText;
    Label* DueText;
    Label* ProblemText;
    Label* ChoicesText;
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
    PushButton* DoneButton;

    BitBtn* answerButton(int n) const;
    Label* answerLabel(int n) const;

    const Drill* drill() const { return m_drill.get(); }
    const Exam* exam() const { return m_exam.get(); }
    const ExamGrade* grade() const { return m_grade ? &*m_grade : nullptr; }
    int examNumber() const { return m_examNumber; }
    int examShown() const { return m_examShown; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildStartPage();
    void buildQuestionPage();
    void buildResultPage();
    void buildKeys();
    void showQuestion(int question, const QString& place);
    void showDrillPresentation();
    void showExamItem();
    void showDrillEnd();
    void showExamResult();
    void markExamAnswer();
    void placeSideFigure();
    QDate today() const;
    QString chanceText(double chance) const;
    QString placeText(int question, int k, int of) const;

    StudyPool m_pool;
    Study& m_study;
    QString m_programDir;
    std::function<QDateTime()> m_clock;
    int m_drillCount = 20;
    std::optional<quint64> m_seed;
    TPicForm* m_picForm = nullptr;

    Mode m_mode = Mode::Start;
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<Exam> m_exam;
    std::optional<ExamGrade> m_grade;
    int m_examShown = 0;
    int m_examNumber = 0;
    int m_examWritten = 0; // answered items already in the journal
    int m_shownQuestion = -1;
    QImage m_figure; // the shown question's picture, when it has one
    bool m_closing = false;
};

} // namespace vel::practice
