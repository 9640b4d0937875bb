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

// Reverse differentiation. A number of one question's replay is a step on
// the tape with its one or two operands and its derivatives by them; the
// derivatives of the question's loss by the weights are then taken back
// along the tape, whatever their number, at a few times the cost of the
// replay. A number plus or minus a constant keeps its operand's step (the
// derivative is one); a number of constants alone is a constant, with no
// step.
struct Tape {
    struct Step {
        int a, b; // the operands' steps, -1 for none
        double da, db;
    };
    std::vector<Step> steps; // the first `size` in use
    int size = 0;
    std::vector<double> adjoint;

    int push(int a, double da, int b, double db) {
        if (size_t(size) == steps.size())
            steps.resize(std::max<size_t>(1024, steps.size() * 2));
        // Field by field: a step built whole and copied in waits for its
        // parts to be stored.
        Step& step = steps[size_t(size)];
        step.a = a;
        step.b = b;
        step.da = da;
        step.db = db;
        return size++;
    }
};
struct Rev {
    double v = 0;
    int i = -1;           // its step on the tape, -1 for a constant
    Tape* tape = nullptr; // the tape of a number that is not a constant

    Rev() = default;
    Rev(double x) : v(x) {} // NOLINT: a constant, as the formulas write them
    Rev(double x, int at, Tape* on) : v(x), i(at), tape(on) {}
};

double value(const Rev& x) {
    return x.v;
}

Rev made(double v, const Rev& a, double da) {
    if (a.i < 0)
        return Rev(v);
    return Rev(v, a.tape->push(a.i, da, -1, 0), a.tape);
}

Rev made(double v, const Rev& a, double da, const Rev& b, double db) {
    if (a.i < 0)
        return made(v, b, db);
    if (b.i < 0)
        return made(v, a, da);
    return Rev(v, a.tape->push(a.i, da, b.i, db), a.tape);
}

Rev operator+(const Rev& a, const Rev& b) {
    return made(a.v + b.v, a, 1.0, b, 1.0);
}
Rev operator+(const Rev& a, double b) {
    return Rev(a.v + b, a.i, a.tape);
}
Rev operator+(double a, const Rev& b) {
    return Rev(a + b.v, b.i, b.tape);
}
Rev operator-(const Rev& a) {
    return made(-a.v, a, -1.0);
}
Rev operator-(const Rev& a, const Rev& b) {
    return made(a.v - b.v, a, 1.0, b, -1.0);
}
Rev operator-(const Rev& a, double b) {
    return Rev(a.v - b, a.i, a.tape);
}
Rev operator*(const Rev& a, const Rev& b) {
    return made(a.v * b.v, a, b.v, b, a.v);
}
Rev operator*(const Rev& a, double b) {
    return made(a.v * b, a, b);
}
Rev operator*(double a, const Rev& b) {
    return made(a * b.v, b, a);
}
Rev operator/(const Rev& a, const Rev& b) {
    const double q = a.v / b.v;
    return made(q, a, 1.0 / b.v, b, -q / b.v);
}
Rev operator/(const Rev& a, double b) {
    return made(a.v / b, a, 1.0 / b);
}
Rev operator/(double a, const Rev& b) {
    const double q = a / b.v;
    return made(q, b, -q / b.v);
}
Rev& operator+=(Rev& a, const Rev& b) {
    a = a + b;
    return a;
}
Rev exp(const Rev& a) {
    const double e = std::exp(a.v);
    return made(e, a, e);
}
Rev log(const Rev& a) {
    return made(std::log(a.v), a, 1.0 / a.v);
}

// How a fit draws and bounds the weights. The penalty allows each weight a
// spread about its centre at the cost of one answer's loss: some weights
// move far between learners (the first stabilities), others little. The
// first stabilities (w0 to w3) are fitted and drawn by their logarithms:
// they differ between learners by factors, and a learner who knew half the
// pool before has first stabilities of weeks; so is the curve's decay w20,
// whose values from FSRS-6's 0.15 to an exponential curve's (large) are
// each some learner's.
struct Shape {
    fsrs::Weights spread;
    bool decayByLogarithm;
    WeightBounds bounds;
};

