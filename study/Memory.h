// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory of every question: FSRS-6, the spaced-repetition model, with
// its published default parameters, and what it says of one question from
// its graded answers: how well it is held (stability, difficulty), when it
// is due again, and the chance of recalling it, or of answering it right in
// an exam, on a given day. Every day here is a UTC calendar date.

#include <array>
#include <QDate>

namespace vel::fsrs {

// The 21 default weights of FSRS-6, w0 ... w20.
inline constexpr std::array<double, 21> defaultWeights{
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
inline constexpr double desiredRetention = 0.9;
inline constexpr int maximumInterval = 36500;
// The bounds FSRS-6 keeps stability and difficulty within.
inline constexpr double minimumStability = 0.001;
inline constexpr double maximumStability = 36500;
inline constexpr double minimumDifficulty = 1;
inline constexpr double maximumDifficulty = 10;

// A graded answer: a right one is Good, a wrong one Again. Hard and Easy are
// the model's other two grades; nothing of Velmora gives them.
enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// What FSRS-6 keeps of a question after a review: its stability S (the days
// after which the chance of recall has fallen to 90 %) and its difficulty D
// (1 to 10).
struct State {
    double stability = 0;
    double difficulty = 0;
};

// The state after the first review.
State firstReview(Grade grade);
// The state after a further review, elapsedDays whole days after the one
// before (0: the same day, where FSRS-6's same-day formula applies).
State nextReview(const State& state, int elapsedDays, Grade grade);

// The forgetting curve: the chance of recall elapsedDays after the last
// review, R = (1 + f t / S)^(-w20) with f = 0.9^(-1/w20) - 1, so that R = 0.9
// at t = S.
double recall(double stability, double elapsedDays);
// The days until the chance of recall falls to the retention: S / f times
// (r^(-1/w20) - 1), rounded, at least 1, at most maximumInterval.
int intervalDays(double stability, double retention = desiredRetention);

} // namespace vel::fsrs

namespace vel {

// Whether a question due again on the day due (null for one never reviewed,
// which is new, never due) is due on day: on its due day and after.
inline bool isDueOn(QDate due, QDate day) {
    return due.isValid() && due <= day;
}

// One question's memory: its graded answers replayed in time order.
class QuestionMemory {
public:
    // A graded answer on a UTC day; days must not go backwards.
    void review(QDate day, fsrs::Grade grade);
    // A right answer counts as Good, a wrong one as Again.
    void answer(QDate day, bool right) {
        review(day, right ? fsrs::Grade::Good : fsrs::Grade::Again);
    }

    int reviews() const { return m_reviews; }
    bool reviewed() const { return m_reviews > 0; }
    // The UTC date of the last review (null when there is none).
    QDate lastReview() const { return m_last; }
    const fsrs::State& state() const { return m_state; }
    // The last review's date plus the interval for the desired retention;
    // null when never reviewed.
    QDate due() const;
    // Whether it is due on day: reviewed, and its due date no later than day.
    bool isDueOn(QDate day) const;
    // The chance of recalling it on day: the forgetting curve at the whole
    // days from the last review to day (none before it); 0 when never
    // reviewed.
    double recallOn(QDate day) const;
    // The chance of answering it right in an exam on day: the recall plus a
    // quarter of the rest, a guess among four; a quarter when never reviewed.
    double examChanceOn(QDate day) const;

private:
    int m_reviews = 0;
    QDate m_last;
    fsrs::State m_state;
};

// The chance of an exam answer from the chance of recall.
inline double examChance(double recall) {
    return recall + (1.0 - recall) / 4.0;
}

} // namespace vel
