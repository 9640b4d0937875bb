// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The learner's own FSRS-6 weights, fitted to the answers of a pool's
// journal as FSRS's published optimiser fits them: the binary cross-entropy
// of the chance of a right answer on every answer given on a later day than
// the question's answer before, plus an L2 penalty that draws each weight
// towards its default, minimised by Adam with every weight kept within its
// bounds. The answers are split in time: the fit is made on the earlier
// ones and kept only where it predicts the later ones better than the
// defaults do (a lower log loss); otherwise, and where there are too few
// answers to fit at all, the defaults stay and the outcome says why. A fit
// so checked is made once more on all the answers, the later ones too. With
// fewer than a few dozen answers to fit, only the first stabilities are
// fitted, the rest of the weights staying at their defaults.
//
// The derivatives come forward: every number of the replay carries its
// derivatives by the fitted weights with it (FsrsFormulas.h on a number of
// that kind), so the gradient is exact and needs no graph.

#include "format/Journal.h"
#include "study/LearnerModel.h"
#include "study/Memory.h"
#include "study/QuestionHistory.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vel {

// Below this many answers to fit, the defaults stay; below the second,
// only the first stabilities are fitted.
inline constexpr int fewestAnswersToFit = 8;
inline constexpr int fewestAnswersForAllWeights = 64;
// Below this many later answers, a fit cannot be checked and is not kept.
inline constexpr int fewestAnswersToCheck = 8;
// The most answers a fit replays: a journal of more has its questions taken
// by a rule of their identities until their answers reach this many, so
// that a fit takes about a second at most, however long the journal.
inline constexpr int mostAnswersToFit = 12000;

// The lowest and highest value each weight may be fitted to.
struct WeightBounds {
    fsrs::Weights low;
    fsrs::Weights high;
};
const WeightBounds& weightBounds();
// Whether every weight is a finite number within its bounds.
bool weightsWithinBounds(const fsrs::Weights& weights);

struct FitOptions {
    AnswerReading reading = AnswerReading::Posterior;
    // Only the answers before this day are fitted (all of them when null):
    // the day of a report, whose own answers are not yet settled.
    QDate before;
    int iterations = 160; // of Adam
};

struct WeightsFit {
    enum class Outcome {
        Fitted,           // all the weights, checked on the later answers
        FirstStabilities, // the first stabilities only, checked likewise
        TooFewAnswers,    // too few answers on later days to fit: the defaults
        TooFewToCheck,    // too few later answers to check a fit: the defaults
        NotBetter,        // the fit predicted the later answers no better: the defaults
    };
    Outcome outcome = Outcome::TooFewAnswers;
    fsrs::Weights weights = fsrs::defaultWeights; // the fit kept, or the defaults
    FirstAnswers firstAnswers;                    // of the answers fitted
    int fitted = 0;                               // answers the fit was made on
    int checked = 0;                              // later answers it was checked on
    double fitLoss = 0;                           // the log loss of the fit on the answers fitted
    double checkLoss = 0;                         // of the fit on the later answers
    double defaultLoss = 0;                       // of the defaults on the later answers
    bool kept() const { return outcome == Outcome::Fitted || outcome == Outcome::FirstStabilities; }
};

// The fit to the journal's entries (in time order, as read).
WeightsFit fitWeights(const QList<JournalEntry>& entries, const FitOptions& options = {});

// The learner's model from a fit: its weights, and its first-sight chance
// from the first answers given (firstSightChance).
LearnerModel learnerModel(const fsrs::Weights& weights, FirstAnswers first,
                          AnswerReading reading = AnswerReading::Posterior);

// What the outcome means, in a sentence for the reports ("Velmora's own
// weights: too few answers on later days to fit (5; at least 8).").
QString fitOutcomeText(const WeightsFit& fit);

// The log loss of the chance of a right answer by the model, over the
// answers on a later day than the question's answer before, on days from
// `from` on (every such answer when from is null) and before `before`
// (all when null); answers counts them. The replay reads every answer
// before `before`.
double laterAnswersLogLoss(const QList<JournalEntry>& entries, const LearnerModel& model,
                           QDate from, QDate before, int* answers = nullptr);

} // namespace vel
