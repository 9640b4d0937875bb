// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/WeightsFit.h"

#include "files/BackgroundTask.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace vel {
namespace {

// A number with its derivatives by N weights: forward differentiation.
template <int N> struct Dual {
    double v = 0;
    std::array<double, N> d{};

    Dual() = default;
    Dual(double x) : v(x) {} // NOLINT: a constant, as the formulas write them

    Dual& operator+=(const Dual& b) {
        v += b.v;
        for (int k = 0; k < N; ++k)
            d[k] += b.d[k];
        return *this;
    }
};

template <int N> double value(const Dual<N>& x) {
    return x.v;
}

template <int N> Dual<N> operator-(const Dual<N>& a) {
    Dual<N> out;
    out.v = -a.v;
    for (int k = 0; k < N; ++k)
        out.d[k] = -a.d[k];
    return out;
}

template <int N> Dual<N> operator+(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> out = a;
    out += b;
    return out;
}

template <int N> Dual<N> operator+(const Dual<N>& a, double b) {
    Dual<N> out = a;
    out.v += b;
    return out;
}

template <int N> Dual<N> operator+(double a, const Dual<N>& b) {
    return b + a;
}

template <int N> Dual<N> operator-(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> out;
    out.v = a.v - b.v;
    for (int k = 0; k < N; ++k)
        out.d[k] = a.d[k] - b.d[k];
    return out;
}

template <int N> Dual<N> operator-(const Dual<N>& a, double b) {
    Dual<N> out = a;
    out.v -= b;
    return out;
}

template <int N> Dual<N> operator-(double a, const Dual<N>& b) {
    return -b + a;
}

template <int N> Dual<N> operator*(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> out;
    out.v = a.v * b.v;
    for (int k = 0; k < N; ++k)
        out.d[k] = a.d[k] * b.v + b.d[k] * a.v;
    return out;
}

template <int N> Dual<N> operator*(const Dual<N>& a, double b) {
    Dual<N> out;
    out.v = a.v * b;
    for (int k = 0; k < N; ++k)
        out.d[k] = a.d[k] * b;
    return out;
}

template <int N> Dual<N> operator*(double a, const Dual<N>& b) {
    return b * a;
}

template <int N> Dual<N> operator/(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> out;
    out.v = a.v / b.v;
    const double inverse = 1.0 / b.v;
    for (int k = 0; k < N; ++k)
        out.d[k] = (a.d[k] - out.v * b.d[k]) * inverse;
    return out;
}

template <int N> Dual<N> operator/(const Dual<N>& a, double b) {
    return a * (1.0 / b);
}

template <int N> Dual<N> operator/(double a, const Dual<N>& b) {
    Dual<N> out;
    out.v = a / b.v;
    const double scale = -out.v / b.v;
    for (int k = 0; k < N; ++k)
        out.d[k] = b.d[k] * scale;
    return out;
}

template <int N> Dual<N> exp(const Dual<N>& a) {
    Dual<N> out;
    out.v = std::exp(a.v);
    for (int k = 0; k < N; ++k)
        out.d[k] = a.d[k] * out.v;
    return out;
}

template <int N> Dual<N> log(const Dual<N>& a) {
    Dual<N> out;
    out.v = std::log(a.v);
    const double inverse = 1.0 / a.v;
    for (int k = 0; k < N; ++k)
        out.d[k] = a.d[k] * inverse;
    return out;
}

// The spread of each weight about its centre that the penalty allows at
// the cost of one answer's loss: some weights move far between learners
// (the first stabilities), others little (the curve's decay). The first
// stabilities (w0 to w3) are fitted and drawn by their logarithms: they
// differ between learners by factors, and a learner who knew half the pool
// before has first stabilities of weeks.
constexpr fsrs::Weights spread{3.0, 3.0,  3.0, 3.0, 1.5, 0.3, 0.8, 0.05, 0.5, 0.15, 0.3,
                               0.5, 0.05, 0.1, 0.4, 0.2, 0.5, 0.3, 0.1,  0.1, 0.1};
constexpr int logarithmic = 4; // the weights below this index are fitted by their logarithm
constexpr double penaltyStrength = 1.0;
constexpr double learningRate = 0.04;

// The weights a Velmora journal can say anything of: it gives no Hard and
// no Easy, so w1, w3, w15 and w16 stay at their defaults.
constexpr std::array<int, 17> allFitted{0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20};
constexpr std::array<int, 2> firstStabilities{0, 2};

// Every question's answers before the day, in time order: day numbers and
// grades, laid end to end, with where each question's begin.
struct Answers {
    std::vector<qint64> day;
    std::vector<char> right;
    std::vector<size_t> start; // of each question, and the end after the last
    FirstAnswers first;        // of every question, also those left out

