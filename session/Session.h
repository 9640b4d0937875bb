// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two kinds of practice session, without a window: the drill (what is
// due, then what was missed, then what is new, or studying ahead when none
// is; a missed question coming back later in the same session until it is
// answered right) and the practice exam (one question drawn from each
// group, graded at the end). Questions are named by their
// place in the pool, counted from 0 in pool order.

#include "study/Memory.h"
#include "study/StudyPool.h"

#include <optional>
#include <QDate>
#include <QList>
#include <QString>
#include <random>

namespace vel::practice {

// What the drill choice needs to know of one question's memory (Study.h
// gives it from the memory model).
struct DrillInput {
    // The day the question is due again; none for a question never reviewed.
    std::optional<QDate> due;
    // The first answer in the review file was wrong, or the last review was.
    bool missed = false;
    // The chance of recalling it on the day the memory was taken on; 0 for
    // one never reviewed.
    double recall = 0;
    bool isDueOn(QDate day) const { return due && vel::isDueOn(*due, day); }
};

// The questions of a drill of at most count questions on the day today:
// first those due by today, the most overdue first (pool order among equals);
// then those missed and not yet due, in pool order; then those never
// reviewed, in pool order.
QList<int> chooseDrill(const QList<DrillInput>& memory, QDate today, int count);
// The same among the questions of a span only (a sub-element or a group).
QList<int> chooseDrill(const QList<DrillInput>& memory, QDate today, int count,
                       const QuestionSpan& within);

// Studying ahead, when nothing of the span is due, missed or new: its
// questions answered before, the most forgotten first (the lowest chance of
// recall on the day; pool order among equals), at most count of them.
QList<int> chooseAhead(const QList<DrillInput>& memory, int count, const QuestionSpan& within);

// The questions a drill presents, in order. A presentation's first answer is
// graded; a wrong one brings the question back later (returnDistanceAfter),
// and so on until it is answered right once.
class Drill {
public:
    explicit Drill(const QList<int>& questions);

    struct Presentation {
        int question = 0;
        bool again = false; // a missed question shown once more
        int answer = 0;     // 0 until graded, then 1 to 4
        bool right = false;
        int misses = 0; // the wrong answers to the question before this showing
    };

    // Presentations are counted from 0; count() grows as missed questions
    // come back.
    int count() const { return static_cast<int>(m_presentations.size()); }
    int current() const { return m_current; }
    const Presentation& presentation(int k) const { return m_presentations[k]; }
    const Presentation& shown() const { return m_presentations[m_current]; }
    bool graded() const { return shown().answer != 0; }
    bool atEnd() const { return m_current >= count(); }

    // Records the graded first answer (1 to 4) to the shown presentation,
    // key being its right answer. Call only once the answer is in the
    // journal. Returns whether it was right.
    bool grade(int answer, int key);
    // Moves on to the next presentation (atEnd() after the last).
    void next();

    // The tallies of the graded presentations, and the questions missed at
    // least once, in the order they were first missed.
    int right() const;
    int wrong() const;
    QList<int> missed() const;

private:
    QList<Presentation> m_presentations;
    int m_current = 0;
};

// A missed question comes back as the fourth presentation after the one it
// was first missed in (three others between), or last when fewer follow;
// missed again, twice as far each time (8, 16, ...), until it is right.
constexpr int returnDistance = 4;
int returnDistanceAfter(int misses);

// A whole number from 0 to n - 1 (n > 0), each equally likely, from the
// engine alone, so that a seed gives the same numbers on every system.
quint64 uniformBelow(std::mt19937_64& random, quint64 n);

// The exam: one question drawn from each group (its questions in the pool),
// uniformly, in pool order; an empty group is passed over. The same seed
// gives the same draw.
QList<int> drawExam(const QList<QuestionSpan>& groups, std::mt19937_64& random);
QList<int> drawExam(const QList<QuestionSpan>& groups, quint64 seed);

// A practice exam under way: the drawn questions with their keys and
// sub-elements, and the answers given so far (0 for a blank). Answers can be
// changed and cleared until the exam is graded.
class Exam {
public:
    struct Item {
        int question = 0;
        int key = 1;
        int subelement = 0;
    };
    explicit Exam(const QList<Item>& items);

    int count() const { return static_cast<int>(m_items.size()); }
    const Item& item(int k) const { return m_items[k]; }
    int answer(int k) const { return m_answers[k]; }
    void setAnswer(int k, int answer); // 0 clears it
    int blanks() const;

    // The answered items, in exam order.
    QList<int> answered() const;

private:
    QList<Item> m_items;
    QList<int> m_answers;
};

// An exam graded: a blank counts as wrong.
struct SubelementScore {
    int subelement = 0;
    int right = 0;
    int questions = 0;
};
struct ExamGrade {
    int score = 0;
    int questions = 0;
    int passMark = 0;
    bool passed = false;
    QList<SubelementScore> bySubelement; // in pool order, those in the exam
    QList<int> missed;                   // exam places answered wrong or left blank
};
ExamGrade gradeExam(const Exam& exam);

} // namespace vel::practice
