// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/Memory.h"

#include "study/LearnerModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
        m_dayStartKnown = m_known;
        m_dayStartKnownChance = m_knownChance;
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

MemoryOf<double> QuestionMemory::memory() const {
    return {m_state, m_known, m_knownChance};
}

MemoryOf<double> QuestionMemory::dayStart() const {
    return {m_dayStart, m_dayStartKnown, m_dayStartKnownChance};
}

void QuestionMemory::setMemory(const MemoryOf<double>& m) {
    m_state = m.learned;
    m_known = m.known;
    m_knownChance = m.knownChance;
}

double QuestionMemory::answer(QDate day, bool right, const LearnerModel& model) {
    const auto days =
        m_reviews == 0 ? 0 : std::clamp<qint64>(m_last.daysTo(day), 0, qint64(1) << 30);
    const MemoryOf<double> before = memory();
    double recalled = -1;
    const MemoryOf<double> after = memoryAfterAnswer(
        model.parameters.formulas(), model.reading, model.knownBefore(),
        m_reviews == 0 ? nullptr : &before, static_cast<int>(days), right, &recalled);
    arrive(day, right);
    setMemory(after);
    return recalled < 0 ? -1.0 : rightFromRecall(recalled, model.reading, model.guess());
}

namespace {

qint64 julian(QDate day) {
    return day.isValid() ? day.toJulianDay() : 0;
}

// A day saved: none (0) or a Julian day of the years a journal can hold.
std::optional<QDate> dayOf(qint64 n) {
    if (n == 0)
        return QDate();
    if (n < QDate(1900, 1, 1).toJulianDay() || n > QDate(9999, 12, 31).toJulianDay())
        return std::nullopt;
    return QDate::fromJulianDay(n);
}

// A state saved: none (all 0) or one FSRS-6 keeps within its bounds.
bool stateFits(double stability, double difficulty) {
    if (stability == 0 && difficulty == 0)
        return true;
    return std::isfinite(stability) && std::isfinite(difficulty) &&
           stability >= fsrs::minimumStability && stability <= fsrs::maximumStability &&
           difficulty >= fsrs::minimumDifficulty && difficulty <= fsrs::maximumDifficulty;
}

} // namespace

QuestionMemory::Saved QuestionMemory::saved() const {
    Saved out;
    out.reviews = m_reviews;
    out.last = julian(m_last);
    out.dayStartLast = julian(m_dayStartLast);
    out.flags = (m_dayFirstRight ? 1 : 0) | (m_lastRight ? 2 : 0);
    out.memory = {m_state.stability, m_state.difficulty, m_known.stability, m_known.difficulty,
                  m_knownChance};
    out.dayStart = {m_dayStart.stability, m_dayStart.difficulty, m_dayStartKnown.stability,
                    m_dayStartKnown.difficulty, m_dayStartKnownChance};
    return out;
}

std::optional<QuestionMemory> QuestionMemory::restored(const Saved& saved) {
    const std::optional<QDate> last = dayOf(saved.last), dayStartLast = dayOf(saved.dayStartLast);
    if (saved.reviews < 0 || saved.reviews > std::numeric_limits<int>::max() || !last ||
        !dayStartLast || saved.flags < 0 || saved.flags > 3 ||
        (saved.reviews > 0) != last->isValid())
        return std::nullopt;
    for (const auto* m : {&saved.memory, &saved.dayStart})
        if (!stateFits((*m)[0], (*m)[1]) || !stateFits((*m)[2], (*m)[3]) ||
            !((*m)[4] >= 0 && (*m)[4] <= 1))
            return std::nullopt;
    QuestionMemory out;
    out.m_reviews = int(saved.reviews);
    out.m_last = *last;
    out.m_dayStartLast = *dayStartLast;
    out.m_dayFirstRight = saved.flags & 1;
    out.m_lastRight = saved.flags & 2;
    out.m_state = {saved.memory[0], saved.memory[1]};
    out.m_known = {saved.memory[2], saved.memory[3]};
    out.m_knownChance = saved.memory[4];
    out.m_dayStart = {saved.dayStart[0], saved.dayStart[1]};
    out.m_dayStartKnown = {saved.dayStart[2], saved.dayStart[3]};
    out.m_dayStartKnownChance = saved.dayStart[4];
    return out;
}

QDate QuestionMemory::due(const LearnerModel& model) const {
    if (!reviewed())
        return {};
    const fsrs::Parameters& p = model.parameters;
    const double target = fsrs::desiredRetention;
    if (m_knownChance <= 0)
        return m_last.addDays(p.intervalDays(m_state.stability, target));
    // The mixture's recall falls to the retention between the two
    // memories' intervals: found by halving, in whole days.
    const fsrs::Formulas<double>& f = p.formulas();
    const MemoryOf<double> m = memory();
    const int a = p.intervalDays(m_state.stability, target);
    const int b = p.intervalDays(m_known.stability, target);
    int low = std::min(a, b), high = std::max(a, b);
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (recallOf(f, m, middle) > target)
            low = middle;
        else
            high = middle;
    }
    const double rl = recallOf(f, m, low), rh = recallOf(f, m, high);
    const int days = rl - target < target - rh ? low : high;
    return m_last.addDays(std::clamp(days, 1, fsrs::maximumInterval));
}

bool QuestionMemory::isDueOn(QDate day, const LearnerModel& model) const {
    return vel::isDueOn(due(model), day);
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

double QuestionMemory::recallOn(QDate day, const LearnerModel& model) const {
    if (!reviewed())
        return 0.0;
    return recallOf(model.parameters.formulas(), memory(),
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
        return rightFromRecall(recallOf(p.formulas(), memory(), double(days)), model.reading, g);
    const double atStart =
        m_dayStartLast.isValid()
            ? recallOf(p.formulas(), dayStart(),
                       double(std::max<qint64>(0, m_dayStartLast.daysTo(m_last))))
            : model.knownBefore();
    const double recalled = m_dayFirstRight ? recallGivenRight(atStart, guessAmongFour) : 0.0;
    return g + (1.0 - g) * recalled;
}

} // namespace vel
