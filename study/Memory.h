// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory of every question: FSRS-6, the spaced-repetition model, with
// its published default parameters, and what it says of one question from
// its graded answers: how well it is held (stability, difficulty), when it
// is due again, and the chance of recalling it, or of answering it right in
// an exam, on a given day. Every day here is a UTC calendar date.

#include "study/FsrsFormulas.h"

#include <array>
#include <QDate>

namespace vel::fsrs {

using Weights = std::array<double, weightCount>;

// The 21 default weights of FSRS-6, w0 ... w20.
inline constexpr Weights defaultWeights{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                        0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                        1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
inline constexpr double desiredRetention = 0.9;
inline constexpr int maximumInterval = 36500;

using State = StateOf<double>;

// FSRS-6 with one set of weights: the defaults, or those fitted to a
// learner's answers (WeightsFit.h).
class Parameters {
public:
    explicit Parameters(const Weights& weights = defaultWeights);
    // The defaults, made once.
    static const Parameters& defaults();

    const Weights& weights() const { return m_formulas.weights(); }
    const Formulas<double>& formulas() const { return m_formulas; }
    bool isDefault() const { return weights() == defaultWeights; }

    // The state after the first review.
    State firstReview(Grade grade) const { return m_formulas.first(grade); }
    // The state after a further review, elapsedDays whole days after the one
    // before (0: the same day, where FSRS-6's same-day formula applies).
    State nextReview(const State& state, int elapsedDays, Grade grade) const {
        return m_formulas.next(state, elapsedDays, grade);
    }
    // The forgetting curve: the chance of recall elapsedDays after the last
    // review, R = (1 + f t / S)^(-w20) with f = 0.9^(-1/w20) - 1, so that
    // R = 0.9 at t = S.
    double recall(double stability, double elapsedDays) const {
        return m_formulas.recall(stability, elapsedDays);
    }
    // The days until the chance of recall falls to the retention: S / f
    // times (r^(-1/w20) - 1), rounded, at least 1, at most maximumInterval.
    int intervalDays(double stability, double retention = desiredRetention) const;

private:
    double modifierFor(double retention) const;

    Formulas<double> m_formulas;
    double m_desiredModifier;
};

// The same at the default weights.
inline State firstReview(Grade grade) {
    return Parameters::defaults().firstReview(grade);
}
inline State nextReview(const State& state, int elapsedDays, Grade grade) {
    return Parameters::defaults().nextReview(state, elapsedDays, grade);
}
inline double recall(double stability, double elapsedDays) {
    return Parameters::defaults().recall(stability, elapsedDays);
}
inline int intervalDays(double stability, double retention = desiredRetention) {
    return Parameters::defaults().intervalDays(stability, retention);
}

} // namespace vel::fsrs

namespace vel {

// Whether a question due again on the day due (null for one never reviewed,
// which is new, never due) is due on day: on its due day and after.
inline bool isDueOn(QDate due, QDate day) {
    return due.isValid() && due <= day;
}

struct LearnerModel;

// One question's memory: its graded answers replayed in time order, each
// read as a review of FSRS-6 at the default weights (answer(day, right)) or
// by a learner's model (answer(day, right, model)); one way for all of a
// question's answers.
class QuestionMemory {
public:
    // A graded answer on a UTC day; days must not go backwards.
    void review(QDate day, fsrs::Grade grade);
    // A right answer counts as Good, a wrong one as Again.
    void answer(QDate day, bool right) {
        review(day, right ? fsrs::Grade::Good : fsrs::Grade::Again);
    }
    // An answer read by the learner's model (LearnerModel.h).
    void answer(QDate day, bool right, const LearnerModel& model);

    int reviews() const { return m_reviews; }
    bool reviewed() const { return m_reviews > 0; }
    // Whether the latest answer was wrong: the question is missed until it
    // is answered right again.
    bool missed() const { return m_reviews > 0 && !m_lastRight; }
    // The UTC date of the last review (null when there is none).
    QDate lastReview() const { return m_last; }
    const fsrs::State& state() const { return m_state; }
    // The last review's date plus the interval for the desired retention;
    // null when never reviewed.
    QDate due(const fsrs::Parameters& parameters = fsrs::Parameters::defaults()) const;
    // Whether it is due on day: reviewed, and its due date no later than day.
    bool isDueOn(QDate day,
                 const fsrs::Parameters& parameters = fsrs::Parameters::defaults()) const;
    // The chance of recalling it on day: the forgetting curve at the whole
    // days from the last review to day (none before it); 0 when never
    // reviewed.
    double recallOn(QDate day,
                    const fsrs::Parameters& parameters = fsrs::Parameters::defaults()) const;
    // The chance of answering it right in an exam on day: the recall plus a
    // quarter of the rest, a guess among four; a quarter when never reviewed.
    double examChanceOn(QDate day) const;
    // The chance of a right answer on day by the learner's model: the
    // first-sight chance for a question never answered; after the day of
    // its last answer, g + (1 - g) R. On the day of its last answer itself
    // that day's answers have not yet had a night to settle, and what they
    // taught is not counted: the chance is that of the memory the day began
    // with, weighed by the day's first answer (a guess or a recall when
    // right, surely no recall when wrong). So the day's answers never make
    // a question certain, and a wrong one never raises its chance.
    double rightChanceOn(QDate day, const LearnerModel& model) const;

private:
    void arrive(QDate day, bool right);

    int m_reviews = 0;
    QDate m_last;
    fsrs::State m_state;
    // The memory the last day began with: the state and the day of the
    // review before it (null when the last day holds the first answer),
    // and whether the last day's first answer was right.
    fsrs::State m_dayStart;
    QDate m_dayStartLast;
    bool m_dayFirstRight = false;
    bool m_lastRight = false;
};

// The chance of an exam answer from the chance of recall.
inline double examChance(double recall) {
    return recall + (1.0 - recall) / 4.0;
}

} // namespace vel
