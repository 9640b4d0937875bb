// SPDX-License-Identifier: GPL-3.0-or-later
// The fit on any journal: any bytes read as a practice journal, its answers
// fitted (a few steps of the optimiser, as the fit of a long journal is no
// different in kind), and the learner's model from the fit. Whatever the
// answers, the weights are finite and within their bounds, a fit is kept
// only where it predicted the later answers better than the defaults, the
// defaults stand otherwise, every log loss and every chance of a right
// answer is a finite number from 0 to 1, and the answers' digest is the
// same for the same answers.

#include "fuzz/FuzzCheck.h"
#include "study/FitFile.h"
#include "study/LearnerState.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace vel;
using namespace vel::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    JournalRead read;
    read.files.append({QStringLiteral("practice.Tec"), true, QString(), false});
    parseJournal(bytes, 0, read);
    // In file order, as the lines of a journal whose clock went back.
    const QList<JournalEntry>& entries = read.entries;
    FitOptions options;
    options.iterations = 3;
    options.reading = size % 2 ? AnswerReading::Posterior : AnswerReading::RecallIsRight;
    const WeightsFit fit = fitWeights(entries, options);
    require(weightsWithinBounds(fit.weights), QStringLiteral("weights out of bounds"));
    for (double loss : {fit.fitLoss, fit.checkLoss, fit.defaultLoss})
        require(std::isfinite(loss) && loss >= 0, QStringLiteral("a log loss of no meaning"));
    require(!fit.kept() || fit.checkLoss < fit.defaultLoss,
            QStringLiteral("a fit kept that predicted no better"));
    require(fit.kept() || fit.weights == fsrs::defaultWeights,
            QStringLiteral("the defaults do not stand where no fit is kept"));
    require(answersDigest(entries) == answersDigest(QList<JournalEntry>(entries)),
            QStringLiteral("the digest of the same answers differs"));

    // The learner's state on some days over the first questions of the
    // journal.
    QList<QuestionIdentity> questions;
    for (const JournalEntry& e : entries)
        if (questions.size() < 40 && !questions.contains(e.identity))
            questions.append(e.identity);
    questions.append(0x42); // one never answered
    const QDate last = entries.isEmpty() ? QDate(2026, 1, 1) : entries.last().day;
    StoredFit stored;
    stored.fit = fit;
    for (const QDate day : {last, last.addDays(1), last.addDays(400)}) {
        const LearnerState s = learnerState(questions, entries, {}, day, stored);
        for (int q = 0; q < s.memories.size(); ++q) {
            const double p = s.rightChance(q);
            require(std::isfinite(p) && p >= 0 && p <= 1,
                    [&] { return QStringLiteral("a chance of %1").arg(p); });
        }
        const ExamOdds odds = s.readiness({{0, int(questions.size())}});
        require(std::isfinite(odds.chance) && odds.chance >= 0 && odds.chance <= 1 &&
                    std::isfinite(odds.expected),
                QStringLiteral("exam figures of no meaning"));
    }
    return 0;
}
