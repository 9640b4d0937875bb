// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/LearnerState.h"

#include <algorithm>
#include <cmath>
#include <QHash>
#include <QMap>

namespace vel {

// Tells how a learner stands on one day, and measures how such figures have fared against the
// journal. learnerState fits the weights or takes stored ones, and poolMemory makes from them the
// model and the memories that the queries read. A question's number is its index in memories,
// which the queries of a single question do not check. selfCheck replays the journal in order,
// taking each figure before the answer it is held against, and selfCheckLines puts the outcome
// into words.
bool LearnerState::isDue(int q) const {
    return memories[q].isDueOn(day, model.parameters);
}

bool LearnerState::isMissed(int q) const {
    return memories[q].missed();
}

// Unseen is settled first, so that only a question with a review behind it is asked whether it is
// missed or due. Either one makes it shaky; known needs neither.
Hold LearnerState::hold(int q) const {
    if (!memories[q].reviewed())
        return Hold::Unseen;
    return isMissed(q) || isDue(q) ? Hold::Shaky : Hold::Known;
}

HoldCounts LearnerState::holds(const QuestionSpan& questions) const {
    HoldCounts out;
    // The span is cut to the memories there are, its end not included: with 2 memories, a span
    // from -1 to 5 counts questions 0 and 1.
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
                          const QList<JournalEntry>& entries, const ReviewEvidence& review,
                          QDate day, const QString& fitFile) {
    // The day's own answers are not fitted: they have not yet had a night.
    FitOptions options;
    options.before = day;
    StoredFit fit;
    // Without a file name the fit is made afresh each time and nothing is stored, so reused and
    // written stay false and problem stays empty.
    if (fitFile.isEmpty())
        fit.fit = fitWeights(entries, options);
    else
        fit = storedFit(fitFile, entries, options);
    return learnerState(questions, entries, review, day, fit);
}

LearnerState learnerState(const QList<QuestionIdentity>& questions,
                          const QList<JournalEntry>& entries, const ReviewEvidence& review,
                          QDate day, const StoredFit& fit) {
    LearnerState out;
    out.day = day;
    out.fit = fit;
    // The model and the memories come from one call with the same weights and must stay together:
    // the queries read these memories by this model.
    PoolMemory memory = poolMemory(questions, entries, review, day, fit.fit.weights);
    out.model = std::move(memory.model);
    out.memories = std::move(memory.memories);
    return out;
}

// Replays the history with one model for all the days: only the memories are as they stood at each
// answer, while the model is the one given. Within a line the order matters: the review file
// first, then the exam's forecast, then the drill's, and the answer itself last.
SelfCheck selfCheck(const QList<QuestionIdentity>& questions, const QList<QuestionSpan>& groups,
                    const QList<JournalEntry>& entries, const ReviewEvidence& review, QDate day,
                    const LearnerModel& model) {
    SelfCheck out;
    // One identity may stand at several places in the pool; an answer to it then moves the memory
    // at each of them.
    QMultiHash<QuestionIdentity, int> places;
    for (int q = 0; q < questions.size(); ++q)
        places.insert(questions[q], q);
    const int count = int(questions.size());
    QList<QuestionMemory> memories(count);
    // The review file speaks for the questions the journal has no line of.
    QList<bool> journalled(count, false);
    for (const JournalEntry& e : entries)
        for (auto at = places.constFind(e.identity); at != places.cend() && at.key() == e.identity;
             ++at)
            journalled[*at] = true;
    // A review with no valid day, or one after the day asked for, counts as done from the start
    // and so is never applied.
    bool reviewDone = !review.day.isValid() || review.day > day;
    auto applyReview = [&] {
        for (int q = 0; q < count && q < review.statuses.size(); ++q) {
            const auto status = static_cast<unsigned char>(review.statuses[q]);
            // The cast to unsigned turns a negative char into a number above 4, which is passed
            // over like any other unknown status. Status 0 is taken as a right answer, 1 to 4 as
            // wrong ones.
            if (!journalled[q] && status <= 4)
                memories[q].answer(review.day, status == 0, model);
        }
        reviewDone = true;
    };
    // The last edge lies just above 1, but the bin keeps 1.0 as its high, to be shown; the search
    // below adds the margin again.
    const double edges[] = {0.0, 0.5, 0.7, 0.8, 0.9, 1.0 + 1e-9};
    for (int b = 0; b < 5; ++b)
        out.bins.append({edges[b], std::min(1.0, edges[b + 1]), 0, 0, 0});
    QMap<int, int> examAt; // exam number to its place in out.exams
    const qsizetype counted = linesUpTo(entries, day);
    for (qsizetype k = 0; k < counted; ++k) {
        const JournalEntry& e = entries[k];
        // The review goes in before the first line of its own day or later, so that the forecasts
        // from there on know of it. If no line comes that late, it is left out, and nothing would
        // have read it.
        if (!reviewDone && review.day <= e.day)
            applyReview();
        if (e.exam != 0) {
            auto at = examAt.constFind(e.exam);
            // The first line of an exam fixes its forecast, before any of its answers has moved a
            // memory. Later lines of the same number only add to its questions and score.
            if (at == examAt.cend()) {
                const ExamOdds before = readinessOn(memories, groups, e.day, model);
                // The place is taken before the append, when the size is still the index the new
                // exam will get.
                at = examAt.insert(e.exam, int(out.exams.size()));
                out.exams.append({e.exam, e.day, before.expected, before.chance, 0, 0, false});
            }
            ExamCheck& x = out.exams[*at];
            ++x.questions;
            x.score += e.right;
        }
        for (auto at = places.constFind(e.identity); at != places.cend() && at.key() == e.identity;
             ++at) {
            QuestionMemory& m = memories[*at];
            // Only drill answers to a question last reviewed on an earlier day are measured. First
            // answers, repeats on the same day and exam answers are not, though they move the
            // memory below all the same. An identity at two places can count twice.
            if (e.exam == 0 && m.reviewed() && m.lastReview() < e.day) {
                const double p = m.rightChanceOn(e.day, model);
                // A bin holds its low edge and not its high one, so 0.8 falls in the bin from 0.8
                // to 0.9; only the last bin takes in its high edge, for a chance of exactly 1.
                for (CalibrationBin& bin : out.bins)
                    if (p >= bin.low && p < bin.high + (bin.high >= 1.0 ? 1e-9 : 0.0)) {
                        ++bin.answers;
                        bin.predicted += p;
                        bin.observed += e.right;
                        break;
                    }
                ++out.drillAnswers;
            }
            // This must come after the forecasts above, or the answer would be part of the figure
            // it is measured against.
            m.answer(e.day, e.right, model);
        }
    }
    for (CalibrationBin& bin : out.bins) {
        // Until here predicted and observed are sums; they become means, and an empty bin keeps
        // its zeros rather than divide by none.
        if (bin.answers > 0) {
            bin.predicted /= bin.answers;
            bin.observed /= bin.answers;
        }
    }
    const int mark = passMark(int(groups.size()));
    double sum = 0, squares = 0;
    // Scores are complete only after the whole replay, as the lines of an exam arrive one by one.
    // A difference above zero means more was scored than expected.
    for (ExamCheck& x : out.exams) {
        x.passed = x.score >= mark;
        sum += x.score - x.expected;
    }
    const int n = int(out.exams.size());
    if (n > 0)
        out.meanDifference = sum / n;
    // The standard error of the mean, which needs the mean first and at least two exams.
    // Differences of 2 and 4 have the mean 3 and squares summing to 2, so the error is the root of
    // 2 / 1 / 2, which is 1.
    for (const ExamCheck& x : out.exams)
        squares += std::pow(x.score - x.expected - out.meanDifference, 2);
    if (n > 1)
        out.differenceError = std::sqrt(squares / (n - 1) / n);
    return out;
}

namespace {

// Halves round away from zero: 0.125 gives 13%.
QString percent(double p) {
    return QString::number(std::lround(100 * std::clamp(p, 0.0, 1.0))) + QLatin1Char('%');
}

} // namespace

// Exams and drill answers are judged apart, so one part may give figures while the other says
// there is too little history.
QStringList selfCheckLines(const SelfCheck& check, int examsShown) {
    QStringList out{QStringLiteral("How good Velmora's figures have been for you:")};
    if (!check.examsTell()) {
        out << QStringLiteral("  Practice exams: too little history to say (%1 taken; it takes "
                              "%2).")
                   .arg(check.exams.size())
                   .arg(SelfCheck::fewestExams);
    } else {
        out << QStringLiteral("  Practice exams, the figures given just before each:");
        // Only the newest exams are listed: of 12 with 5 shown, the list starts at index 7. The
        // average after it is still over all 12.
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
        // The sign goes into the word "more" or "less", so the amount is shown without it. The
        // margin given is twice the standard error.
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
