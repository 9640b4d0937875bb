// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Readiness.h"

#include "study/LearnerModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vel {

// Turns the remembered state of a pool's questions into the odds of passing on a given day. The
// readinessOn overloads average each group's questions through groupChanceOn, then hand the list
// of means to examOdds, which builds the distribution of right answers and sums its tail from the
// pass mark up. The overloads with a learner's model differ only in the chance asked of each
// question and in the value for an empty group.
int passMark(int groups) {
    // Adding 99 before the integer division rounds up: 35 groups give 2689 / 100 = 26, while 50
    // give 3799 / 100 = 37, exactly 74 %.
    return (74 * groups + 99) / 100;
}

ExamOdds examOdds(const QList<double>& groupChances) {
    ExamOdds odds;
    odds.groups = static_cast<int>(groupChances.size());
    odds.passMark = passMark(odds.groups);
    // ways[k]: the probability of k right answers among the groups so far.
    std::vector<double> ways(groupChances.size() + 1, 0.0);
    ways[0] = 1.0;
    size_t done = 0;
    for (const double p : groupChances) {
        odds.expected += p;
        ++done;
        // Runs downwards so that ways[k - 1] still holds its value from before this group;
        // upwards, the group would be counted more than once. Two chances of 0.5 take ways from 1
        // to 0.5, 0.5 and then to 0.25, 0.5, 0.25.
        for (size_t k = done; k > 0; --k)
            ways[k] = ways[k] * (1.0 - p) + ways[k - 1] * p;
        ways[0] *= 1.0 - p;
    }
    // With no groups the mark is 0 and ways holds only its 1.0, so the chance is 1.
    for (size_t k = static_cast<size_t>(odds.passMark); k < ways.size(); ++k)
        odds.chance += ways[k];
    odds.chance = std::clamp(odds.chance, 0.0, 1.0);
    return odds;
}

double groupChanceOn(const QList<QuestionMemory>& memories, const QuestionSpan& group, QDate day) {
    double sum = 0;
    int count = 0;
    for (int q = group.first; q < group.end; ++q) {
        // A place outside the memories is left out of the count too, so it doesn't pull the mean
        // down.
        if (q < 0 || q >= memories.size())
            continue;
        sum += memories[q].examChanceOn(day);
        ++count;
    }
    return count > 0 ? sum / count : 0.25;
}

ExamOdds readinessOn(const QList<QuestionMemory>& memories, const QList<QuestionSpan>& groups,
                     QDate day) {
    QList<double> chances;
    chances.reserve(groups.size());
    for (const QuestionSpan& g : groups)
        chances.append(groupChanceOn(memories, g, day));
    return examOdds(chances);
}

double groupChanceOn(const QList<QuestionMemory>& memories, const QuestionSpan& group, QDate day,
                     const LearnerModel& model) {
    double sum = 0;
    int count = 0;
    for (int q = group.first; q < group.end; ++q) {
        if (q < 0 || q >= memories.size())
            continue;
        sum += memories[q].rightChanceOn(day, model);
        ++count;
    }
    return count > 0 ? sum / count : model.firstSight;
}

ExamOdds readinessOn(const QList<QuestionMemory>& memories, const QList<QuestionSpan>& groups,
                     QDate day, const LearnerModel& model) {
    QList<double> chances;
    chances.reserve(groups.size());
    for (const QuestionSpan& g : groups)
        chances.append(groupChanceOn(memories, g, day, model));
    return examOdds(chances);
}

QString oneDecimal(double value) {
    // The sums carry an error of some 1e-13 at most; the figures move in steps
    // far larger than 1e-6 of a tenth unless their exact value sits within
    // that of a half, so a value that far below a half counts as the half.
    constexpr double tolerance = 1e-6;
    const double tenths = std::floor(value * 10.0 + 0.5 + tolerance);
    const auto whole = static_cast<long long>(tenths);
    return QStringLiteral("%1.%2").arg(whole / 10).arg(whole % 10);
}

QList<int> weakestGroups(const QList<double>& groupChances, int count) {
    QList<int> groups;
    for (int g = 0; g < groupChances.size(); ++g)
        groups.append(g);
    std::stable_sort(groups.begin(), groups.end(),
                     [&](int a, int b) { return groupChances[a] < groupChances[b]; });
    // A negative count gives an empty list; one beyond the number of groups gives them all.
    if (groups.size() > count)
        groups.resize(std::max(0, count));
    return groups;
}

} // namespace vel
