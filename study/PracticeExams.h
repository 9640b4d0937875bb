// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice exams a journal records, each under its "exam-N".

#include "format/Journal.h"

#include <QDate>
#include <QList>

namespace vel {

// The practice exams of a journal, oldest first: the day of each one's first
// line, its answers (its questions left blank not among them) and right
// answers, and whether it reached the pass mark of a pool of groups groups;
// of the lines up to the end of day upTo (all of them for a null day), by
// the one rule of the day (linesUpTo, QuestionHistory.h).
struct PracticeExam {
    int number = 0;
    QDate day;
    int answered = 0;
    int right = 0;
    bool passed = false;
};
QList<PracticeExam> practiceExams(const JournalRead& read, int groups, QDate upTo = QDate());

} // namespace vel