const Shape& shapeOf(FitMethod method) {
    static const Shape candidates{{3.0, 3.0,  3.0, 3.0, 1.5, 0.3, 0.8, 0.05, 0.5, 0.15, 0.3,
                                   0.5, 0.05, 0.1, 0.4, 0.2, 0.5, 0.3, 0.1,  0.1, 1.5},
                                  true,
                                  weightBounds()};
    // As first written: the decay drawn hard to FSRS-6's and bounded as its
    // published optimiser bounds it, the first stabilities below 100 days.
    static const Shape chained = [] {
        Shape s{{3.0, 3.0,  3.0, 3.0, 1.5, 0.3, 0.8, 0.05, 0.5, 0.15, 0.3,
                 0.5, 0.05, 0.1, 0.4, 0.2, 0.5, 0.3, 0.1,  0.1, 0.1},
                false,
                weightBounds()};
        for (int k = 0; k < 4; ++k)
            s.bounds.high[size_t(k)] = 100.0;
        s.bounds.low[20] = 0.1;
        s.bounds.high[20] = 0.8;
        return s;
    }();
    return method == FitMethod::Chained ? chained : candidates;
}

constexpr int logarithmic = 4; // the weights below this index are fitted by their logarithm
constexpr double penaltyStrength = 1.0;
constexpr double learningRate = 0.04;

// The weights a Velmora journal can say anything of: it gives no Hard and
// no Easy, so w1, w3, w15 and w16 stay at their defaults. The first fit
// moves the first stabilities alone.
constexpr std::array<int, 17> allFitted{0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20};
constexpr std::array<int, 2> firstStabilities{0, 2};
// The decays a fit of every weight starts from, from FSRS-6's default to
// nearly an exponential curve: the curve's shape moves the other weights,
// and a fit from one decay alone stays near it.
constexpr double decayStarts[] = {0.1542, 0.5, 1.5, 5.0};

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

// The binary cross-entropy of the chance of a right answer, summed over the
// answers of question q on a later day than the answer before, on days in
// [from, to), its answers replayed up to `to`.
template <typename T>
T questionLoss(const fsrs::Formulas<T>& f, const Reading& how, const Answers& a, size_t q,
               qint64 from, qint64 to, int& scored) {
    using std::log;
    T loss(0.0);
    const T known(how.knownBefore);
    MemoryOf<T> memory;
    qint64 last = 0;
    for (size_t k = a.start[q]; k < a.start[q + 1]; ++k) {
        const qint64 day = a.day[k];
        if (day >= to)
            break;
        const bool right = a.right[k] != 0;
        const bool firstAnswer = k == a.start[q];
        const int days = firstAnswer ? 0 : int(std::min<qint64>(day - last, 1 << 30));
        if (!firstAnswer && days >= 1 && day >= from) {
            const T p = fsrs::clampTo(
                rightFromRecall(recallOf(f, memory, double(days)), how.reading, how.guess), 1e-6,
                1.0 - 1e-6);
            loss += right ? -log(p) : -log(T(1.0) - p);
            ++scored;
        }
        memory =
            memoryAfterAnswer(f, how.reading, known, firstAnswer ? nullptr : &memory, days, right);
        last = day;
    }
    return loss;
}

