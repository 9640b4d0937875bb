// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Velmora holds of one learner in one pool, and how it reads an answer.
// An exam answer is right when the question is recalled, or, when it is not,
// by a guess among the four answers: P(right) = g + (1 - g) R, R the chance
// of recall (FSRS-6's forgetting curve) and g the chance of a guess. A right
// answer is so no proof of recall: the memory moves as the posterior chance
// p = R / (R + (1 - R) g) of a recall says, towards the state after a recall
// (Good) by p and towards the state after a lapse (Again) by 1 - p; a wrong
// answer is a lapse. A question never answered has the chance the learner's
// own first answers show (the first-sight chance), which also says how
// likely a first right answer was known rather than guessed. Why this
// reading and not another: study/DESIGN.md.

#include "study/FsrsFormulas.h"
#include "study/Memory.h"

#include <algorithm>
#include <cmath>

namespace vel {

// How an answer is read. Posterior is Velmora's; the others are kept for
// the calibration benchmark (bench/bench_calibration.cpp), which measures
// them beside it.
enum class AnswerReading {
    // P(right) = g + (1 - g) R; the memory moves by the posterior chance of a
    // recall, its stability as the weighted geometric mean of the two
    // outcomes' and its difficulty as their weighted mean.
    Posterior,
    // The same with the weighted arithmetic mean of the two stabilities.
    PosteriorMean,
    // P(right) = g + (1 - g) R, and every right answer counts as a recall.
    RightIsRecall,
    // P(right) = R: FSRS-6 fitted on right and wrong as they are, the
    // guesses inside R.
    RecallIsRight,
};

// The chance of a guess among four.
inline constexpr double guessAmongFour = 0.25;
// The first answers at a quarter that the first-sight chance starts from:
// with few first answers of the learner's own it stays near a quarter.
inline constexpr double firstSightPrior = 10;

// The first-sight chance from count first answers of which right were right:
// (right + 10 / 4) / (count + 10), within [0.001, 0.999].
double firstSightChance(int right, int count);

struct LearnerModel {
    fsrs::Parameters parameters; // the defaults, or the learner's own fit
    AnswerReading reading = AnswerReading::Posterior;
    double firstSight = guessAmongFour; // the chance of a right first answer
    int firstAnswers = 0;               // the first answers it rests on

    // The chance of a right answer without recall: a quarter, or the
    // first-sight chance where that is lower (a learner drawn to the wrong
    // answers), so that a lapse is never above a question never seen.
    double guess() const { return std::clamp(std::min(guessAmongFour, firstSight), 0.001, 1.0); }
    // The chance that a question never answered is recalled: what the
    // first-sight chance holds above a guess, (P - g) / (1 - g).
    double knownBefore() const {
        const double g = guess();
        return std::clamp((firstSight - g) / (1.0 - g), 0.0, 1.0);
    }
};

// The chance that an answer was a recall when it was right, with prior
// chance of recall r and of a guess g: r / (r + (1 - r) g); 1 where a right
// answer cannot be a guess.
template <typename T> T recallGivenRight(const T& r, double guess) {
    using fsrs::value;
    const T denominator = r + (T(1.0) - r) * guess;
    if (value(denominator) <= 0)
        return T(1.0);
    return r / denominator;
}

// The chance of a right answer from the chance of recall.
template <typename T> T rightFromRecall(const T& r, AnswerReading reading, double guess) {
    if (reading == AnswerReading::RecallIsRight)
        return r;
    return r * (1.0 - guess) + guess;
}

// The memory after an answer, by the reading: before is null for a first
// answer, days the whole days since the answer before (0 the same day). A
// right answer is weighed against a guess among four, whatever the
// learner's first-sight chance: a learner below a quarter there is drawn to
// wrong answers, which makes a right one no likelier a recall.
template <typename T>
fsrs::StateOf<T> stateAfterAnswer(const fsrs::Formulas<T>& f, AnswerReading reading,
                                  double knownBefore, const fsrs::StateOf<T>* before, int days,
                                  bool right) {
    using fsrs::Grade;
    using fsrs::value;
    using std::exp;
    using std::log;
    auto step = [&](Grade g) { return before ? f.next(*before, days, g) : f.first(g); };
    const bool weighed =
        reading == AnswerReading::Posterior || reading == AnswerReading::PosteriorMean;
    if (!right)
        return step(Grade::Again);
    if (!weighed)
        return step(Grade::Good);
    // The same day the curve stands at 1: a right answer is a recall.
    const T r = before ? f.recall(before->stability, double(days)) : T(knownBefore);
    const T p = recallGivenRight(r, guessAmongFour);
    if (value(p) >= 1.0)
        return step(Grade::Good);
    const fsrs::StateOf<T> good = step(Grade::Good);
    const fsrs::StateOf<T> lapse = step(Grade::Again);
    fsrs::StateOf<T> out;
    if (reading == AnswerReading::Posterior)
        out.stability = exp(p * log(good.stability) + (T(1.0) - p) * log(lapse.stability));
    else
        out.stability = p * good.stability + (T(1.0) - p) * lapse.stability;
    out.difficulty = p * good.difficulty + (T(1.0) - p) * lapse.difficulty;
    return out;
}

} // namespace vel