    size_t questions() const { return start.empty() ? 0 : start.size() - 1; }
};

// A mix of the identity's bits: the order in which questions are taken when
// a journal holds more answers than a fit replays.
quint64 mixed(quint64 x) {
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ULL;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dULL;
    return x ^ (x >> 33);
}

Answers gather(const QList<JournalEntry>& entries, QDate before, int most) {
    std::unordered_map<QuestionIdentity, int> index;
    std::vector<std::vector<std::pair<qint64, bool>>> byQuestion;
    std::vector<QuestionIdentity> identities;
    for (const JournalEntry& e : entries) {
        if (!e.day.isValid() || (before.isValid() && e.day >= before))
            continue;
        const auto [at, added] = index.try_emplace(e.identity, int(byQuestion.size()));
        if (added) {
            byQuestion.emplace_back();
            identities.push_back(e.identity);
        }
        byQuestion[size_t(at->second)].emplace_back(e.day.toJulianDay(), e.right);
    }
    Answers out;
    std::vector<size_t> order(byQuestion.size());
    std::iota(order.begin(), order.end(), size_t(0));
    size_t total = 0;
    for (auto& answers : byQuestion) {
        // In time order, whatever order the entries came in; the first
        // answer is the earliest.
        std::stable_sort(answers.begin(), answers.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        ++out.first.count;
        out.first.right += answers.front().second;
        total += answers.size();
    }
    if (total > size_t(most))
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return mixed(identities[a]) < mixed(identities[b]); });
    size_t taken = 0;
    out.start.push_back(0);
    for (size_t q : order) {
        if (taken >= size_t(most))
            break;
        const auto& answers = byQuestion[q];
        const size_t count = std::min(answers.size(), size_t(most) - taken);
        for (size_t k = 0; k < count; ++k) {
            out.day.push_back(answers[k].first);
            out.right.push_back(answers[k].second);
        }
        taken += count;
        out.start.push_back(out.day.size());
    }
    return out;
}

// What the replay reads answers by, apart from the weights.
struct Reading {
    AnswerReading reading;
    double guess;
    double knownBefore;
};

// The summed binary cross-entropy of the chance of a right answer, over the
// answers on a later day than the answer before, on days in [from, to),
// replaying each of the questions [first, end) up to `to`.
template <typename T>
T replayLoss(const fsrs::Formulas<T>& f, const Reading& how, const Answers& a, size_t first,
             size_t end, qint64 from, qint64 to, int& scored) {
    using std::log;
    T loss(0.0);
    for (size_t q = first; q < end; ++q) {
        fsrs::StateOf<T> state;
        qint64 last = 0;
        for (size_t k = a.start[q]; k < a.start[q + 1]; ++k) {
            const qint64 day = a.day[k];
            if (day >= to)
                break;
            const bool right = a.right[k] != 0;
            const bool firstAnswer = k == a.start[q];
            const int days = firstAnswer ? 0 : int(std::min<qint64>(day - last, 1 << 30));
            if (!firstAnswer && days >= 1 && day >= from) {
                const T p = fsrs::clampTo(rightFromRecall(f.recall(state.stability, double(days)),
                                                          how.reading, how.guess),
                                          1e-6, 1.0 - 1e-6);
                loss += right ? -log(p) : -log(T(1.0) - p);
                ++scored;
            }
            state = stateAfterAnswer(f, how.reading, how.knownBefore,
                                     firstAnswer ? nullptr : &state, days, right);
            last = day;
        }
    }
    return loss;
}

// The same on two threads where there is enough to share.
template <typename T>
T replayLossShared(const fsrs::Formulas<T>& f, const Reading& how, const Answers& a, qint64 from,
                   qint64 to, int& scored) {
    const size_t questions = a.questions();
    if (a.day.size() < 4000 || questions < 2)
        return replayLoss(f, how, a, 0, questions, from, to, scored);
    // Split where half the answers lie.
    size_t half = 0;
    while (half < questions && a.start[half] < a.day.size() / 2)
        ++half;
    T other(0.0);
    int otherScored = 0;
    BackgroundTask task(
        [&] { other = replayLoss(f, how, a, half, questions, from, to, otherScored); });
    T mine = replayLoss(f, how, a, 0, half, from, to, scored);
    task.wait();
    scored += otherScored;
    mine += other;
    return mine;
}

void keepWithinBounds(fsrs::Weights& w) {
    const WeightBounds& b = weightBounds();
    for (int k = 0; k < fsrs::weightCount; ++k)
        w[size_t(k)] = std::clamp(w[size_t(k)], b.low[size_t(k)], b.high[size_t(k)]);
    // A lapse at the first answer leaves a weaker memory than a recall.
    w[0] = std::min(w[0], w[2]);
}