// The summed loss of the questions [first, end), and where gradient is
// given its derivatives by every weight, taken back along the tape of each
// question.
double replayLoss(const fsrs::Weights& w, const Reading& how, const Answers& a, size_t first,
                  size_t end, qint64 from, qint64 to, int& scored, fsrs::Weights* gradient) {
    if (!gradient) {
        const fsrs::Formulas<double> f(w);
        double loss = 0;
        for (size_t q = first; q < end; ++q)
            loss += questionLoss(f, how, a, q, from, to, scored);
        return loss;
    }
    Tape mine;
    gradient->fill(0.0);
    double loss = 0;
    for (size_t q = first; q < end; ++q) {
        // The weights are the tape's first steps.
        mine.size = 0;
        std::array<Rev, fsrs::weightCount> weights;
        for (int k = 0; k < fsrs::weightCount; ++k)
            weights[size_t(k)] = Rev(w[size_t(k)], mine.push(-1, 0, -1, 0), &mine);
        const fsrs::Formulas<Rev> f(weights);
        const Rev l = questionLoss(f, how, a, q, from, to, scored);
        loss += l.v;
        if (l.i < 0)
            continue;
        mine.adjoint.assign(size_t(l.i) + 1, 0.0);
        mine.adjoint[size_t(l.i)] = 1.0;
        for (int k = l.i; k >= fsrs::weightCount; --k) {
            const double adjoint = mine.adjoint[size_t(k)];
            if (adjoint == 0)
                continue;
            const Tape::Step& step = mine.steps[size_t(k)];
            if (step.a >= 0)
                mine.adjoint[size_t(step.a)] += adjoint * step.da;
            if (step.b >= 0)
                mine.adjoint[size_t(step.b)] += adjoint * step.db;
        }
        for (int k = 0; k < fsrs::weightCount; ++k)
            (*gradient)[size_t(k)] += mine.adjoint[size_t(k)];
    }
    return loss;
}

// The same on two threads where there is enough to share.
double replayLossShared(const fsrs::Weights& w, const Reading& how, const Answers& a, qint64 from,
                        qint64 to, int& scored, fsrs::Weights* gradient = nullptr) {
    const size_t questions = a.questions();
    if (a.day.size() < 4000 || questions < 2)
        return replayLoss(w, how, a, 0, questions, from, to, scored, gradient);
    // Split where half the answers lie.
    size_t half = 0;
    while (half < questions && a.start[half] < a.day.size() / 2)
        ++half;
    double other = 0;
    int otherScored = 0;
    fsrs::Weights otherGradient{};
    BackgroundTask task([&] {
        other = replayLoss(w, how, a, half, questions, from, to, otherScored,
                           gradient ? &otherGradient : nullptr);
    });
    const double loss = replayLoss(w, how, a, 0, half, from, to, scored, gradient);
    task.wait();
    scored += otherScored;
    if (gradient)
        for (size_t k = 0; k < gradient->size(); ++k)
            (*gradient)[k] += otherGradient[k];
    return loss + other;
}

double meanLoss(const fsrs::Weights& w, const Reading& how, const Answers& a, qint64 from,
                qint64 to, int& scored) {
    scored = 0;
    const double loss = replayLossShared(w, how, a, from, to, scored);
    return scored > 0 ? loss / scored : 0.0;
}

void keepWithinBounds(fsrs::Weights& w, const WeightBounds& b) {
    for (int k = 0; k < fsrs::weightCount; ++k)
        w[size_t(k)] = std::clamp(w[size_t(k)], b.low[size_t(k)], b.high[size_t(k)]);
    // A lapse at the first answer leaves a weaker memory than a recall.
    w[0] = std::min(w[0], w[2]);
}

