// SPDX-License-Identifier: GPL-3.0-or-later
// Fit files: any bytes as the fit beside a journal. The reader takes them
// as they are against the digest of a fixed set of answers, and again with
// their check line made right and the digest they name, so that the body's
// every line is reached: whatever it accepts holds finite weights within
// their bounds, an outcome that keeps the defaults only with the defaults,
// counts within the answers, and is written back as a file the reader
// accepts as the same fit. Then the bytes lie at the file's name and the
// fit is made by the rule of the reports: finite, and the file made good.

#include "fuzz/FuzzCheck.h"
#include "study/FitFile.h"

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

// The answers the fits are of: two questions on a few days.
const QList<JournalEntry>& answers() {
    static const QList<JournalEntry> list = [] {
        QList<JournalEntry> out;
        for (int k = 0; k < 12; ++k) {
            JournalEntry e;
            e.day = QDate(2026, 3, 1).addDays(k * 2);
            e.time = QDateTime(e.day, QTime(9, 0), QTimeZone::utc()).toSecsSinceEpoch();
            e.identity = k % 2 ? 0x1234 : 0x5678;
            e.answer = 1;
            e.right = k % 3 != 0;
            e.setId("T1A01");
            out.append(e);
        }
        return out;
    }();
    return list;
}

void checkAccepted(const WeightsFit& fit, const AnswersDigest& digest, AnswerReading reading) {
    require(weightsWithinBounds(fit.weights), QStringLiteral("accepted weights out of bounds"));
    require(fit.kept() || fit.weights == fsrs::defaultWeights,
            QStringLiteral("a fit not kept with weights other than the defaults"));
    require(fit.fitted >= 0 && fit.checked >= 0 &&
                fit.fitted + qint64(fit.checked) <= digest.answers &&
                fit.firstAnswers.right <= fit.firstAnswers.count &&
                fit.firstAnswers.count <= digest.answers,
            QStringLiteral("accepted counts that do not fit the answers"));
    for (double loss : {fit.fitLoss, fit.checkLoss, fit.defaultLoss})
        require(std::isfinite(loss) && loss >= 0, QStringLiteral("an accepted loss of no meaning"));
    QString why;
    const std::optional<WeightsFit> again =
        parseFitFile(fitFileBytes(fit, digest, reading), digest, reading, &why);
    require(again && again->weights == fit.weights && again->outcome == fit.outcome,
            QStringLiteral("a fit written back is not read as itself: %1").arg(why));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const AnswersDigest digest = answersDigest(answers());
    for (AnswerReading reading : {AnswerReading::Posterior, AnswerReading::RecallIsRight})
        if (const std::optional<WeightsFit> fit = parseFitFile(bytes, digest, reading))
            checkAccepted(*fit, digest, reading);

    // With the check made right and the digest the bytes name.
    if (bytes.size() <= maxFitFileBytes) {
        QByteArray body = bytes;
        const qsizetype check = body.lastIndexOf("check ");
        if (check >= 0)
            body.truncate(check);
        if (!body.isEmpty() && !body.endsWith('\n'))
            body += '\n';
        quint64 h = 0xcbf29ce484222325ULL;
        for (char c : body) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ULL;
        }
        const QByteArray checked =
            body + "check " + QByteArray::number(h, 16).rightJustified(16, '0') + '\n';
        AnswersDigest named = digest;
        const qsizetype at = body.indexOf("\nanswers ");
        if (at >= 0 && body.size() >= at + 9 + 32) {
            bool high = false, low = false, count = false;
            named.high = body.mid(at + 9, 16).toULongLong(&high, 16);
            named.low = body.mid(at + 25, 16).toULongLong(&low, 16);
            const qsizetype end = body.indexOf('\n', at + 1);
            named.answers = body.mid(at + 42, end - at - 42).toInt(&count);
            if (!high || !low || !count || named.answers < 0)
                named = digest;
        }
        for (AnswerReading reading : {AnswerReading::Posterior, AnswerReading::RightIsRecall})
            if (const std::optional<WeightsFit> fit = parseFitFile(checked, named, reading))
                checkAccepted(*fit, named, reading);
    }

    // The bytes at the file's name, and the fit of the reports.
    static QTemporaryDir scratch;
    const QString name = scratch.filePath(QStringLiteral("practice.Tec.fit"));
    {
        QFile file(name);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(bytes) == bytes.size(),
                QStringLiteral("cannot write the fit file"));
    }
    FitOptions options;
    options.iterations = 2;
    const StoredFit stored = storedFit(name, answers(), options);
    require(weightsWithinBounds(stored.fit.weights) && std::isfinite(stored.fit.checkLoss),
            QStringLiteral("the fit of the reports is of no meaning"));
    require(stored.reused || stored.written, QStringLiteral("a fit neither read nor written"));
    QFile file(name);
    require(file.open(QIODevice::ReadOnly), QStringLiteral("the fit file is gone"));
    require(parseFitFile(file.readAll(), digest, AnswerReading::Posterior).has_value(),
            QStringLiteral("the fit file left behind is not read"));
    return 0;
}
