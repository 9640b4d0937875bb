// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Memory.h"

#include "study/LearnerModel.h"

#include <algorithm>
#include <cmath>

namespace vel::fsrs {

Parameters::Parameters(const Weights& weights)
    : m_formulas(weights), m_desiredModifier(modifierFor(desiredRetention)) {}

const Parameters& Parameters::defaults() {
    static const Parameters parameters;
    return parameters;
}

// For the desired retention of 0.9 the modifier is 1 up to the rounding of
// the powers; it is rounded to 8 decimals so that a stability of n.5 days
// rounds up as the reference implementations round it.
double Parameters::modifierFor(double r) const {
    const double decay = weights()[20];
    return std::round((std::pow(r, -1.0 / decay) - 1.0) / m_formulas.curveFactor() * 1e8) / 1e8;
}

int Parameters::intervalDays(double stability, double retention) const {
    // Worked out once for the desired retention, which a report asks of
    // every question.
    const double modifier =
        retention == desiredRetention ? m_desiredModifier : modifierFor(retention);
    const double days = std::floor(stability * modifier + 0.5);
    return static_cast<int>(std::clamp(days, 1.0, static_cast<double>(maximumInterval)));
}

} // namespace vel::fsrs

namespace vel {

double firstSightChance(int right, int count) {
    const double r = std::max(0, right), n = std::max(count, std::max(0, right));
    return std::clamp((r + firstSightPrior * guessAmongFour) / (n + firstSightPrior), 0.001, 0.999);
}

// The day of an answer: a later day than the last begins a new day, whose
// memory at its start is kept.
void QuestionMemory::arrive(QDate day, bool right) {
    if (m_reviews == 0 || day > m_last) {
        m_dayStart = m_state;
        m_dayStartLast = m_reviews == 0 ? QDate() : m_last;
        m_dayFirstRight = right;
        m_last = day;
    }
    ++m_reviews;
    m_lastRight = right;
}

void QuestionMemory::review(QDate day, fsrs::Grade grade) {
    if (m_reviews == 0) {
        m_state = fsrs::firstReview(grade);
    } else {
        const auto days = std::max<qint64>(0, m_last.daysTo(day));
        m_state =
            fsrs::nextReview(m_state, static_cast<int>(std::min<qint64>(days, 1 << 30)), grade);
    }
    arrive(day, grade != fsrs::Grade::Again);
}

void QuestionMemory::answer(QDate day, bool right, const LearnerModel& model) {
    const auto days =
        m_reviews == 0 ? 0 : std::clamp<qint64>(m_last.daysTo(day), 0, qint64(1) << 30);
    m_state = stateAfterAnswer(model.parameters.formulas(), model.reading, model.knownBefore(),
                               m_reviews == 0 ? nullptr : &m_state, static_cast<int>(days), right);
    arrive(day, right);
}

QDate QuestionMemory::due(const fsrs::Parameters& parameters) const {
    if (!reviewed())
        return {};
    return m_last.addDays(parameters.intervalDays(m_state.stability));
}

bool QuestionMemory::isDueOn(QDate day, const fsrs::Parameters& parameters) const {
    return vel::isDueOn(due(parameters), day);
}

double QuestionMemory::recallOn(QDate day, const fsrs::Parameters& parameters) const {
    if (!reviewed())
        return 0.0;
    return parameters.recall(m_state.stability,
                             static_cast<double>(std::max<qint64>(0, m_last.daysTo(day))));
}

double QuestionMemory::examChanceOn(QDate day) const {
    return examChance(recallOn(day));
}

double QuestionMemory::rightChanceOn(QDate day, const LearnerModel& model) const {
    if (!reviewed())
        return model.firstSight;
    const double g = model.guess();
    const fsrs::Parameters& p = model.parameters;
    const qint64 days = m_last.daysTo(day);
    if (days > 0)
        return rightFromRecall(p.recall(m_state.stability, double(days)), model.reading, g);
    const double atStart =
        m_dayStartLast.isValid()
            ? p.recall(m_dayStart.stability,
                       double(std::max<qint64>(0, m_dayStartLast.daysTo(m_last))))
            : model.knownBefore();
    const double recalled = m_dayFirstRight ? recallGivenRight(atStart, guessAmongFour) : 0.0;
    return g + (1.0 - g) * recalled;
}

} // namespace vel