// Adam on the weights of the indexes, from start, with the penalty drawing
// them to centre; loss is the mean loss where the steps ended.
template <size_t N>
fsrs::Weights adam(const Answers& a, const Reading& how, const Shape& shape, qint64 to,
                   const std::array<int, N>& which, int iterations, const fsrs::Weights& start,
                   const fsrs::Weights& centre, double& loss) {
    fsrs::Weights w = start;
    std::array<double, N> m{}, v{};
    constexpr double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    double b1 = 1, b2 = 1;
    const qint64 from = std::numeric_limits<qint64>::min();
    for (int t = 1; t <= iterations + 1; ++t) {
        int scored = 0;
        fsrs::Weights gradient{};
        // The last round only measures where the steps ended.
        const bool last = t > iterations;
        const double sum =
            replayLossShared(w, how, a, from, to, scored, last ? nullptr : &gradient);
        if (scored == 0 || !std::isfinite(sum))
            break;
        loss = sum / scored;
        if (last)
            break;
        // The cosine schedule: long steps first, short ones at the end.
        const double rate =
            learningRate * 0.5 * (1.0 + std::cos(std::numbers::pi * (t - 1) / iterations));
        b1 *= beta1;
        b2 *= beta2;
        for (size_t j = 0; j < N; ++j) {
            const size_t k = size_t(which[j]);
            // By the logarithm u = ln w: dL/du = w dL/dw.
            const bool byLog = int(k) < logarithmic || (k == 20 && shape.decayByLogarithm);
            const double x = byLog ? std::log(w[k]) : w[k];
            const double middle = byLog ? std::log(centre[k]) : centre[k];
            const double pull = (x - middle) / (shape.spread[k] * shape.spread[k]);
            const double g =
                ((byLog ? w[k] : 1.0) * gradient[k] + 2.0 * penaltyStrength * pull) / scored;
            if (!std::isfinite(g))
                continue;
            m[j] = beta1 * m[j] + (1 - beta1) * g;
            v[j] = beta2 * v[j] + (1 - beta2) * g * g;
            const double moved =
                x - rate * (m[j] / (1 - b1)) / (std::sqrt(v[j] / (1 - b2)) + epsilon);
            w[k] = byLog ? std::exp(moved) : moved;
        }
        keepWithinBounds(w, shape.bounds);
    }
    return w;
}

// The days of the answers a fit predicts: those on a later day than their
// question's answer before, in time order.
std::vector<qint64> daysToPredict(const Answers& a) {
    std::vector<qint64> days;
    for (size_t q = 0; q < a.questions(); ++q)
        for (size_t k = a.start[q] + 1; k < a.start[q + 1]; ++k)
            if (a.day[k] > a.day[k - 1])
                days.push_back(a.day[k]);
    std::sort(days.begin(), days.end());
    return days;
}

constexpr qint64 never = std::numeric_limits<qint64>::max();

// The first day of the answers from the part'th of `parts` parts on (the
// day after the first day when the part would begin on it, so that some are
// fitted; never when all fall on one day).
qint64 splitAt(const std::vector<qint64>& days, size_t part, size_t parts) {
    if (days.empty())
        return never;
    const size_t later = std::max<size_t>(days.size() * (parts - part) / parts, 1);
    const qint64 day = days[days.size() - std::min(later, days.size())];
    if (day != days.front())
        return day;
    return days.back() > day ? *std::upper_bound(days.begin(), days.end(), day) : never;
}

// The fit as first written: the first stabilities, then every weight from
// FSRS-6's decay, checked once on the later quarter; kept where it beat the
// defaults there.
WeightsFit chainedFit(const Answers& a, const Reading& how, const std::vector<qint64>& days,
                      int iterations, WeightsFit fit) {
    const Shape& shape = shapeOf(FitMethod::Chained);
    const qint64 split = splitAt(days, 3, 4);
    const int toFit = int(std::lower_bound(days.begin(), days.end(), split) - days.begin());
    fit.fitted = toFit;
    fit.checked = int(days.size()) - toFit;
    if (toFit < fewestAnswersToFit || fit.checked < fewestAnswersToCheck) {
        fit.outcome = toFit < fewestAnswersToFit ? WeightsFit::Outcome::TooFewAnswers
                                                 : WeightsFit::Outcome::TooFewToCheck;
        return fit;
    }
    const bool all = toFit >= fewestAnswersForAllWeights;
    auto fitUpTo = [&](qint64 to) {
        const fsrs::Weights first = adam(a, how, shape, to, firstStabilities, iterations,
                                         fsrs::defaultWeights, fsrs::defaultWeights, fit.fitLoss);
        return all ? adam(a, how, shape, to, allFitted, iterations, first, first, fit.fitLoss)
                   : first;
    };
    const fsrs::Weights w = fitUpTo(split);
    int scored = 0;
    fit.checkLoss = meanLoss(w, how, a, split, never, scored);
    fit.defaultLoss = meanLoss(fsrs::defaultWeights, how, a, split, never, scored);
    if (!std::isfinite(fit.checkLoss) || !weightsWithinBounds(w) ||
        !(fit.checkLoss < fit.defaultLoss)) {
        fit.outcome = WeightsFit::Outcome::NotBetter;
        return fit;
    }
    fit.weights = fitUpTo(never);
    if (!weightsWithinBounds(fit.weights))
        fit.weights = w;
    fit.fitted = int(days.size());
    fit.outcome = all ? WeightsFit::Outcome::Fitted : WeightsFit::Outcome::FirstStabilities;
    return fit;
}

} // namespace

