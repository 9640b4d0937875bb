// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Session.h"

#include "study/Readiness.h"

#include <algorithm>

namespace vel::practice {

// Picks the questions of a practice session and keeps its score, for drills and for exams. A
// drill's list comes from chooseDrill, or from chooseAhead when nothing is due, missed or new;
// Drill then walks it, with grade before next at each showing, and a wrong answer puts the
// question into the list again further on. For an exam, drawExam picks one question a group, Exam
// holds the answers, and gradeExam scores them at the end. Questions are pool indexes throughout.
QList<int> chooseDrill(const QList<DrillInput>& memory, QDate today, int count) {
    return chooseDrill(memory, today, count, {0, static_cast<int>(memory.size())});
}

QList<int> chooseDrill(const QList<DrillInput>& memory, QDate today, int count,
                       const QuestionSpan& within) {
    QList<int> due;
    QList<int> missed;
    QList<int> fresh;
    const int end = std::min(within.end, static_cast<int>(memory.size()));
    // The span is cut to the memory list, so one reaching outside it is harmless. A question
    // reviewed before, not yet due and not missed joins no list; only chooseAhead offers it.
    for (int q = std::max(0, within.first); q < end; ++q) {
        const DrillInput& m = memory[q];
        if (!m.due)
            fresh.append(q);
        else if (m.isDueOn(today))
            due.append(q);
        else if (m.missed)
            missed.append(q);
    }
    // Only questions with a due date got into this list, so both dereferences hold. The stable
    // sort keeps pool order among equal dates.
    std::stable_sort(due.begin(), due.end(),
                     [&](int a, int b) { return *memory[a].due < *memory[b].due; });
    QList<int> out;
    for (const QList<int>* part : {&due, &missed, &fresh}) {
        for (int q : *part) {
            // Tested before each append, so a count of zero or less gives an empty list.
            if (out.size() >= count)
                return out;
            out.append(q);
        }
    }
    return out;
}

QList<int> chooseAhead(const QList<DrillInput>& memory, int count, const QuestionSpan& within) {
    QList<int> out;
    const int end = std::min(within.end, static_cast<int>(memory.size()));
    for (int q = std::max(0, within.first); q < end; ++q) {
        if (memory[q].due)
            out.append(q);
    }
    std::stable_sort(out.begin(), out.end(),
                     [&](int a, int b) { return memory[a].recall < memory[b].recall; });
    // A negative count must become 0 here, as a list cannot have a negative size.
    if (out.size() > count)
        out.resize(std::max(0, count));
    return out;
}

int returnDistanceAfter(int misses) {
    // Far enough apart to be a recall rather than a repeat; no further than
    // a drill can be long.
    return returnDistance << std::clamp(misses - 1, 0, 8);
}

Drill::Drill(const QList<int>& questions) {
    for (int q : questions)
        m_presentations.append({q, false, 0, false, 0});
}

// Needs a shown presentation, so not atEnd(), and one call for each showing: a second wrong call
// would put the question in again.
bool Drill::grade(int answer, int key) {
    Presentation& p = m_presentations[m_current];
    p.answer = answer;
    p.right = answer == key;
    if (!p.right) {
        // Back until it is answered right once in this drill.
        const int misses = p.misses + 1;
        // Missed for the first time at place 0 of 10, a question goes in at 4, behind places 1 to
        // 3. With only 2 presentations the place is cut to 2, the end of the list.
        const int at = std::min(m_current + returnDistanceAfter(misses), count());
        m_presentations.insert(at, {p.question, true, 0, false, misses});
    }
    // Read through the list again, because the insert may have moved its storage and left p
    // dangling.
    return m_presentations[m_current].right;
}

void Drill::next() {
    if (m_current < count())
        ++m_current;
}

// Counts showings, not questions: one missed once and then answered right adds one here and one to
// wrong().
int Drill::right() const {
    return static_cast<int>(
        std::count_if(m_presentations.begin(), m_presentations.end(),
                      [](const Presentation& p) { return p.answer && p.right; }));
}

int Drill::wrong() const {
    return static_cast<int>(
        std::count_if(m_presentations.begin(), m_presentations.end(),
                      [](const Presentation& p) { return p.answer && !p.right; }));
}

QList<int> Drill::missed() const {
    QList<int> out;
    for (const Presentation& p : m_presentations) {
        // A question missed twice has two wrong showings; the first one sets its place in the
        // result.
        if (p.answer && !p.right && !out.contains(p.question))
            out.append(p.question);
    }
    return out;
}

quint64 uniformBelow(std::mt19937_64& random, quint64 n) {
    // The engine's output is the same everywhere; std::uniform_int_distribution
    // is each library's own. Values from the top, incomplete run of n are
    // drawn again, so that every remainder is equally likely.
    const quint64 span = std::mt19937_64::max() - std::mt19937_64::min();
    // With a span of 9 (ten values) and n = 4, the limit is 9 - (1 + 1) % 4 = 7, so 8 and 9 are
    // drawn again. With n = 5 the outer remainder makes it 9 - 0, and nothing is wasted.
    const quint64 limit = span - (span % n + 1) % n; // the last value of whole runs
    for (;;) {
        const quint64 value = random() - std::mt19937_64::min();
        if (value <= limit)
            return value % n;
    }
}

QList<int> drawExam(const QList<QuestionSpan>& groups, std::mt19937_64& random) {
    QList<int> out;
    for (const QuestionSpan& g : groups) {
        if (g.isEmpty())
            continue;
        out.append(g.first + static_cast<int>(uniformBelow(random, quint64(g.size()))));
    }
    return out;
}

QList<int> drawExam(const QList<QuestionSpan>& groups, quint64 seed) {
    std::mt19937_64 random(seed);
    return drawExam(groups, random);
}

Exam::Exam(const QList<Item>& items) : m_items(items), m_answers(items.size(), 0) {}

void Exam::setAnswer(int k, int answer) {
    // A place or an answer out of range is ignored, and the earlier answer stays.
    if (k >= 0 && k < count() && answer >= 0 && answer <= 4)
        m_answers[k] = answer;
}

int Exam::blanks() const {
    return static_cast<int>(std::count(m_answers.begin(), m_answers.end(), 0));
}

QList<int> Exam::answered() const {
    QList<int> out;
    for (int k = 0; k < count(); ++k) {
        if (m_answers[k] != 0)
            out.append(k);
    }
    return out;
}

ExamGrade gradeExam(const Exam& exam) {
    ExamGrade g;
    g.questions = exam.count();
    g.passMark = passMark(g.questions);
    for (int k = 0; k < exam.count(); ++k) {
        const Exam::Item& item = exam.item(k);
        // A blank is 0 and keys count from 1, so a blank never matches.
        const bool right = exam.answer(k) == item.key;
        auto sub =
            std::find_if(g.bySubelement.begin(), g.bySubelement.end(),
                         [&](const SubelementScore& s) { return s.subelement == item.subelement; });
        if (sub == g.bySubelement.end()) {
            g.bySubelement.append({item.subelement, 0, 0});
            // The append may move the list, so the iterator is taken afresh.
            sub = g.bySubelement.end() - 1;
        }
        ++sub->questions;
        if (right) {
            ++sub->right;
            ++g.score;
        } else {
            g.missed.append(k);
        }
    }
    std::stable_sort(g.bySubelement.begin(), g.bySubelement.end(),
                     [](const SubelementScore& a, const SubelementScore& b) {
                         return a.subelement < b.subelement;
                     });
    g.passed = g.score >= g.passMark;
    return g;
}

} // namespace vel::practice