// Adam on the weights of the indexes, from the centre the penalty draws
// them to.
template <size_t N>
fsrs::Weights adam(const Answers& a, const Reading& how, qint64 to, const std::array<int, N>& which,
                   int iterations, const fsrs::Weights& centre, double& finalLoss) {
    using D = Dual<int(N)>;
    fsrs::Weights w = centre;
    std::array<double, N> m{}, v{};
    constexpr double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    double b1 = 1, b2 = 1;
    const qint64 from = std::numeric_limits<qint64>::min();
    for (int t = 1; t <= iterations; ++t) {
        std::array<D, fsrs::weightCount> dw;
        for (int k = 0; k < fsrs::weightCount; ++k)
            dw[size_t(k)] = D(w[size_t(k)]);
        for (size_t j = 0; j < N; ++j)
            dw[size_t(which[j])].d[j] = 1.0;
        const fsrs::Formulas<D> f(dw);
        int scored = 0;
        const D loss = replayLossShared(f, how, a, from, to, scored);
        if (scored == 0 || !std::isfinite(loss.v))
            break;
        finalLoss = loss.v / scored;
        // The cosine schedule: long steps first, short ones at the end.
        const double rate =
            learningRate * 0.5 * (1.0 + std::cos(std::numbers::pi * (t - 1) / iterations));
        b1 *= beta1;
        b2 *= beta2;
        for (size_t j = 0; j < N; ++j) {
            const size_t k = size_t(which[j]);
            // By the logarithm u = ln w: dL/du = w dL/dw.
            const bool byLog = int(k) < logarithmic;
            const double x = byLog ? std::log(w[k]) : w[k];
            const double middle = byLog ? std::log(centre[k]) : centre[k];
            const double pull = (x - middle) / (spread[k] * spread[k]);
            const double g =
                ((byLog ? w[k] : 1.0) * loss.d[j] + 2.0 * penaltyStrength * pull) / scored;
            if (!std::isfinite(g))
                continue;
            m[j] = beta1 * m[j] + (1 - beta1) * g;
            v[j] = beta2 * v[j] + (1 - beta2) * g * g;
            const double moved =
                x - rate * (m[j] / (1 - b1)) / (std::sqrt(v[j] / (1 - b2)) + epsilon);
            w[k] = byLog ? std::exp(moved) : moved;
        }
        keepWithinBounds(w);
    }
    return w;
}

double meanLoss(const fsrs::Weights& w, const Reading& how, const Answers& a, qint64 from,
                qint64 to, int& scored) {
    const fsrs::Formulas<double> f(w);
    scored = 0;
    const double loss = replayLossShared(f, how, a, from, to, scored);
    return scored > 0 ? loss / scored : 0.0;
}

} // namespace

const WeightBounds& weightBounds() {
    // Wide enough for any learner, narrow enough that no fit makes a curve
    // of no meaning (a decay of 0, a stability past a century).
    static const WeightBounds bounds{
        {0.001, 0.001, 0.001, 0.001, 1.0, 0.001, 0.001, 0.001, 0.0, 0.0, 0.001,
         0.001, 0.001, 0.001, 0.0,   0.0, 1.0,   0.0,   0.0,   0.0, 0.1},
        {100.0, 100.0, 100.0, 100.0, 10.0, 4.0, 4.0, 0.75, 4.5, 0.8, 3.5,
         5.0,   0.25,  0.9,   4.0,   1.0,  6.0, 2.0, 2.0,  0.8, 0.8}};
    return bounds;
}

bool weightsWithinBounds(const fsrs::Weights& weights) {
    const WeightBounds& b = weightBounds();
    for (int k = 0; k < fsrs::weightCount; ++k) {
        const double w = weights[size_t(k)];
        if (!std::isfinite(w) || w < b.low[size_t(k)] || w > b.high[size_t(k)])
            return false;
    }
    return true;
}

LearnerModel learnerModel(const fsrs::Weights& weights, FirstAnswers first, AnswerReading reading) {
    LearnerModel model{
        weightsWithinBounds(weights) ? fsrs::Parameters(weights) : fsrs::Parameters::defaults(),
        reading, firstSightChance(first.right, first.count), std::max(0, first.count)};
    return model;
}