const WeightBounds& weightBounds() {
    // Wide enough for any learner, narrow enough that no fit makes a curve
    // of no meaning (a decay of 0, a stability past a few years).
    static const WeightBounds bounds{
        {0.001, 0.001, 0.001, 0.001, 1.0, 0.001, 0.001, 0.001, 0.0, 0.0, 0.001,
         0.001, 0.001, 0.001, 0.0,   0.0, 1.0,   0.0,   0.0,   0.0, 0.02},
        {1000.0, 1000.0, 1000.0, 1000.0, 10.0, 4.0, 4.0, 0.75, 4.5, 0.8, 3.5,
         5.0,    0.25,   0.9,    4.0,    1.0,  6.0, 2.0, 2.0,  0.8, 10.0}};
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
    const std::vector<qint64> days = daysToPredict(a);
    const int iterations = std::clamp(options.iterations, 1, 10000);
    if (options.method == FitMethod::Chained)
        return chainedFit(a, how, days, iterations, fit);
    const Shape& shape = shapeOf(FitMethod::Candidates);

    // The splits in time: each later part is predicted by a fit of the
    // answers before it, the third quarter by the first half, the last
    // quarter by the first three (one part, the later half, when the days
    // are too few for two).
    std::vector<qint64> splits{splitAt(days, 2, 4), splitAt(days, 3, 4), never};
    if (splits[1] <= splits[0])
        splits.erase(splits.begin() + 1);
    const int toFit =
        int(std::lower_bound(days.begin(), days.end(), splits.front()) - days.begin());
    fit.fitted = toFit;
    fit.checked = int(days.size()) - toFit;
    if (toFit < fewestAnswersToFit) {
        fit.outcome = WeightsFit::Outcome::TooFewAnswers;
        return fit;
    }
    if (fit.checked < fewestAnswersToCheck) {
        fit.outcome = WeightsFit::Outcome::TooFewToCheck;
        return fit;
    }
    // The candidates: 0 is the first stabilities alone (drawn to the
    // defaults'), 1 + d every weight from decay d (drawn to those first
    // stabilities and the other defaults); below a few dozen answers the
    // first alone. The summed loss of each on the later parts, each part
    // predicted by the candidate fitted on the answers before it; the fit of
    // the last part is kept to start the fit of every answer from.
    const bool all = toFit >= fewestAnswersForAllWeights;
    const int candidates = 1 + (all ? int(std::size(decayStarts)) : 0);
    std::vector<double> checkSum(size_t(candidates), 0.0);
    std::vector<fsrs::Weights> lastFit(size_t(candidates), fsrs::defaultWeights);
    double defaultSum = 0;
    int checkCount = 0;
    for (size_t part = 0; part + 1 < splits.size(); ++part) {
        const qint64 from = splits[part], to = splits[part + 1];
        int scored = 0;
        defaultSum += meanLoss(fsrs::defaultWeights, how, a, from, to, scored) * scored;
        checkCount += scored;
        double loss = 0;
        const fsrs::Weights first = adam(a, how, shape, from, firstStabilities, iterations,
                                         fsrs::defaultWeights, fsrs::defaultWeights, loss);
        for (int c = 0; c < candidates; ++c) {
            fsrs::Weights w = first;
            if (c > 0) {
                w[20] = decayStarts[c - 1];
                w = adam(a, how, shape, from, allFitted, iterations, w, first, loss);
            }
            const double l = meanLoss(w, how, a, from, to, scored);
            checkSum[size_t(c)] += std::isfinite(l) && weightsWithinBounds(w)
                                       ? l * scored
                                       : std::numeric_limits<double>::infinity();
            lastFit[size_t(c)] = w;
        }
    }
    int best = 0;
    for (int c = 1; c < candidates; ++c)
        if (checkSum[size_t(c)] < checkSum[size_t(best)])
            best = c;
    fit.checked = checkCount;
    fit.defaultLoss = checkCount > 0 ? defaultSum / checkCount : 0.0;
    fit.checkLoss = checkCount > 0 ? checkSum[size_t(best)] / checkCount : 0.0;
    if (!std::isfinite(fit.checkLoss) || !(fit.checkLoss < fit.defaultLoss)) {
        fit.outcome = WeightsFit::Outcome::NotBetter;
        return fit;
    }
    // Checked, the fit is made again on every answer, the later ones too,
    // from where the fit of the last part ended.
    fit.weights = adam(a, how, shape, never, firstStabilities, iterations, fsrs::defaultWeights,
                       fsrs::defaultWeights, fit.fitLoss);
    if (best > 0)
        fit.weights = adam(a, how, shape, never, allFitted, std::max(1, iterations / 2),
                           lastFit[size_t(best)], fit.weights, fit.fitLoss);
    if (!weightsWithinBounds(fit.weights))
        fit.weights = lastFit[size_t(best)];
    fit.fitted = int(days.size());
    fit.outcome = best > 0 ? WeightsFit::Outcome::Fitted : WeightsFit::Outcome::FirstStabilities;
    return fit;
}

