// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One practice session of a pool, from the start page to its result,
// without widgets: the mode it is in, the drill or the exam under way, every
// answer written to the journal before it is shown as graded, the exam
// finished under its number (and resumed under it after a failed write), and
// the words and figures of every page. The practice window draws the views
// this gives and forwards its buttons and keys to the commands; the tests
// run the commands without a window.

#include "session/QuestionNotes.h"
#include "session/Session.h"
#include "session/Study.h"
#include "session/StudyChoice.h"
#include "study/StudyPool.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vel::practice {

// The start page: where the learner stands and what the two sessions are.
struct StartView {
    QString title;    // the pool's name
    QString chance;   // "Chance of passing today: 12.3%"
    QString trend;    // "Up 2.2 points since 2026-12-20 (10.1%)"
    QString due;      // "Questions due today: 2 of 8"
    QString problems; // the first of the journal's and review file's problems, a line each; empty
                      // for none
    QString choices;  // the drill, the exam and the keys
    QString check;    // how good the figures have been, a line each; empty when nothing is known
    bool canDrill = false;
    bool canExam = false;
    // What a drill takes its questions from: every choice (scopeLine) and
    // the row of the one chosen; what a drill of it would be.
    QStringList scopes;
    int scopeRow = 0;
    QString drillText; // "Drill of group G5B: 2 due, 1 missed, 9 new", or studying ahead
    // The groups to study next, lowest chance first ("G5B  31.2%  Title"),
    // and the row of the scopes each of them chooses.
    QString studyNextTitle;
    QStringList studyNext;
    QList<int> studyNextRows;
    // The last search: its words, what it found, a line each.
    QString searchText;
    QString searchSummary; // "3 questions hold \"SWR\"", "No question holds ..."
    QStringList found;
};

// A button of the question page: shown or hidden, and whether it can be
// pressed.
struct ButtonView {
    bool shown = false;
    bool enabled = true;
};

// The question page: the question shown and what its answers and buttons say.
struct QuestionView {
    int question = -1; // its place in the pool
    QString heading;   // "Drill of group G5B", "Practice exam", "Search: SWR", ...
    QString place;     // "T5B07 · 12 of 21", " (again)" after a missed one's second showing
    QString subelement;
    QString group; // their titles as the window shows them
    QString text;
    std::array<QString, 4> answers;
    // The answers marked: the right one and the wrong one given, once a
    // drill's answer is graded or a missed question is looked at again; 0
    // for none.
    int rightMarked = 0;
    int wrongMarked = 0;
    bool answering = false; // the answer buttons take an answer
    bool choosing = false;  // an exam's: the chosen answer's button stays pressed in
    int chosen = 0;         // that answer, 0 for none
    QString status;         // "Right 2   Wrong 1", "Your answer: B", "No answer yet", ...
    // What each answer is, in words, beside its colour: "right answer",
    // "your answer, wrong", "your answer"; empty for none.
    std::array<QString, 4> notes;
    // The grade in words, once there is one: "Right: the answer is B.",
    // "Wrong: the answer is D, not A."; what a screen reader announces.
    QString verdict;
    // An answer as its button is named: "Answer B: its text", and its note.
    QString answerName(int n) const;
    // Once a drill's answer is graded, and on a missed question looked at
    // again: the question's explanation and the rule it cites, under the
    // answers, unless the learner has hidden them (E shows or hides them).
    QuestionNotes why;
    bool whyShown = false;
    QString whyHint; // "E hides the explanation", "E shows the explanation"
    ButtonView back, next, blank, finish, end, result;
    // The control the keyboard is on when the page shows this: the question
    // (where a screen reader reads it; the answers are a Tab away), Next
    // once a drill's answer is graded or an exam's chosen, Finish after the
    // exam's last, the way back to the result.
    enum class Focus { Unchanged, Question, Next, Finish, Result };
    Focus focus = Focus::Unchanged;
};

// The result page of a drill or an exam.
struct ResultView {
    QString title; // "Drill done", "Practice exam 4"
    QString score;
    QString passMark;    // an exam's: "Pass mark: 26 of 35"; empty after a drill
    QString verdict;     // an exam's: "Passed" or "Not passed"
    QString subelements; // an exam's: "Title: 3 of 5", a line each
    QString missedTitle;
    QStringList missed;  // "T5B07: right answer C, yours A", one each
    int missedRow = -1;  // the row chosen when the page shows
    QString chanceAfter; // a drill's: "Chance of passing today: 12.3%"
    QString check;       // how good the figures have been, as on the start page
};

