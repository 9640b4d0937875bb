// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/FitFile.h"

#include "study/KeptFile.h"

#include <cmath>
#include <QList>

namespace vel {
namespace {

quint64 rotate(quint64 x, int k) {
    return (x << k) | (x >> (64 - k));
}

// The check of the file's bytes: FNV-1a, 64 bits.
quint64 checkOf(QByteArrayView bytes) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

const char* readingName(AnswerReading reading) {
    switch (reading) {
    case AnswerReading::Mixture:
        return "mixture";
    case AnswerReading::Posterior:
        return "posterior";
    case AnswerReading::PosteriorMean:
        return "posterior-mean";
    case AnswerReading::RightIsRecall:
        return "right-is-recall";
    case AnswerReading::RecallIsRight:
        return "recall-is-right";
    }
    return "";
}

constexpr const char* outcomeNames[] = {"fitted", "first-stabilities", "too-few-answers",
                                        "too-few-to-check", "not-better"};

QByteArray number(double x) {
    return QByteArray::number(x, 'g', 17);
}

// A finite number as the file writes it: digits, a point, an exponent.
std::optional<double> realNumber(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 32)
        return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == '-' || c == '+'))
            return std::nullopt;
    bool ok = false;
    const double x = QByteArray(text.data(), text.size()).toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

} // namespace

QString fitFileName(const QString& journalName) {
    return journalName + QStringLiteral(".fit");
}

void DigestLanes::add(quint64 x) {
    m_a = rotate((m_a ^ x) * 0x9e3779b97f4a7c15ULL, 31);
    m_b = rotate(m_b + x * 0xc2b2ae3d27d4eb4fULL, 27) * 0x165667b19e3779f9ULL;
}

void DigestLanes::add(const JournalEntry& e) {
    const quint64 fields = quint64(e.exam) << 8 | quint64(e.answer) << 1 | quint64(e.right);
    for (const quint64 x : {quint64(e.time), e.identity, fields})
        add(x);
}

AnswersDigest DigestLanes::finish(int count) const {
    quint64 a = m_a ^ quint64(count), b = m_b;
    b ^= a >> 29;
    AnswersDigest d;
    d.high = a * 0xff51afd7ed558ccdULL ^ (b >> 33);
    d.low = b * 0xc4ceb9fe1a85ec53ULL ^ (a >> 31);
    d.answers = count;
    return d;
}

AnswersDigest answersDigest(const QList<JournalEntry>& entries, QDate before) {
    DigestLanes lanes;
    int count = 0;
    for (const JournalEntry& e : entries) {
        if (before.isValid() && e.day >= before)
            continue;
        lanes.add(e);
        ++count;
    }
    return lanes.finish(count);
}

QByteArray fitFileBytes(const WeightsFit& fit, const AnswersDigest& digest, AnswerReading reading) {
    QByteArray out;
    out += "velmora-fit " + QByteArray::number(fitFileVersion) + '\n';
    out += "answers " + hex64(digest.high) + hex64(digest.low) + ' ' +
           QByteArray::number(digest.answers) + '\n';
    out += QByteArray("reading ") + readingName(reading) + '\n';
    out += QByteArray("outcome ") + outcomeNames[static_cast<int>(fit.outcome)] + '\n';
    out +=
        "counts " + QByteArray::number(fit.fitted) + ' ' + QByteArray::number(fit.checked) + '\n';
    out += "losses " + number(fit.fitLoss) + ' ' + number(fit.checkLoss) + ' ' +
           number(fit.defaultLoss) + '\n';
    out += "first " + QByteArray::number(fit.firstAnswers.right) + ' ' +
           QByteArray::number(fit.firstAnswers.count) + '\n';
    out += "weights";
    for (double w : fit.weights)
        out += ' ' + number(w);
    out += '\n';
    out += "check " + hex64(checkOf(out)) + '\n';
    return out;
}

