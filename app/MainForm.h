// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the program's one working surface. It owns the review
// state and every handler of its controls; the handlers stay thin and the
// pure work lives in the widget-free routines they call: the pool file, the
// review state and file and the figure names of format/, the file layer of
// files/.
//
// The window's methods are defined in a file of app/ for each part of its
// work, named at each group below: start-up, help and About, opening a
// pool, stepping, answering, navigation, the saved review and figures.

#include "format/FolderTransaction.h"
#include "format/ReviewState.h"
#include "platform/BitBtn.h"
#include "platform/Controls.h"

#include <functional>
#include <QMainWindow>
#include <QPushButton>
#include <sys/stat.h>

class QMenuBar;

class QMenu;

namespace vel {

class TPicForm;

// The About box's text: twelve lines, the last of them empty.
QString aboutText();

// The role of an answer button, kept in the button's tag.
enum ButtonMode : int { bmAnswer = 0, bmNextQuestion = 1, bmJump = 2 };

class TMainForm : public QMainWindow, public ReviewState {
    Q_OBJECT
public:
    // exePath is the full path of the program's executable; ProgramDir is
    // taken from it at the first activation.
    explicit TMainForm(const QString& exePath, QWidget* parent = nullptr);
    ~TMainForm() override;

    void setPicForm(TPicForm* form) { PicForm = form; }

    // 1 from the first activation on; 0 again only when the program gives up.
    int Tag = 0;

    // Controls, named as in the window's definition.
    Panel* TopOuterPanel;
    BitBtn* PSubBitBtn;
    BitBtn* NSubBitBtn;
    BitBtn* PGroupBitBtn;
    BitBtn* NGroupBitBtn;
    Panel* Panel1;
    Label* SubEleText;
    Label* GroupText;
    Panel* OuterPanel;
    BitBtn* NextBitBtn;
    BitBtn* PrevBitBtn;
    BitBtn* ABitBtn;
    BitBtn* BBitBtn;
    BitBtn* CBitBtn;
    BitBtn* DBitBtn;
    Panel* InnerPanel;
    Label* QText;
    Label* AText;
    Label* BText;
    Label* CText;
    Label* DText;
    Panel* StatusPanel;
    Label* StatusLabel;
    Label* RightLabel;
    Label* WrongLabel;
    Label* UnAnsLabel;
    QPushButton* FigButton;
    BitBtn* CloseBitBtn;
    BitBtn* FFBitBtn;
    BitBtn* RewBitBtn;
    BitBtn* FirstBitBtn;
    BitBtn* LastBitBtn;

    // Menu.
    QMenuBar* AppMainMenu;
    QMenu* File1;
    MenuItem* Novice1;
    MenuItem* Technician1;
    MenuItem* General1;
    MenuItem* Advanced1;
    MenuItem* Extra1;
    MenuItem* Save1;
    MenuItem* SaveAs1;
    MenuItem* Print1;
    MenuItem* PrintSetup1;
    MenuItem* Exit1;
    QMenu* Help1;
    MenuItem* Contents1;
    MenuItem* SearchforHelpOn1;
    MenuItem* HowtoUseHelp1;
    MenuItem* About1;

    TPicForm* PicForm = nullptr;

    // Called at the end of every question step, quiet or not, with the
    // number of the question stepped onto; lets tests follow a jump.
    std::function<void(int16_t questionNo, bool quiet)> questionStepped;

    // Start-up and end (app/Startup.cpp).
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void Exit1Click();

    // Help and About (app/Commands.cpp).
    void Contents1Click();
    void SearchforHelpOn1Click();
    void HowtoUseHelp1Click();
    void About1Click();

    // Opening a pool (app/OpenPool.cpp). OpenPool says whether the pool was
    // opened; a pool that could not be used leaves everything as it was.
    void Novice1Click();
    void Technician1Click();
    void General1Click();
    void Advanced1Click();
    void Extra1Click();
    bool OpenPool(const QString& argument);
    void ComputeQuestionNo();

    // Stepping and display (app/Display.cpp).
    void StepForward();
    void ShowSubelementHeader();
    void ShowGroupHeader();
    void ShowQuestion();
    // Quiet steps leave the titles they cross to the end of the jump, which
    // shows the last of them; nothing is drawn in between.
    void ShowQuietTitles();

    // Answering (app/Answering.cpp).
    void ABitBtnClick();
    void BBitBtnClick();
    void CBitBtnClick();
    void DBitBtnClick();
    void AnswerButtonClick(int16_t n);
    void AnswerQuestion(int16_t n);
    void ColorAnswer(int16_t n, const QColor& color);
    void ResetAnswerButtons();
    void SetNavigationButtons();

    // Navigation (app/Navigation.cpp).
    void NextBitBtnClick();
    void PrevBitBtnClick();
    void NGroupBitBtnClick();
    void PGroupBitBtnClick();
    void NSubBitBtnClick();
    void PSubBitBtnClick();
    void StepBack();
    void NextGroup();
    void PrevGroup();
    void NextSubelement();
    void PrevSubelement();
    void JumpToNextUnanswered();
    void JumpToLastUnanswered();
    void JumpToPrevUnanswered();
    void JumpToFirstUnanswered();
    int16_t FindNextUnanswered() const { return findNextUnanswered(*this); }
    int16_t FindPrevUnanswered() const { return findPrevUnanswered(*this); }

    // The saved review (app/SavedReview.cpp; the file itself in
    // format/ReviewFile.cpp).
    void AskToSaveReview();
    void LoadSavedReview();
    void OfferSavedReview(const QString& poolFileName);
    void FormCloseQuery(bool& canClose);
    void Save1Click();

    // The program folder as an import may leave it (app/ImportedFolder.cpp).
    // The pool file opened (as found at its name) and what was found of it
    // when it was read; the kept name this window's statuses went to, where
    // they could not go to the review file.
    QString PoolPath;
    struct stat PoolFound {};
    QString KeptReview;
    // Holds the folder while no import writes it, finishing one cut short
    // (and saying so); where nothing of it may be read, says why, followed
    // by notDone, and returns false.
    bool HoldFolder(FolderReading& reading, const QString& notDone);
    // Whether the pool file at PoolPath is another than the one opened
    // (replaced by an import since); 0, or the error of the look.
    int PoolReplaced(bool& replaced) const;
    // Before a save: holds the folder (finishing an import cut short), and
    // where an import holds it past the wait or replaced the pool since it
    // was opened, keeps the statuses aside and returns false; so it does
    // where the pool cannot be looked at, telling the save's failure.
    bool ReviewFileTakesTheSave(FolderReading& reading, const QByteArray& statuses);
    // Writes the statuses under a kept name of the review file instead of
    // the review file, and tells the learner why (the first lines of the
    // box) and where they are.
    void KeepReviewAside(const QByteArray& statuses, const QString& why);

    // Figures (app/LoadFigure.cpp).
    void LoadFigure(const QString& text, int start);
    void FigButtonClick();

    // The three counters, held as the decimal text of their labels.
    int counter(const Label* label) const;
    void addToCounter(Label* label, int delta);

    // The answer buttons and labels by answer number 1 to 4.
    BitBtn* answerButton(int n) const;
    Label* answerLabel(int n) const;
    // The title letter of the open pool: the caption's first character.
    QChar titleLetter() const;

signals:
    // The window has closed; the event loop ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildMenu();
    void connectHandlers();
    void PoolItemClick(MenuItem* item, const char* argument);
    QString m_exePath;
    bool m_centred = false;
    int m_quietSubTitleLine = -1;
    int m_quietGroupTitleLine = -1;
};

} // namespace vel