double laterAnswersLogLoss(const QList<JournalEntry>& entries, const LearnerModel& model,
                           QDate from, QDate before, int* answers) {
    const Answers a = gather(entries, before, std::numeric_limits<int>::max());
    const Reading how{model.reading, model.guess(), model.knownBefore()};
    int scored = 0;
    const double loss = meanLoss(
        model.parameters.weights(), how, a,
        from.isValid() ? from.toJulianDay() : std::numeric_limits<qint64>::min(), never, scored);
    if (answers)
        *answers = scored;
    return loss;
}

QString fitOutcomeText(const WeightsFit& fit) {
    switch (fit.outcome) {
    case WeightsFit::Outcome::Fitted:
        return QStringLiteral("Velmora's weights fitted to your %1 answers on later days, checked "
                              "on the later %2 of them, each predicted from the answers before "
                              "(log loss %3 against %4 at the defaults).")
            .arg(fit.fitted)
            .arg(fit.checked)
            .arg(fit.checkLoss, 0, 'f', 3)
            .arg(fit.defaultLoss, 0, 'f', 3);
    case WeightsFit::Outcome::FirstStabilities:
        // Every weight is tried where the first part to predict has that
        // many answers before it.
        return QStringLiteral("Velmora's first stabilities fitted to your %1 answers on later days "
                              "(%2), checked on the later %3 of them, each predicted from the "
                              "answers before (log loss %4 against %5 at the defaults).")
            .arg(fit.fitted)
            .arg(fit.fitted - fit.checked < fewestAnswersForAllWeights
                     ? QStringLiteral("all the weights from %1").arg(fewestAnswersForAllWeights)
                     : QStringLiteral("they predicted better than all the weights"))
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
        return QStringLiteral("The default weights: a fit to your answers predicted the later %1 "
                              "of them no better (log loss %2 against %3).")
            .arg(fit.checked)
            .arg(fit.checkLoss, 0, 'f', 3)
            .arg(fit.defaultLoss, 0, 'f', 3);
    }
    return {};
}

} // namespace vel
