// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/LearnerState.h"

#include "study/KeptFile.h"
#include "study/StateFile.h"

#include <algorithm>
#include <cmath>

namespace vel {

bool LearnerState::isDue(int q) const {
    return memories[q].isDueOn(day, model);
}

bool LearnerState::isMissed(int q) const {
    return memories[q].missed();
}

Hold LearnerState::hold(int q) const {
    if (!memories[q].reviewed())
        return Hold::Unseen;
    return isMissed(q) || isDue(q) ? Hold::Shaky : Hold::Known;
}

HoldCounts LearnerState::holds(const QuestionSpan& questions) const {
    HoldCounts out;
    for (int q = std::max(0, questions.first); q < questions.end && q < memories.size(); ++q) {
        switch (hold(q)) {
        case Hold::Unseen:
            ++out.unseen;
            break;
        case Hold::Known:
            ++out.known;
            break;
        case Hold::Shaky:
            ++out.shaky;
            break;
        }
    }
    return out;
}

int LearnerState::dueCount() const {
    int n = 0;
    for (int q = 0; q < memories.size(); ++q)
        n += isDue(q);
    return n;
}

double LearnerState::rightChance(int q) const {
    return memories[q].rightChanceOn(day, model);
}

double LearnerState::groupChance(const QuestionSpan& group) const {
    return groupChanceOn(memories, group, day, model);
}

ExamOdds LearnerState::readiness(const QList<QuestionSpan>& groups) const {
    return readinessOn(memories, groups, day, model);
}

LearnerState learnerState(const QList<QuestionIdentity>& questions,
                          const QList<QuestionSpan>& groups, const QList<JournalEntry>& entries,
                          const ReviewEvidence& review, QDate day, const QString& journalName) {
    // The day's own answers are not fitted: they have not yet had a night.
    FitOptions options;
    options.before = day;
    StoredFit fit;
    if (journalName.isEmpty()) {
        fit.fit = fitWeights(entries, options);
        return learnerState(questions, groups, entries, review, day, fit);
    }
    // The answers before the day, once for the fit and the state.
    const AnswersDigest answers = answersDigest(entries, day);
    fit = storedFit(fitFileName(journalName), entries, options, answers);
    // The state of the same evidence, where the file beside the journal
    // holds it.
    const QString stateFile = stateFileName(journalName);
    const AnswersDigest digest =
        stateDigest(questions, groups, entries, review, day, fit.fit.weights, answers);
    const QString kind = QStringLiteral("state file");
    const KeptFileRead read =
        readKeptFile(stateFile, kind, maxStateFileBytes(int(questions.size())));
    QString problem = read.problem;
    if (read.bytes) {
        QString why;
        if (std::optional<LearnerState> saved = parseStateFile(
                *read.bytes, digest, fit.fit.weights, int(questions.size()), groups, &why)) {
            saved->day = day;
            saved->fit = fit;
            saved->reused = true;
            return *saved;
        }
        problem = keptFileRefused(stateFile, kind, why);
    }
    LearnerState out = learnerState(questions, groups, entries, review, day, fit);
    if (questions.size() <= mostStateQuestions)
        problem =
            writeKeptFile(stateFile, kind, stateFileBytes(out, digest),
                          QStringLiteral("the state is worked out again for each report"), problem);
    out.stateProblem = problem;
    return out;
}

namespace {

// The check from what the replay worked out: each exam's figures from the
// chances of its groups' questions just before it (a question with no
// journal line is unseen until the review file's day, then its one answer
// there), the drill answers' bins as they are.
SelfCheck checkOf(const ReplayCheck& replayed, const PoolMemory& memory,
                  const QList<QuestionSpan>& groups) {
    SelfCheck out;
    const LearnerModel& model = memory.model;
    const int mark = passMark(int(groups.size()));
    for (size_t x = 0; x < size_t(replayed.exams.size()); ++x) {
        const ReplayCheck::Exam& exam = replayed.exams[qsizetype(x)];
        QList<double> chances;
        chances.reserve(groups.size());
        for (const QuestionSpan& g : groups) {
            double sum = 0;
            int count = 0;
            for (int q = std::max(0, g.first); q < g.end && q < memory.memories.size(); ++q) {
                const int unit = memory.units[q];
                const QuestionMemory& m = memory.memories[q];
                sum += unit >= 0 ? replayed.chance(x, unit)
                       : m.reviewed() && m.lastReview() <= exam.day
                           ? m.rightChanceOn(exam.day, model)
                           : model.firstSight;
                ++count;
            }
            chances.append(count > 0 ? sum / count : model.firstSight);
        }
        const ExamOdds before = examOdds(chances);
        out.exams.append({exam.number, exam.day, before.expected, before.chance, exam.right,
                          exam.answered, exam.right >= mark});
    }
    for (size_t b = 0; b < 5; ++b) {
        CalibrationBin bin{ReplayCheck::edges[b], ReplayCheck::edges[b + 1], replayed.binAnswers[b],
                           0, 0};
        if (bin.answers > 0) {
            bin.predicted = replayed.binChances[b] / bin.answers;
            bin.observed = double(replayed.binRight[b]) / bin.answers;
        }
        out.bins.append(bin);
        out.drillAnswers += bin.answers;
    }
    double sum = 0, squares = 0;
    for (const ExamCheck& x : out.exams)
        sum += x.score - x.expected;
    const int n = int(out.exams.size());
    if (n > 0)
        out.meanDifference = sum / n;
    for (const ExamCheck& x : out.exams)
        squares += std::pow(x.score - x.expected - out.meanDifference, 2);
    if (n > 1)
        out.differenceError = std::sqrt(squares / (n - 1) / n);
    return out;
}

} // namespace

LearnerState learnerState(const QList<QuestionIdentity>& questions,
                          const QList<QuestionSpan>& groups, const QList<JournalEntry>& entries,
                          const ReviewEvidence& review, QDate day, const StoredFit& fit) {
    LearnerState out;
    out.day = day;
    out.fit = fit;
    ReplayCheck replayed;
    PoolMemory memory = poolMemory(questions, entries, review, day, fit.fit.weights,
                                   AnswerReading::Mixture, &replayed);
    out.check = checkOf(replayed, memory, groups);
    out.model = std::move(memory.model);
    out.memories = std::move(memory.memories);
    return out;
}

std::optional<DailyChance> chanceBefore(const LearnerState& state,
                                        const QList<QuestionIdentity>& questions,
                                        const QList<QuestionSpan>& groups,
                                        const QList<JournalEntry>& entries,
                                        const ReviewEvidence& review) {
    const QDate day = state.day;
    if (!day.isValid())
        return std::nullopt;
    const qsizetype before = linesUpTo(entries, day.addDays(-1));
    if (before == 0)
        return std::nullopt;
    const QDate last = entries[before - 1].day;
    // The memories at the end of the last day are the state's own when no
    // evidence came after it: the same lines, the review file on the same
    // side of both days.
    const bool reviewSince = review.day.isValid() && review.day > last && review.day <= day;
    if (linesUpTo(entries, day) == before && !reviewSince)
        return DailyChance{last, readinessOn(state.memories, groups, last, state.model).chance};
    return chanceBefore(questions, groups, entries, review, day, state.model);
}

namespace {

QString percent(double p) {
    return QString::number(std::lround(100 * std::clamp(p, 0.0, 1.0))) + QLatin1Char('%');
}

} // namespace

QStringList selfCheckLines(const SelfCheck& check, int examsShown) {
    QStringList out{QStringLiteral("How good Velmora's figures have been for you:")};
    if (!check.examsTell()) {
        out << QStringLiteral("  Practice exams: too little history to say (%1 taken; it takes "
                              "%2).")
                   .arg(check.exams.size())
                   .arg(SelfCheck::fewestExams);
    } else {
        out << QStringLiteral("  Practice exams, the figures given just before each:");
        for (qsizetype k = std::max<qsizetype>(0, check.exams.size() - examsShown);
             k < check.exams.size(); ++k) {
            const ExamCheck& x = check.exams[k];
            out << QStringLiteral("    %1  exam-%2  expected %3, chance %4; scored %5")
                       .arg(x.day.toString(Qt::ISODate))
                       .arg(x.number)
                       .arg(oneDecimal(x.expected))
                       .arg(percent(x.chance))
                       .arg(x.score);
        }
        const double d = check.meanDifference;
        const QString amount = oneDecimal(std::abs(d));
        out << QStringLiteral("  On average you scored %1 %2 than expected (give or take %3, "
                              "over %4 exams).")
                   .arg(amount, d >= 0 ? QStringLiteral("more") : QStringLiteral("less"))
                   .arg(oneDecimal(2 * check.differenceError))
                   .arg(check.exams.size());
    }
    if (!check.drillTells()) {
        out << QStringLiteral("  Drill answers on later days: too little history to say (%1 "
                              "answers; it takes %2).")
                   .arg(check.drillAnswers)
                   .arg(SelfCheck::fewestDrillAnswers);
    } else {
        out << QStringLiteral("  Drill answers on later days, the chance given and the share "
                              "right:");
        for (const CalibrationBin& bin : check.bins) {
            if (bin.answers == 0)
                continue;
            out << QStringLiteral("    given %1 to %2: %3 on average, %4 right of %5")
                       .arg(percent(bin.low), percent(bin.high))
                       .arg(percent(bin.predicted), percent(bin.observed))
                       .arg(bin.answers);
        }
    }
    return out;
}

} // namespace vel
