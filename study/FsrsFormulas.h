// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FSRS-6's formulas once, on any number type: double for the memory of every
// question (Memory.h), and a number that carries its derivatives with it for
// the fit of the weights to a learner's answers (WeightsFit.cpp). The number
// type gives +, -, *, / and exp, log and pow found by argument-dependent
// lookup (std:: ones for double), and value() of a number; a bound taken
// (a clamp, a min or a max) passes on the derivative of the side chosen,
// and none when it is a constant.

#include <algorithm>
#include <array>
#include <cmath>

namespace vel::fsrs {

// The number of FSRS-6 weights, w0 ... w20.
inline constexpr int weightCount = 21;

// A graded answer: a right one is Good, a wrong one Again. Hard and Easy are
// the model's other two grades; nothing of Velmora gives them.
enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// What FSRS-6 keeps of a question after a review: its stability S (the days
// after which the chance of recall has fallen to 90 %) and its difficulty D
// (1 to 10).
template <typename T> struct StateOf {
    T stability = T(0);
    T difficulty = T(0);
};

// The bounds FSRS-6 keeps stability and difficulty within.
inline constexpr double minimumStability = 0.001;
inline constexpr double maximumStability = 36500;
inline constexpr double minimumDifficulty = 1;
inline constexpr double maximumDifficulty = 10;

inline double value(double x) {
    return x;
}

template <typename T> T clampTo(const T& x, double low, double high) {
    if (value(x) < low)
        return T(low);
    if (value(x) > high)
        return T(high);
    return x;
}

template <typename T> const T& smaller(const T& a, const T& b) {
    return value(b) < value(a) ? b : a;
}

template <typename T> const T& larger(const T& a, const T& b) {
    return value(b) > value(a) ? b : a;
}

// The formulas of one set of weights, with what depends on the weights
// alone worked out once.
template <typename T> class Formulas {
public:
    explicit Formulas(const std::array<T, weightCount>& weights) : w(weights) {
        using std::exp;
        using std::log;
        // f = 0.9^(-1/w20) - 1.
        factor = exp(-log(0.9) / w[20]) - T(1.0);
        e8 = exp(w[8]);
        lapseDivisor = exp(w[17] * w[18]);
        for (int g = 1; g <= 4; ++g) {
            const T d0 = rawInitialDifficulty(double(g));
            initialDifficulty[size_t(g - 1)] = clampTo(d0, minimumDifficulty, maximumDifficulty);
            if (g == 4)
                easyStart = d0;
        }
    }

    const std::array<T, weightCount>& weights() const { return w; }
    const T& curveFactor() const { return factor; }

    // The state after the first review.
    StateOf<T> first(Grade g) const {
        const int k = static_cast<int>(g) - 1;
        return {clampTo(w[size_t(k)], minimumStability, maximumStability),
                initialDifficulty[size_t(k)]};
    }

    // The state after a further review, elapsedDays whole days after the one
    // before (0: the same day, where FSRS-6's same-day formula applies).
    StateOf<T> next(const StateOf<T>& state, int elapsedDays, Grade g) const {
        StateOf<T> out;
        if (elapsedDays <= 0) {
            out.stability = sameDayStability(state.stability, g);
        } else {
            const T r = recall(state.stability, double(elapsedDays));
            out.stability = g == Grade::Again
                                ? forgetStability(state.difficulty, state.stability, r)
                                : recallStability(state.difficulty, state.stability, r, g);
        }
        out.difficulty = nextDifficulty(state.difficulty, g);
        return out;
    }

    // The forgetting curve: R = (1 + f t / S)^(-w20), so that R = 0.9 at
    // t = S; 1 at t <= 0.
    T recall(const T& stability, double elapsedDays) const {
        using std::exp;
        using std::log;
        if (elapsedDays <= 0)
            return T(1.0);
        const T s = larger(stability, T(minimumStability));
        return exp(-w[20] * log(T(1.0) + factor * elapsedDays / s));
    }

private:
    static double grade(Grade g) { return static_cast<double>(static_cast<int>(g)); }

    // D0(G) = w4 - e^(w5 (G - 1)) + 1, before the clamp.
    T rawInitialDifficulty(double g) const {
        using std::exp;
        return w[4] - exp(w[5] * (g - 1.0)) + T(1.0);
    }

    // D' = w7 D0(Easy) + (1 - w7) (D + dD (10 - D) / 9), dD = -w6 (G - 3):
    // the step shrinks as D nears 10, and D reverts a little to the start
    // of an easy question (whose D0 is not clamped here).
    T nextDifficulty(const T& d, Grade g) const {
        const T delta = -w[6] * (grade(g) - 3.0);
        const T damped = d + delta * (T(10.0) - d) / 9.0;
        return clampTo(w[7] * easyStart + (T(1.0) - w[7]) * damped, minimumDifficulty,
                       maximumDifficulty);
    }

    // S' = S (1 + e^w8 (11 - D) S^(-w9) (e^(w10 (1 - R)) - 1) hard easy).
    T recallStability(const T& d, const T& s, const T& r, Grade g) const {
        using std::exp;
        using std::log;
        T growth = e8 * (T(11.0) - d) * exp(-w[9] * log(s)) * (exp(w[10] * (T(1.0) - r)) - 1.0);
        if (g == Grade::Hard)
            growth = growth * w[15];
        if (g == Grade::Easy)
            growth = growth * w[16];
        return clampTo(s * (T(1.0) + growth), minimumStability, maximumStability);
    }

    // After a lapse: w11 D^(-w12) ((S + 1)^w13 - 1) e^(w14 (1 - R)), never
    // above S / e^(w17 w18), the stability a same-day lapse would leave.
    T forgetStability(const T& d, const T& s, const T& r) const {
        using std::exp;
        using std::log;
        const T fallen = clampTo(w[11] * exp(-w[12] * log(d)) * (exp(w[13] * log(s + 1.0)) - 1.0) *
                                     exp(w[14] * (T(1.0) - r)),
                                 minimumStability, maximumStability);
        const T cap = larger(T(s / lapseDivisor), T(minimumStability));
        return smaller(cap, fallen);
    }

    // The same day: S e^(w17 (G - 3 + w18)) S^(-w19); a pass never lowers it.
    T sameDayStability(const T& s, Grade g) const {
        using std::exp;
        using std::log;
        T increase = exp(w[17] * (w[18] + (grade(g) - 3.0)) - w[19] * log(s));
        if (g >= Grade::Hard)
            increase = larger(increase, T(1.0));
        return clampTo(s * increase, minimumStability, maximumStability);
    }

    std::array<T, weightCount> w;
    T factor;
    T e8;
    T lapseDivisor;
    std::array<T, 4> initialDifficulty;
    T easyStart;
};

} // namespace vel::fsrs