class PracticeSession {
public:
    enum class Mode { Start, Drill, Exam, Result, Reviewing };

    PracticeSession(const StudyPool& pool, Study& study);
    ~PracticeSession();

    // The clock of the journal's times and of the day the memory is taken on.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The explanations and citations beside the pool.
    void setNotes(PoolNotes notes) { m_notes = std::move(notes); }
    void setDrillCount(int count) { m_drillCount = count; }
    // The exam's draw from this seed; none: from the system's randomness.
    void setSeed(std::optional<quint64> seed) { m_seed = seed; }

    const StudyPool& pool() const { return m_pool; }
    Mode mode() const { return m_mode; }
    const Drill* drill() const { return m_drill.get(); }
    const Exam* exam() const { return m_exam.get(); }
    const ExamGrade* grade() const { return m_grade ? &*m_grade : nullptr; }
    int examShown() const { return m_examShown; }
    int examNumber() const { return m_examNumber; }
    // Whether a question is on the page (a drill's, an exam's or a missed one).
    bool questionShown() const;
    // Counts the pages put up: a page whose number has changed since it was
    // drawn shows something new (another question, a new result), one whose
    // number has not shows the same, its marks and buttons perhaps changed.
    int showing() const { return m_showing; }

    StartView startView() const;
    QuestionView questionView() const;
    ResultView resultView() const;

    // What a command did: whether the page changed, and what to tell the
    // learner (why nothing changed, or what went wrong), a refusal or
    // failure in the program's words.
    struct Reply {
        bool changed = false;
        QString notice;
    };
    // The start page, ending whatever was under way.
    Reply showStart();
    // What a drill takes its questions from: a row of StartView::scopes.
    Reply chooseScope(int row);
    void setScope(const DrillScope& scope) { m_scope = scope; }
    const DrillScope& scope() const { return m_scope; }
    // From the start page or a result: a drill of the scope (of what is
    // due, missed and new, or, when there is none, studying ahead), or a
    // practice exam of the whole pool.
    Reply startDrill();
    Reply startExam();
    // A group of the start page's list of the groups to study next: chosen,
    // and its drill started.
    Reply drillStudyNext(int k);
    // A search of the questions by id or words, shown on the start page,
    // and a drill of the one question found at a row.
    Reply search(const QString& text);
    Reply openFound(int row);
    // Shows or hides the explanations under graded questions, from now on.
    Reply toggleNotes();
    // An answer (1 to 4): in an exam chosen, in a drill graded once it is in
    // the journal; graded holds whether it was right.
    struct Answered : Reply {
        std::optional<bool> graded;
    };
    Answered answer(int n);
    Reply goOn();
    Reply goBack();
    Reply clearAnswer();
    // What to ask before Finish grades the exam (its blanks count as wrong);
    // empty when there is nothing to ask.
    QString finishQuestion() const;
    // Writes the answers of the exam not yet in the journal under its
    // number, then grades it. A failed write leaves the exam open and
    // ungraded with its answers, and says how many are written; the next
    // Finish writes only the rest, under the same number.
    Reply finishExam();
    // What to ask before the session under way ends; empty when none is.
    QString endQuestion() const;
    // Ends the session under way: a drill with graded answers shows its
    // result, anything else the start page.
    Reply endSession();
    // A missed question of the result, by its row, and back.
    Reply openMissed(int row);
    Reply returnToResult();
    // Whether Enter finishes the exam rather than going on: on its last
    // question.
    bool enterFinishes() const;

    // The most questions a search lists.
    static constexpr int maxFound = 50;

private:
    enum class DrillKind { Chosen, Ahead, Found };
    Reply beginDrill(const QList<int>& questions, DrillKind kind);
    QDate today() const;
    QString placeText(int question, int k, int of) const;

    StudyPool m_pool;
    Study& m_study;
    std::function<QDateTime()> m_clock;
    int m_drillCount = 20;
    std::optional<quint64> m_seed;

    Mode m_mode = Mode::Start;
    int m_showing = 0;
    DrillScope m_scope;
    PoolNotes m_notes;
    bool m_notesHidden = false;
    DrillKind m_drillKind = DrillKind::Chosen;
    QString m_searchText;
    QList<int> m_found;
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<Exam> m_exam;
    std::optional<ExamGrade> m_grade;
    int m_examShown = 0;
    int m_examNumber = 0;
    int m_examWritten = 0; // answered items already in the journal
    // The missed question looked at again.
    int m_reviewQuestion = -1;
    int m_reviewGiven = 0;
    QString m_reviewPlace;
};

} // namespace vel::practice
