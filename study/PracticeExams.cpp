// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/PracticeExams.h"

#include "study/QuestionHistory.h"
#include "study/Readiness.h"

#include <algorithm>
#include <QMap>

namespace vel {

// Tallies the journal's lines by exam number in one pass, then holds each tally to the pass mark;
// the entries must be in day order, as linesUpTo cuts them by binary search.
QList<PracticeExam> practiceExams(const JournalRead& read, int groups, QDate upTo) {
    QMap<int, PracticeExam> exams;
    const qsizetype counted = linesUpTo(read.entries, upTo);
    for (qsizetype k = 0; k < counted; ++k) {
        const JournalEntry& e = read.entries[k];
        if (e.exam == 0)
            continue;
        PracticeExam& x = exams[e.exam];
        // Still 0 only when the map has just made this exam, so its first line alone sets the day.
        if (x.number == 0) {
            x.number = e.exam;
            x.day = e.day;
        }
        if (e.answer != 0)
            ++x.answered;
        if (e.right)
            ++x.right;
    }
    const int mark = passMark(groups);
    QList<PracticeExam> out;
    // The map yields ascending numbers, an order the stable sort keeps among exams begun on one
    // day.
    for (PracticeExam& x : exams) {
        x.passed = groups > 0 && x.right >= mark;
        out.append(x);
    }
    // Oldest first: by the day each began, then by number.
    std::stable_sort(out.begin(), out.end(),
                     [](const PracticeExam& a, const PracticeExam& b) { return a.day < b.day; });
    return out;
}

} // namespace vel