std::optional<WeightsFit> parseFitFile(QByteArrayView bytes, const AnswersDigest& digest,
                                       AnswerReading reading, QString* why) {
    auto refuse = [why](const char* reason) -> std::optional<WeightsFit> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (bytes.size() > maxFitFileBytes)
        return refuse("it is larger than any fit file");
    if (bytes.isEmpty() || bytes.back() != '\n')
        return refuse("it does not end with a whole line");
    // The check first: a file damaged anywhere is refused by it alone.
    const qsizetype checkAt = bytes.chopped(1).lastIndexOf('\n') + 1;
    const QByteArrayView last = bytes.sliced(checkAt).chopped(1);
    if (!last.startsWith("check ") || hexNumber(last.sliced(6)) != checkOf(bytes.first(checkAt)))
        return refuse("its check does not match its contents");
    QList<QByteArrayView> lines;
    for (qsizetype at = 0; at < checkAt;) {
        const qsizetype end = bytes.indexOf('\n', at);
        lines.append(bytes.sliced(at, end - at));
        at = end + 1;
    }
    if (lines.size() != 8)
        return refuse("it does not have the lines of a fit file");
    auto fields = [&](int line, const char* key, int count) {
        QList<QByteArrayView> out;
        const QByteArrayView l = lines[line];
        const QByteArrayView k(key);
        if (!l.startsWith(k) || l.size() <= k.size() || l[k.size()] != ' ')
            return out;
        qsizetype at = k.size() + 1;
        while (true) {
            const qsizetype end = l.indexOf(' ', at);
            out.append(l.sliced(at, (end < 0 ? l.size() : end) - at));
            if (end < 0)
                break;
            at = end + 1;
        }
        if (out.size() != count)
            out.clear();
        return out;
    };
    const QList<QByteArrayView> version = fields(0, "velmora-fit", 1);
    if (version.isEmpty())
        return refuse("it is no fit file");
    if (wholeNumber(version[0]) != fitFileVersion)
        return refuse("it is of another version");
    const QList<QByteArrayView> answers = fields(1, "answers", 2);
    if (answers.isEmpty() || answers[0].size() != 32)
        return refuse("it does not name its answers");
    const auto high = hexNumber(answers[0].first(16)), low = hexNumber(answers[0].sliced(16));
    const auto count = wholeNumber(answers[1]);
    if (!high || !low || !count)
        return refuse("it does not name its answers");
    if (*high != digest.high || *low != digest.low || *count != digest.answers)
        return refuse(otherAnswers);
    const QList<QByteArrayView> readingField = fields(2, "reading", 1);
    if (readingField.isEmpty() || readingField[0] != QByteArrayView(readingName(reading)))
        return refuse("it reads the answers another way");
    WeightsFit fit;
    const QList<QByteArrayView> outcome = fields(3, "outcome", 1);
    int o = -1;
    for (int k = 0; k < 5 && !outcome.isEmpty(); ++k)
        if (outcome[0] == QByteArrayView(outcomeNames[k]))
            o = k;
    if (o < 0)
        return refuse("its outcome is none of a fit's");
    fit.outcome = static_cast<WeightsFit::Outcome>(o);
    const QList<QByteArrayView> counts = fields(4, "counts", 2);
    const QList<QByteArrayView> losses = fields(5, "losses", 3);
    const QList<QByteArrayView> first = fields(6, "first", 2);
    const QList<QByteArrayView> weights = fields(7, "weights", fsrs::weightCount);
    if (counts.isEmpty() || losses.isEmpty() || first.isEmpty() || weights.isEmpty())
        return refuse("a line is not of its form");
    const auto fitted = wholeNumber(counts[0]), checked = wholeNumber(counts[1]);
    const auto right = wholeNumber(first[0]), firsts = wholeNumber(first[1]);
    if (!fitted || !checked || !right || !firsts || *fitted > digest.answers ||
        *checked > digest.answers || *right > *firsts || *firsts > digest.answers)
        return refuse("its counts do not fit its answers");
    fit.fitted = *fitted;
    fit.checked = *checked;
    fit.firstAnswers = {*right, *firsts};
    double* lossOf[] = {&fit.fitLoss, &fit.checkLoss, &fit.defaultLoss};
    for (int k = 0; k < 3; ++k) {
        const auto loss = realNumber(losses[k]);
        if (!loss || *loss < 0 || *loss > 100)
            return refuse("a log loss is out of bounds");
        *lossOf[k] = *loss;
    }
    for (int k = 0; k < fsrs::weightCount; ++k) {
        const auto w = realNumber(weights[k]);
        if (!w)
            return refuse("a weight is not a number");
        fit.weights[size_t(k)] = *w;
    }
    if (!weightsWithinBounds(fit.weights))
        return refuse("a weight is out of bounds");
    if (!fit.kept() && fit.weights != fsrs::defaultWeights)
        return refuse("it keeps weights of a fit it did not keep");
    return fit;
}

StoredFit storedFit(const QString& fitFile, const QList<JournalEntry>& entries,
                    const FitOptions& options) {
    return storedFit(fitFile, entries, options, answersDigest(entries, options.before));
}

StoredFit storedFit(const QString& fitFile, const QList<JournalEntry>& entries,
                    const FitOptions& options, const AnswersDigest& digest) {
    StoredFit out;
    const AnswerReading reading = options.reading;
    const QString kind = QStringLiteral("fit file");
    const KeptFileRead read = readKeptFile(fitFile, kind, maxFitFileBytes);
    out.problem = read.problem;
    if (read.bytes) {
        QString why;
        if (auto fit = parseFitFile(*read.bytes, digest, reading, &why)) {
            out.fit = *fit;
            out.reused = true;
            return out;
        }
        out.problem = keptFileRefused(fitFile, kind, why);
    }
    out.fit = fitWeights(entries, options);
    out.problem = writeKeptFile(fitFile, kind, fitFileBytes(out.fit, digest, reading),
                                QStringLiteral("the fit is made again for each report"),
                                out.problem, &out.written);
    return out;
}

} // namespace vel
