// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Memory.h"

#include <algorithm>
#include <cmath>

namespace vel::fsrs {
namespace {

constexpr const std::array<double, 21>& w = defaultWeights;

double clampStability(double s) {
    return std::clamp(s, minimumStability, maximumStability);
}

double clampDifficulty(double d) {
    return std::clamp(d, minimumDifficulty, maximumDifficulty);
}

double grade(Grade g) {
    return static_cast<double>(static_cast<int>(g));
}

// D0(G) = w4 - e^(w5 (G - 1)) + 1, before the clamp.
double initialDifficulty(Grade g) {
    return w[4] - std::exp(w[5] * (grade(g) - 1.0)) + 1.0;
}

// The curve's factor, f = 0.9^(-1/w20) - 1.
double factor() {
    static const double f = std::pow(0.9, -1.0 / w[20]) - 1.0;
    return f;
}

// D' = w7 D0(Easy) + (1 - w7) (D + dD (10 - D) / 9), dD = -w6 (G - 3): the
// step shrinks as D nears 10, and D reverts a little to the start of an
// easy question (whose D0 is not clamped here).
double nextDifficulty(double d, Grade g) {
    static const double easy = initialDifficulty(Grade::Easy);
    const double delta = -w[6] * (grade(g) - 3.0);
    const double damped = d + delta * (10.0 - d) / 9.0;
    return clampDifficulty(w[7] * easy + (1.0 - w[7]) * damped);
}

double recallStability(double d, double s, double r, Grade g) {
    const double hardPenalty = g == Grade::Hard ? w[15] : 1.0;
    const double easyBonus = g == Grade::Easy ? w[16] : 1.0;
    static const double e8 = std::exp(w[8]);
    return clampStability(s * (1.0 + e8 * (11.0 - d) * std::pow(s, -w[9]) *
                                         (std::exp(w[10] * (1.0 - r)) - 1.0) * hardPenalty *
                                         easyBonus));
}

// After a lapse: w11 D^(-w12) ((S + 1)^w13 - 1) e^(w14 (1 - R)), never above
// S / e^(w17 w18), the stability a same-day lapse would leave.
double forgetStability(double d, double s, double r) {
    const double fallen =
        clampStability(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1.0, w[13]) - 1.0) *
                       std::exp(w[14] * (1.0 - r)));
    static const double lapseDivisor = std::exp(w[17] * w[18]);
    const double cap = std::max(s / lapseDivisor, minimumStability);
    return std::min(cap, fallen);
}

// The same day: S e^(w17 (G - 3 + w18)) S^(-w19); a pass never lowers it.
double sameDayStability(double s, Grade g) {
    double increase = std::pow(s, -w[19]) * std::exp(w[17] * (grade(g) - 3.0 + w[18]));
    if (g >= Grade::Hard)
        increase = std::max(increase, 1.0);
    return clampStability(s * increase);
}

} // namespace

State firstReview(Grade g) {
    // The four first difficulties, worked out once: a journal's first
    // review of each question asks for one.
    static const std::array<double, 4> difficulties{
        clampDifficulty(initialDifficulty(Grade::Again)),
        clampDifficulty(initialDifficulty(Grade::Hard)),
        clampDifficulty(initialDifficulty(Grade::Good)),
        clampDifficulty(initialDifficulty(Grade::Easy))};
    const int k = static_cast<int>(g) - 1;
    return {clampStability(w[static_cast<size_t>(k)]),
            k >= 0 && k < 4 ? difficulties[size_t(k)] : clampDifficulty(initialDifficulty(g))};
}

State nextReview(const State& state, int elapsedDays, Grade g) {
    const double s = state.stability;
    const double d = state.difficulty;
    State next;
    if (elapsedDays <= 0) {
        next.stability = sameDayStability(s, g);
    } else {
        const double r = recall(s, elapsedDays);
        next.stability = g == Grade::Again ? forgetStability(d, s, r) : recallStability(d, s, r, g);
    }
    next.difficulty = nextDifficulty(d, g);
    return next;
}

double recall(double stability, double elapsedDays) {
    if (elapsedDays <= 0)
        return 1.0;
    return std::pow(1.0 + factor() * elapsedDays / std::max(stability, minimumStability), -w[20]);
}

int intervalDays(double stability, double retention) {
    // For the desired retention of 0.9 the modifier is 1 up to the rounding
    // of the powers; it is rounded to 8 decimals so that a stability of n.5
    // days rounds up as the reference implementations round it.
    auto modifierFor = [](double r) {
        return std::round((std::pow(r, -1.0 / w[20]) - 1.0) / factor() * 1e8) / 1e8;
    };
    // Worked out once for the desired retention, which a report asks of
    // every question.
    static const double desiredModifier = modifierFor(desiredRetention);
    const double modifier =
        retention == desiredRetention ? desiredModifier : modifierFor(retention);
    const double days = std::floor(stability * modifier + 0.5);
    return static_cast<int>(std::clamp(days, 1.0, static_cast<double>(maximumInterval)));
}

} // namespace vel::fsrs

namespace vel {

void QuestionMemory::review(QDate day, fsrs::Grade grade) {
    if (m_reviews == 0) {
        m_state = fsrs::firstReview(grade);
    } else {
        const auto days = std::max<qint64>(0, m_last.daysTo(day));
        m_state =
            fsrs::nextReview(m_state, static_cast<int>(std::min<qint64>(days, 1 << 30)), grade);
    }
    ++m_reviews;
    if (!m_last.isValid() || day > m_last)
        m_last = day;
}

QDate QuestionMemory::due() const {
    if (!reviewed())
        return {};
    return m_last.addDays(fsrs::intervalDays(m_state.stability));
}

bool QuestionMemory::isDueOn(QDate day) const {
    return vel::isDueOn(due(), day);
}

double QuestionMemory::recallOn(QDate day) const {
    if (!reviewed())
        return 0.0;
    return fsrs::recall(m_state.stability,
                        static_cast<double>(std::max<qint64>(0, m_last.daysTo(day))));
}

double QuestionMemory::examChanceOn(QDate day) const {
    return examChance(recallOn(day));
}

} // namespace vel
