// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exam's figures: one question is drawn from each group of a pool, and
// the exam is passed with at least 74 % of them right. From each group's
// chance of a right answer (the mean of its questions' chances), the
// expected score and the exact chance of reaching the pass mark.

#include "study/Memory.h"
#include "study/StudyPool.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vel {

struct LearnerModel;

// The smallest whole number of at least 74 % of the groups: ceil(74 G / 100).
int passMark(int groups);

struct ExamOdds {
    int groups = 0;
    int passMark = 0;
    double expected = 0; // the sum of the groups' chances
    double chance = 0;   // the probability of at least passMark right answers
};
// A dynamic programme over the groups (the distribution of the number
// right), no sampling.
ExamOdds examOdds(const QList<double>& groupChances);

// The mean of the exam chances of the group's questions (places in the
// memories, in pool order) on day; a quarter for an empty group.
double groupChanceOn(const QList<QuestionMemory>& memories, const QuestionSpan& group, QDate day);
// The groups to study next: the count whose chance is lowest, lowest first
// (pool order among equals), as places in the list of chances.
QList<int> weakestGroups(const QList<double>& groupChances, int count);
// The exam figures on day over the groups.
ExamOdds readinessOn(const QList<QuestionMemory>& memories, const QList<QuestionSpan>& groups,
                     QDate day);
// The same from each question's chance of a right answer by the learner's
// model (QuestionMemory::rightChanceOn); an empty group has the first-sight
// chance.
double groupChanceOn(const QList<QuestionMemory>& memories, const QuestionSpan& group, QDate day,
                     const LearnerModel& model);
ExamOdds readinessOn(const QList<QuestionMemory>& memories, const QList<QuestionSpan>& groups,
                     QDate day, const LearnerModel& model);

// A value rounded half up to one decimal, as text ("22.4", "100.0"). The
// value is a double worked out from fractions whose exact value may lie on a
// half (12.25); a tolerance far above the rounding error of the sums and far
// below any step the figures can take keeps such a half from falling below.
QString oneDecimal(double value);

} // namespace vel
