// SPDX-License-Identifier: GPL-3.0-or-later
// State files: any bytes as the learner's state beside a journal. The
// reader takes them as they are against the digest of a fixed learner's
// evidence, and again with their check line made right and the digest they
// name, so that the numbers are reached: whatever it accepts holds finite
// chances within 0 and 1 and is written back as the same bytes. Then the
// bytes lie at the file's name and the state is had by the rule of the
// reports: the state the replay gives, to the bit, and the file made good.

#include "fuzz/FuzzCheck.h"
#include "study/LearnerState.h"
#include "study/StateFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace vel;
using namespace vel::fuzz;

namespace {

// The learner: eight questions in two groups, a few days of drills and one
// practice exam, the last question answered in the review file alone.
struct Learner {
    QList<QuestionIdentity> questions{11, 12, 13, 14, 21, 22, 23, 24};
    QList<QuestionSpan> groups{{0, 4}, {4, 8}};
    QList<JournalEntry> entries;
    ReviewEvidence review;
    QDate day{2026, 3, 20};
    Learner() {
        for (int k = 0; k < 24; ++k) {
            JournalEntry e;
            e.day = QDate(2026, 3, 1).addDays(k / 3 * 2);
            e.time = QDateTime(e.day, QTime(9, 0), QTimeZone::utc()).toSecsSinceEpoch() + k;
            e.identity = questions[k % 7];
            e.exam = k >= 12 && k < 14 ? 1 : 0;
            e.answer = 1;
            e.right = k % 4 != 0;
            e.setId("T1A01");
            entries.append(e);
        }
        review.day = QDate(2026, 3, 5);
        review.statuses = QByteArray(questions.size(), char(255));
        review.statuses[7] = 0;
    }
};

const Learner& learner() {
    static const Learner l;
    return l;
}

void checkAccepted(const LearnerState& state, const AnswersDigest& digest) {
    const Learner& l = learner();
    require(state.memories.size() == l.questions.size(),
            QStringLiteral("accepted a state of another pool"));
    LearnerState on = state;
    on.day = l.day;
    for (int q = 0; q < on.memories.size(); ++q) {
        const double p = on.rightChance(q);
        require(std::isfinite(p) && p >= 0 && p <= 1,
                QStringLiteral("an accepted memory gives a chance of no meaning"));
    }
    const ExamOdds odds = on.readiness(l.groups);
    require(std::isfinite(odds.expected) && std::isfinite(odds.chance) && odds.chance >= 0 &&
                odds.chance <= 1,
            QStringLiteral("an accepted state gives exam figures of no meaning"));
    const QByteArray bytes = stateFileBytes(state, digest);
    QString why;
    const std::optional<LearnerState> again = parseStateFile(
        bytes, digest, state.model.parameters.weights(), int(l.questions.size()), l.groups, &why);
    require(again && stateFileBytes(*again, digest) == bytes,
            QStringLiteral("a state written back is not read as itself: %1").arg(why));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Learner& l = learner();
    const int n = int(l.questions.size());
    const fsrs::Weights& weights = fsrs::defaultWeights;
    const AnswersDigest digest =
        stateDigest(l.questions, l.groups, l.entries, l.review, l.day, weights);
    if (const std::optional<LearnerState> state =
            parseStateFile(bytes, digest, weights, n, l.groups))
        checkAccepted(*state, digest);

    // With the check made right and the digest the bytes name.
    if (bytes.size() <= maxStateFileBytes(n)) {
        QByteArray body = bytes;
        const qsizetype check = body.lastIndexOf("\ncheck ");
        if (check >= 0)
            body.truncate(check);
        const QByteArray checked =
            body + "\ncheck " +
            QByteArray::number(stateFileCheck(body), 16).rightJustified(16, '0') + '\n';
        AnswersDigest named = digest;
        const qsizetype at = body.indexOf("\nof ");
        if (at >= 0 && body.size() >= at + 4 + 32) {
            bool high = false, low = false;
            named.high = body.mid(at + 4, 16).toULongLong(&high, 16);
            named.low = body.mid(at + 20, 16).toULongLong(&low, 16);
            if (!high || !low)
                named = digest;
        }
        if (const std::optional<LearnerState> state =
                parseStateFile(checked, named, weights, n, l.groups))
            checkAccepted(*state, named);
    }

    // The bytes at the file's name, and the state of the reports.
    static QTemporaryDir scratch;
    const QString journal = scratch.filePath(QStringLiteral("practice.Tec"));
    {
        QFile file(stateFileName(journal));
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(bytes) == bytes.size(),
                QStringLiteral("cannot write the state file"));
    }
    const LearnerState got =
        learnerState(l.questions, l.groups, l.entries, l.review, l.day, journal);
    const LearnerState replay =
        learnerState(l.questions, l.groups, l.entries, l.review, l.day, got.fit);
    const AnswersDigest own =
        stateDigest(l.questions, l.groups, l.entries, l.review, l.day, got.fit.fit.weights);
    require(stateFileBytes(got, own) == stateFileBytes(replay, own) &&
                got.memories == replay.memories,
            QStringLiteral("the state of the reports is not the replay's"));
    QFile file(stateFileName(journal));
    require(file.open(QIODevice::ReadOnly), QStringLiteral("the state file is gone"));
    require(parseStateFile(file.readAll(), own, got.fit.fit.weights, n, l.groups).has_value(),
            QStringLiteral("the state file left behind is not read"));
    return 0;
}