WeightsFit fitWeights(const QList<JournalEntry>& entries, const FitOptions& options) {
    WeightsFit fit;
    const Answers a = gather(entries, options.before, mostAnswersToFit);
    fit.firstAnswers = a.first;
    const LearnerModel model = learnerModel(fsrs::defaultWeights, a.first, options.reading);
    const Reading how{options.reading, model.guess(), model.knownBefore()};

    // The days of the answers to predict, for the split in time: the later
    // quarter of them checks the fit, from the first day past the earlier
    // three quarters.
    std::vector<qint64> days;
    for (size_t q = 0; q < a.questions(); ++q)
        for (size_t k = a.start[q] + 1; k < a.start[q + 1]; ++k)
            if (a.day[k] > a.day[k - 1])
                days.push_back(a.day[k]);
    std::sort(days.begin(), days.end());
    const qint64 end = std::numeric_limits<qint64>::max();
    qint64 split = end;
    if (!days.empty()) {
        const size_t at = days.size() - std::max<size_t>(days.size() / 4, 1);
        split = days[at];
        if (split == days.front())
            split = days.back() > split ? *std::upper_bound(days.begin(), days.end(), days.front())
                                        : end;
    }
    const int toFit = int(std::lower_bound(days.begin(), days.end(), split) - days.begin());
    const int toCheck = int(days.size()) - toFit;
    fit.fitted = toFit;
    fit.checked = toCheck;
    if (toFit < fewestAnswersToFit) {
        fit.outcome = WeightsFit::Outcome::TooFewAnswers;
        return fit;
    }
    if (toCheck < fewestAnswersToCheck) {
        fit.outcome = WeightsFit::Outcome::TooFewToCheck;
        return fit;
    }
    const int iterations = std::clamp(options.iterations, 1, 10000);
    // As the published optimiser: the first stabilities first, then every
    // weight, drawn to the defaults with those first stabilities.
    const bool all = toFit >= fewestAnswersForAllWeights;
    auto fitUpTo = [&](qint64 to) {
        const fsrs::Weights first =
            adam(a, how, to, firstStabilities, iterations, fsrs::defaultWeights, fit.fitLoss);
        return all ? adam(a, how, to, allFitted, iterations, first, fit.fitLoss) : first;
    };
    const fsrs::Weights w = fitUpTo(split);
    int scored = 0;
    fit.checkLoss = meanLoss(w, how, a, split, end, scored);
    fit.defaultLoss = meanLoss(fsrs::defaultWeights, how, a, split, end, scored);
    if (!std::isfinite(fit.checkLoss) || !weightsWithinBounds(w) ||
        !(fit.checkLoss < fit.defaultLoss)) {
        fit.outcome = WeightsFit::Outcome::NotBetter;
        return fit;
    }
    // Checked, the fit is made again on every answer, the later ones too.
    fit.weights = fitUpTo(end);
    if (!weightsWithinBounds(fit.weights))
        fit.weights = w;
    fit.fitted = toFit + toCheck;
    fit.outcome = all ? WeightsFit::Outcome::Fitted : WeightsFit::Outcome::FirstStabilities;
    return fit;
}

double laterAnswersLogLoss(const QList<JournalEntry>& entries, const LearnerModel& model,
                           QDate from, QDate before, int* answers) {
    const Answers a = gather(entries, before, std::numeric_limits<int>::max());
    const Reading how{model.reading, model.guess(), model.knownBefore()};
    int scored = 0;
    const double loss =
        meanLoss(model.parameters.weights(), how, a,
                 from.isValid() ? from.toJulianDay() : std::numeric_limits<qint64>::min(),
                 std::numeric_limits<qint64>::max(), scored);
    if (answers)
        *answers = scored;
    return loss;
}

QString fitOutcomeText(const WeightsFit& fit) {
    switch (fit.outcome) {
    case WeightsFit::Outcome::Fitted:
        return QStringLiteral("Velmora's weights fitted to your %1 answers on later days, checked "
                              "on the %2 after them (log loss %3 against %4 at the defaults).")
            .arg(fit.fitted)
            .arg(fit.checked)
            .arg(fit.checkLoss, 0, 'f', 3)
            .arg(fit.defaultLoss, 0, 'f', 3);
    case WeightsFit::Outcome::FirstStabilities:
        return QStringLiteral("Velmora's first stabilities fitted to your %1 answers on later days "
                              "(all the weights from %2), checked on the %3 after them (log loss "
                              "%4 against %5 at the defaults).")
            .arg(fit.fitted)
            .arg(fewestAnswersForAllWeights)
            .arg(fit.checked)
            .arg(fit.checkLoss, 0, 'f', 3)
            .arg(fit.defaultLoss, 0, 'f', 3);
    case WeightsFit::Outcome::TooFewAnswers:
        return QStringLiteral("The default weights: too few answers on later days to fit (%1; at "
                              "least %2).")
            .arg(fit.fitted)
            .arg(fewestAnswersToFit);
    case WeightsFit::Outcome::TooFewToCheck:
        return QStringLiteral("The default weights: too few later answers to check a fit (%1; at "
                              "least %2).")
            .arg(fit.checked)
            .arg(fewestAnswersToCheck);
    case WeightsFit::Outcome::NotBetter:
        return QStringLiteral("The default weights: a fit to your answers predicted the %1 later "
                              "ones no better (log loss %2 against %3).")
            .arg(fit.checked)
            .arg(fit.checkLoss, 0, 'f', 3)
            .arg(fit.defaultLoss, 0, 'f', 3);
    }
    return {};
}

} // namespace vel
