// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/FitFile.h"

#include "files/FileIO.h"
#include "files/OutputFile.h"
#include "files/UserFile.h"

#include <cerrno>
#include <cmath>
#include <QList>

namespace vel {
namespace {

// Keeps the result of fitting the memory weights in a small text file, so that it need not be
// computed again while the answers stay the same. storedFit digests the journal's answers and
// offers the file to parseFitFile, which takes it only if its check, version, digest and reading
// match and its values are within bounds. Otherwise the weights are fitted anew and fitFileBytes
// writes the file. Writer and parser share one fixed order of lines, so a change to either needs
// the other and a new version number.
quint64 rotate(quint64 x, int k) {
    return (x << k) | (x >> (64 - k));
}

// The check of the file's bytes: FNV-1a, 64 bits.
quint64 checkOf(QByteArrayView bytes) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        // Through unsigned char, as a negative char would be sign-extended and change the upper
        // bits of the hash too.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// These names are written to the file and compared on reading, so renaming one makes the files
// that hold it refused.
const char* readingName(AnswerReading reading) {
    switch (reading) {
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

// A file of other answers is no fault: the answers have changed since.
constexpr const char* otherAnswers = "it is of other answers";

// Indexed by the number of WeightsFit::Outcome, so the order must follow that enum. A new outcome
// needs a name here and a higher bound in parseFitFile's loop.
constexpr const char* outcomeNames[] = {"fitted", "first-stabilities", "too-few-answers",
                                        "too-few-to-check", "not-better"};

// Padded to 16 lower-case digits, the one form hexNumber takes: 255 becomes 00000000000000ff.
QByteArray hex64(quint64 x) {
    return QByteArray::number(x, 16).rightJustified(16, '0');
}

// Seventeen significant digits bring a double back exactly, which parseFitFile needs when it
// compares weights with the defaults.
QByteArray number(double x) {
    return QByteArray::number(x, 'g', 17);
}

// A whole number of at most nine digits, no sign, no leading zero.
std::optional<int> wholeNumber(QByteArrayView text) {
    // Nine digits are at most 999999999, which an int holds, so the sum below cannot overflow. "0"
    // is taken, "007" is not.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A finite number as the file writes it: digits, a point, an exponent.
std::optional<double> realNumber(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 32)
        return std::nullopt;
    // Keeps out words such as "nan" and "inf", and blanks, which the conversion might accept.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == '-' || c == '+'))
            return std::nullopt;
    bool ok = false;
    const double x = QByteArray(text.data(), text.size()).toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

std::optional<quint64> hexNumber(QByteArrayView text) {
    if (text.size() != 16)
        return std::nullopt;
    quint64 x = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return std::nullopt;
        x = x << 4 | quint64(d);
    }
    return x;
}

} // namespace

QString fitFileName(const QString& journalName) {
    return journalName + QStringLiteral(".fit");
}

AnswersDigest answersDigest(const QList<JournalEntry>& entries, QDate before) {
    // Two lanes of multiply and rotate over each answer's fields.
    quint64 a = 0x243f6a8885a308d3ULL, b = 0x13198a2e03707344ULL;
    AnswersDigest d;
    for (const JournalEntry& e : entries) {
        // An invalid date leaves nothing out; a valid one leaves out answers of that day and
        // later.
        if (before.isValid() && e.day >= before)
            continue;
        // The lowest bit says right or wrong, the answer sits above it, and the exam starts at bit
        // 8. Exam 2, answer 3, right: 512 + 6 + 1 = 519.
        const quint64 fields = quint64(e.exam) << 8 | quint64(e.answer) << 1 | quint64(e.right);
        // Each step works on the result of the one before, so the order of the answers counts as
        // well as their contents.
        for (const quint64 x : {quint64(e.time), e.identity, fields}) {
            a = rotate((a ^ x) * 0x9e3779b97f4a7c15ULL, 31);
            b = rotate(b + x * 0xc2b2ae3d27d4eb4fULL, 27) * 0x165667b19e3779f9ULL;
        }
        ++d.answers;
    }
    // The number of answers goes in too, and then each lane is mixed into the other, so that both
    // halves of the digest depend on both lanes.
    a ^= quint64(d.answers);
    b ^= a >> 29;
    d.high = a * 0xff51afd7ed558ccdULL ^ (b >> 33);
    d.low = b * 0xc4ceb9fe1a85ec53ULL ^ (a >> 31);
    return d;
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
    // The hash is taken before the line is appended, so it covers all the bytes above, the last
    // newline included.
    out += "check " + hex64(checkOf(out)) + '\n';
    return out;
}

// Refuses at the first thing that does not fit, with the reason in why if that is given; no partly
// read fit is returned. The digest and the reading are those the caller wants now, not taken from
// the file.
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
    // The last line without its newline. If the file has just one line, checkAt is 0 and the check
    // is that of no bytes.
    const QByteArrayView last = bytes.sliced(checkAt).chopped(1);
    // A check that is not 16 hex digits gives an empty optional, which differs from every number
    // and so is refused as well.
    if (!last.startsWith("check ") || hexNumber(last.sliced(6)) != checkOf(bytes.first(checkAt)))
        return refuse("its check does not match its contents");
    QList<QByteArrayView> lines;
    for (qsizetype at = 0; at < checkAt;) {
        // A newline is always found, since the byte before checkAt is one.
        const qsizetype end = bytes.indexOf('\n', at);
        lines.append(bytes.sliced(at, end - at));
        at = end + 1;
    }
    // The eight lines above the check, which is not in this list.
    if (lines.size() != 8)
        return refuse("it does not have the lines of a fit file");
    // Splits a line into its fields after the key: "counts 120 30" gives "120" and "30". A wrong
    // key or number of fields gives an empty list. Two blanks in a row make an empty field, which
    // the number readers refuse.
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
    // The length is tested here so that the two halves of 16 digits can be cut out below.
    if (answers.isEmpty() || answers[0].size() != 32)
        return refuse("it does not name its answers");
    const auto high = hexNumber(answers[0].first(16)), low = hexNumber(answers[0].sliced(16));
    const auto count = wholeNumber(answers[1]);
    if (!high || !low || !count)
        return refuse("it does not name its answers");
    // storedFit knows this reason by its text and reports no problem for it, as new answers are
    // the usual cause.
    if (*high != digest.high || *low != digest.low || *count != digest.answers)
        return refuse(otherAnswers);
    const QList<QByteArrayView> readingField = fields(2, "reading", 1);
    if (readingField.isEmpty() || readingField[0] != QByteArrayView(readingName(reading)))
        return refuse("it reads the answers another way");
    WeightsFit fit;
    const QList<QByteArrayView> outcome = fields(3, "outcome", 1);
    int o = -1;
    // The bound is the number of outcomeNames. With no field at all the loop is skipped and o
    // stays -1.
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
    // The answers fitted and checked cannot together exceed those digested. With 100 answers,
    // counts of 80 and 20 pass and 80 and 21 do not; likewise right first answers cannot exceed
    // first answers.
    if (!fitted || !checked || !right || !firsts || *fitted + qint64(*checked) > digest.answers ||
        *right > *firsts || *firsts > digest.answers)
        return refuse("its counts do not fit its answers");
    fit.fitted = *fitted;
    fit.checked = *checked;
    fit.firstAnswers = {*right, *firsts};
    // In the order the losses line is written; the two must change together.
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
    // A fit that was not kept must carry the default weights. The exact comparison works because
    // the numbers are written in full.
    if (!fit.kept() && fit.weights != fsrs::defaultWeights)
        return refuse("it keeps weights of a fit it did not keep");
    return fit;
}

// Always returns a fit: trouble with the file costs time and leaves a text in problem, but does
// not stop the caller.
StoredFit storedFit(const QString& fitFile, const QList<JournalEntry>& entries,
                    const FitOptions& options) {
    StoredFit out;
    const AnswerReading reading = options.reading;
    const AnswersDigest digest = answersDigest(entries, options.before);
    QString target;
    struct stat info {};
    // Gives the file actually to be read in target, or an error number; ENOENT just means no fit
    // has been stored yet and is not reported.
    const int error = userFileTarget(fitFile, target, info);
    if (error == 0) {
        QByteArray bytes;
        const fileio::ReadResult read = fileio::readRegularFile(target, maxFitFileBytes, bytes);
        QString why;
        if (!read.ok()) {
            why = read.failure == fileio::ReadFailure::TooLarge
                      ? QStringLiteral("it is larger than any fit file")
                      : ioErrorText(read.error);
        } else if (auto fit = parseFitFile(bytes, digest, reading, &why)) {
            // Returns before anything is fitted or written, so a file that matches is left as it
            // is.
            out.fit = *fit;
            out.reused = true;
            return out;
        }
        if (why != QLatin1String(otherAnswers))
            out.problem = QStringLiteral("The fit file %1 is not used (%2); it is made again.")
                              .arg(fitFile, why);
    } else if (error != ENOENT) {
        out.problem =
            QStringLiteral("The fit file %1 is not used: it is not a regular file of yours.")
                .arg(fitFile);
    }
    out.fit = fitWeights(entries, options);
    QString what;
    // Tried after any refusal, so the next call with the same answers can reuse the fit. A failure
    // leaves the fit in out good.
    if (const int failed =
            fileio::writeOutputFile(fitFile, fitFileBytes(out.fit, digest, reading), what)) {
        const QString problem =
            QStringLiteral("The fit file %1 cannot be written (%2); the fit is made again for each "
                           "report.")
                .arg(fitFile, what.isEmpty() ? ioErrorText(failed) : what);
        // Joined to the earlier text, as a file can be both refused and impossible to replace.
        out.problem = out.problem.isEmpty() ? problem : out.problem + QLatin1Char(' ') + problem;
    } else {
        out.written = true;
    }
    return out;
}

} // namespace vel
